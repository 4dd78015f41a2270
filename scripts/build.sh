#!/usr/bin/env bash
# Configures and builds the project into build/ (or $KELVO_BUILD_DIR).
# KELVO_SANITIZE=1 builds with AddressSanitizer + UndefinedBehaviorSanitizer into build-asan/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
export CCACHE_BASEDIR="$PWD"
if [[ "${KELVO_SANITIZE:-0}" == 1 ]]; then
  dir=${KELVO_BUILD_DIR:-build-asan}; extra=(-DKELVO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
else
  dir=${KELVO_BUILD_DIR:-build}; extra=()
fi
cmake -S . -B "$dir" -G Ninja "${extra[@]}" "$@" >/dev/null
jobs=${KELVO_JOBS:-$(nproc)}
cmake --build "$dir" -j "$jobs"
