#!/usr/bin/env bash
# A host name looked up on a machine with no network at all: the program in a
# network namespace of its own (nothing but a loopback that is down) shows the
# resolver's error box and goes on. Skipped where no namespace can be made.
set -u
build=${1:-build}
command -v unshare >/dev/null || { echo "SKIP: unshare is not installed"; exit 77; }
unshare -n true 2>/dev/null || { echo "SKIP: no permission to make a network namespace"; exit 77; }
exec unshare -n env QT_QPA_PLATFORM=offscreen "$build/test_app" \
  --gtest_filter='NetworkProgram.AFailedLookupShowsTheResolversError'
