#!/usr/bin/env bash
# make run: with arguments, start Zentyl with them and the user's own
# profile; without, start the demo host on a free loopback port and Zentyl
# connected to it, with a profile of the demo's own.
set -eu
build=$1; shift
if [ $# -gt 0 ] || [ ! -x "$build/zentyl-demo-host" ]; then
  exec "$build/zentyl" "$@"
fi
demo_home=$(mktemp -d /tmp/zentyl-demo.XXXXXX)
trap 'kill $host_pid 2>/dev/null; rm -rf "$demo_home"' EXIT
"$build/zentyl-demo-host" --port-file "$demo_home/port" 0 &
host_pid=$!
for _ in $(seq 50); do [ -s "$demo_home/port" ] && break; sleep 0.1; done
port=$(cat "$demo_home/port")
mkdir -p "$demo_home/config/zentyl"
cp tools/demo-host/demo.zty "$demo_home/demo.zty"
printf '[Zentyl]\nDefault_Config=%s\n' "$demo_home/demo.zty" > "$demo_home/config/zentyl/zentyl.ini"
XDG_CONFIG_HOME="$demo_home/config" "$build/zentyl" 127.0.0.1 "$port"
