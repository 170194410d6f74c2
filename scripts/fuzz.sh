#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build-fuzz/ and runs each for SECONDS (default 20). Inputs that break a target are kept in
# fuzz/findings/ and end the script with a failure; what the targets learn is kept in
# build-fuzz/corpus/ for the next run.
#
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]
#
# TQ_FUZZ_JOBS targets run side by side (default 2, one core each); they are built with JOBS
# compile jobs (default: one for each core), at most 4. The compilers are the
# newest Debian clang-N installed with its fuzzer runtime (libclang-rt-N-dev; scripts/deps.sh
# installs one), or TQ_FUZZ_CC and TQ_FUZZ_CXX.
set -euo pipefail
cd "$(dirname "$0")/.."
secs="${1:-20}"
shift || true
jobs="${TQ_FUZZ_JOBS:-2}"
build_jobs="${JOBS:-$(nproc)}"
case "$build_jobs" in '' | *[!0-9]* | 0*) echo "JOBS must be a whole number from 1: $build_jobs" >&2; exit 2 ;; esac
build_jobs=$(( build_jobs < 4 ? build_jobs : 4 ))

v=$(compgen -G '/usr/lib/llvm-*/lib/clang/*/lib/*/libclang_rt.fuzzer[.-]*a' |
    sed -n 's|^/usr/lib/llvm-\([0-9]*\)/.*|\1|p' | sort -n | tail -1) || true
CC="${TQ_FUZZ_CC:-clang-${v:-14}}" CXX="${TQ_FUZZ_CXX:-clang++-${v:-14}}" \
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTQ_FUZZ=ON -DTQ_TESTS=OFF -DTQ_BENCH=OFF \
    > /dev/null
cmake --build build-fuzz --parallel "$build_jobs" --target tq_fuzz

seeds=build-fuzz/seeds
rm -rf "$seeds"
build-fuzz/fuzz/tq_fuzz_seeds "$seeds"

if [ $# -gt 0 ]; then
    targets=("$@")
else
    targets=()
    for t in build-fuzz/fuzz/fuzz_*; do
        [ -f "$t" ] && [ -x "$t" ] && targets+=("${t##*/fuzz_}")
    done
fi

mkdir -p fuzz/findings
# The program folders of the inputs: in memory where there is room.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then tmp=$(mktemp -d /dev/shm/tq-fuzz.XXXXXX); else tmp=build-fuzz/tmp; fi
rm -rf "$tmp"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen

# Seconds one input may take before it counts as a hang: measuring a record of 65536 samples
# and tens of components takes some seconds under the sanitizers and the coverage counters.
timeout_of() { case "$1" in measure) echo 60 ;; *) echo 10 ;; esac; }

run() {
    local t="$1" corpus="build-fuzz/corpus/$1" log="build-fuzz/logs/$1.log"
    mkdir -p "$corpus" "$tmp/$t" build-fuzz/logs
    if TMPDIR="$tmp/$t" "build-fuzz/fuzz/fuzz_$t" -max_total_time="$secs" -timeout="$(timeout_of "$t")" -rss_limit_mb=2048 \
        -max_len=65536 -dict="fuzz/dict/$t.dict" -artifact_prefix="fuzz/findings/$t-" -print_final_stats=1 \
        "$corpus" "$seeds/$t" > "$log" 2>&1; then
        echo "fuzz_$t: $(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}') runs," \
             "coverage $(grep -oE 'cov: [0-9]+' "$log" | tail -1 | cut -d' ' -f2), no finding"
    else
        echo "fuzz_$t: FINDING (see $log and fuzz/findings/$t-*)"
        tail -40 "$log"
        return 1
    fi
}

failed=0
pids=()
for t in "${targets[@]}"; do
    run "$t" &
    pids+=($!)
    if [ ${#pids[@]} -ge "$jobs" ]; then
        wait "${pids[0]}" || failed=1
        pids=("${pids[@]:1}")
    fi
done
for p in "${pids[@]}"; do wait "$p" || failed=1; done
rm -rf "$tmp"
exit "$failed"
