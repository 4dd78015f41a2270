#!/usr/bin/env bash
# Builds every libFuzzer target with Debian's clang into build-fuzz/ (only the targets and the
# libraries they link) and runs each one on its seed corpus in fuzz/corpus/<target>/.
#
#   scripts/fuzz.sh [SECONDS]  each target for SECONDS (default 60); new inputs are kept in
#                              build-fuzz/corpus/<target>/ for the next run, crashes in
#                              build-fuzz/crashes/
#   scripts/fuzz.sh --ci       each target for KELVO_FUZZ_RUNS executions (default 20000) from
#                              its seeds, nothing kept: what .ci/run does
#   scripts/fuzz.sh --build    build only
#
# Any crash, leak or sanitizer report stops the run with a non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=time seconds=60
case "${1:-}" in
  --ci) mode=ci ;;
  --build) mode=build ;;
  "") ;;
  *) [[ "$1" =~ ^[0-9]+$ ]] || { echo "usage: scripts/fuzz.sh [SECONDS | --ci | --build]" >&2; exit 2; }
     seconds=$1 ;;
esac
scripts/deps.sh
# The fixed-count CI run is over in seconds, so its build is unoptimised (it compiles in about half
# the CPU time); timed runs are optimised, since there speed buys inputs.
if [[ $mode == ci ]]; then dir=${KELVO_FUZZ_DIR:-build-fuzz-ci} opt=-O0; else dir=${KELVO_FUZZ_DIR:-build-fuzz} opt=-O1; fi
jobs=${KELVO_JOBS:-$(nproc)}
runs=${KELVO_FUZZ_RUNS:-20000}
export CCACHE_BASEDIR="$PWD"
start=$(date +%s)
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DKELVO_FUZZ=ON -DKELVO_TESTS=OFF -DKELVO_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=$opt -gline-tables-only" >/dev/null
cmake --build "$dir" -j "$jobs" --target kelvo_fuzz
echo "fuzz: targets built in $(( $(date +%s) - start )) s"
[[ $mode == build ]] && exit 0

targets=()
for src in fuzz/fuzz_*.cpp; do targets+=("$(basename "$src" .cpp)"); done
mkdir -p "$dir/crashes"
for t in "${targets[@]}"; do
  seeds=fuzz/corpus/$t
  [[ -d $seeds ]] || { echo "fuzz: $t has no seed corpus in $seeds" >&2; exit 1; }
  if [[ $mode == ci ]]; then
    work=$(mktemp -d)
    args=(-runs="$runs" "$work" "$seeds")
  else
    work=$dir/corpus/$t
    mkdir -p "$work"
    args=(-max_total_time="$seconds" "$work" "$seeds")
  fi
  t0=$(date +%s)
  if ! "$dir/fuzz/$t" -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
       -artifact_prefix="$dir/crashes/$t-" "${args[@]}" > "$dir/$t.log" 2>&1; then
    tail -40 "$dir/$t.log" >&2
    echo "fuzz: $t FAILED (input kept in $dir/crashes/)" >&2
    exit 1
  fi
  [[ $mode == ci ]] && rm -rf "$work"
  echo "fuzz: $t ok ($(grep -o 'Done [0-9]* runs' "$dir/$t.log" | tail -1 || echo "ran"), $(( $(date +%s) - t0 )) s)"
done
echo "fuzz: ${#targets[@]} targets ran without a finding"
