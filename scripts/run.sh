#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it. JOBS compile jobs run side by
# side (default: one for each core).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-$(nproc)}"
case "$jobs" in '' | *[!0-9]* | 0*) echo "JOBS must be a whole number from 1: $jobs" >&2; exit 2 ;; esac
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTQ_TESTS=OFF
cmake --build build --parallel "$jobs" --target tolmarquesta
exec ./build/tolmarquesta
