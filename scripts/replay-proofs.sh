#!/usr/bin/env bash
# Replays every stored proof — the 1000 levels (content/proofs/level_NNNN.json) and the 45
# course holes (course_CHH.json) — through the game's own scene and physics, with a progress
# bar and a summary. Extra arguments go to kelvo-solve and replace the default selection
# (e.g. --levels 1-100, --ids 7,C203, --courses). KELVO_JOBS sets the worker processes.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${KELVO_BUILD_DIR:-build}/tools/kelvo-solve/kelvo-solve
if [[ ! -x "$bin" ]]; then
  echo "replay-proofs: $bin is missing; build first (scripts/build.sh)" >&2
  exit 2
fi
jobs=${KELVO_JOBS:-$(nproc)}
log=$(mktemp /tmp/replay-proofs.XXXXXX)
trap 'rm -f "$log"' EXIT
start=$(date +%s)
status=0
if [[ $# -gt 0 ]]; then
  "$bin" --content-dir content --jobs "$jobs" "$@" replay >>"$log" || status=$?
else
  "$bin" --content-dir content --jobs "$jobs" --levels 1-1000 replay >>"$log" || status=$?
  "$bin" --content-dir content --jobs "$jobs" --courses replay >>"$log" || status=$?
fi
end=$(date +%s)
ok=$(grep -c ' ok' "$log" || true)
bad=$(grep -vc ' ok' "$log" || true)
grep -v ' ok' "$log" | head -20 || true
echo "replay-proofs: $ok proofs replayed, $bad failed, $((end - start)) s on $jobs processes"
exit $status
