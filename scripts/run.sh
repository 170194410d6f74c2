#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTQ_TESTS=OFF
cmake --build build --parallel "$(nproc)" --target tolmarquesta
exec ./build/tolmarquesta
