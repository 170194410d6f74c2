#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer + UndefinedBehaviorSanitizer and
# runs every test through CTest. The benchmarks are built too (not run), so they keep compiling.
# Then every fuzz target runs briefly (TQ_FUZZ_SECONDS each, default 3; scripts/fuzz.sh).
# JOBS compile jobs and tests run side by side (default: one for each core); the fuzz build
# takes as many (at most 4), and the fuzz targets run two at a time, or one when JOBS is 1
# (TQ_FUZZ_JOBS sets that count itself).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-$(nproc)}"
case "$jobs" in '' | *[!0-9]* | 0*) echo "JOBS must be a whole number from 1: $jobs" >&2; exit 2 ;; esac
bash scripts/deps.sh
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTQ_SANITIZE=ON -DTQ_TESTS=ON -DTQ_BENCH=ON
cmake --build build-asan --parallel "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp":print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure --parallel "$jobs"
JOBS="$jobs" TQ_FUZZ_JOBS="${TQ_FUZZ_JOBS:-$(( jobs < 2 ? jobs : 2 ))}" bash scripts/fuzz.sh "${TQ_FUZZ_SECONDS:-3}"
