#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need (as root).
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config qt6-base-dev libfftw3-dev libgtest-dev libgmock-dev
      libbenchmark-dev fonts-liberation2 python3 python3-numpy python3-segyio sox
      cups printer-driver-cups-pdf poppler-utils)
# The fuzz targets' compiler (scripts/fuzz.sh): a clang with its fuzzer runtime, or else the
# newest that the archive offers with one.
if ! compgen -G '/usr/lib/llvm-*/lib/clang/*/lib/*/libclang_rt.fuzzer[.-]*a' > /dev/null; then
  offered() { apt-cache search --names-only '^libclang-rt-[0-9]+-dev$' | sed -n 's/^libclang-rt-\([0-9]*\)-dev .*/\1/p'; }
  [ -n "$(offered)" ] || apt-get update
  v=$(for n in $(offered); do apt-cache show "clang-$n" > /dev/null 2>&1 && echo "$n"; done | sort -n | tail -1) || true
  pkgs+=("clang-${v:-14}" "libclang-rt-${v:-14}-dev")
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
