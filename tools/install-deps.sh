#!/usr/bin/env bash
# Installs what Zentyl needs to build, test and run, from Debian's packages.
# Quick when everything is there already.
set -euo pipefail
packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgtest-dev
  clang libclang-rt-14-dev
  fonts-liberation fonts-dejavu-core
  xvfb xdotool x11-utils imagemagick
  vttest socat python3
  stterm libvterm-dev libx11-dev libxtst-dev libxdamage-dev time bc
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
