#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need (as root).
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config qt6-base-dev libfftw3-dev libgtest-dev libgmock-dev
      libbenchmark-dev fonts-liberation2 python3 python3-numpy python3-segyio sox
      clang-14 libclang-rt-14-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
