#!/usr/bin/env bash
# Replays every stored proof — the 1000 levels (content/proofs/level_NNNN.json) and the 45
# course holes (course_CHH.json) — through the game's own scene and physics, with a progress
# bar and a summary. Extra arguments go to kelvo-solve and replace the default selection
# (e.g. --levels 1-100, --ids 7,C203, --courses). KELVO_JOBS sets the worker processes.
#
# With --game first, the proofs are played through the game program itself instead
# (kelvoshot --headless --level N --script, a course hole in course mode with --course-hole C-H,
# one stroke per `shot YAW POWER FRAMES` line): all 1045 by default, each must hole out with its
# strokes and three stars, on the simulator's very ball path. Extra arguments then go to
# tools/kelvo-solve/game-replay.py (--levels A-B, --courses, --ids 1,7,C203, --sample K).
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ "${1:-}" == "--game" ]]; then
  shift
  exec python3 tools/kelvo-solve/game-replay.py --jobs "${KELVO_JOBS:-$(( $(nproc) < 6 ? $(nproc) : 6 ))}" "$@"
fi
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
