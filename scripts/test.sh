#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, sim, net, render).
# Render tests run under a virtual X display. Ends with ctest's summary line.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
if [[ "${KELVO_SANITIZE:-0}" == 1 ]]; then dir=${KELVO_BUILD_DIR:-build-asan}; else dir=${KELVO_BUILD_DIR:-build}; fi
jobs=${KELVO_JOBS:-$(nproc)}
export KELVO_CONTENT_DIR="$PWD/content"
# Mesa's software renderer starts a thread per core in every picture test; with several tests at
# once that is far more threads than cores. Four each keeps a test's frame fast without thrashing.
export LP_NUM_THREADS=${LP_NUM_THREADS:-4}
if [[ -z "${DISPLAY:-}" ]] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$dir" -j "$jobs" --output-on-failure "$@"
fi
exec ctest --test-dir "$dir" -j "$jobs" --output-on-failure "$@"
