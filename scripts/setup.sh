#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those missing. Run again at no cost.
# Usage: scripts/setup.sh [play|test]   (test adds clang for the fuzz targets)
set -euo pipefail
packages=(build-essential cmake pkg-config libsdl2-dev libsdl2-mixer-dev libmpg123-dev zlib1g-dev
          libfreetype-dev libegl-dev libgles-dev libgl1-mesa-dri fonts-liberation2
          libgtest-dev libgmock-dev libbenchmark-dev)
if [ "${1:-play}" = test ]; then
  # man-db renders the manual page for its test; universal-ctags and python3 run the check that
  # every declaration sits in one header.
  packages+=(clang libclang-rt-14-dev man-db universal-ctags python3)
fi
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "These packages are missing. Run, as root:"
  echo "  apt-get update && apt-get install -y ${missing[*]}"
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}"
