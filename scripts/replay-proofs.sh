#!/usr/bin/env bash
# Replays every stored level proof (content/proofs/level_NNNN.json) through the game's own
# scene and physics, with a progress bar and a summary. Extra arguments go to kelvo-solve
# (e.g. --levels 1-100, --jobs 4).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${KELVO_BUILD_DIR:-build}/tools/kelvo-solve/kelvo-solve
if [[ ! -x "$bin" ]]; then
  echo "replay-proofs: $bin is missing; build first (scripts/build.sh)" >&2
  exit 2
fi
jobs=${KELVO_JOBS:-$(nproc)}
start=$(date +%s)
status=0
"$bin" --content-dir content --jobs "$jobs" "$@" replay >/tmp/replay-proofs.$$.log || status=$?
end=$(date +%s)
ok=$(grep -c ' ok' /tmp/replay-proofs.$$.log || true)
bad=$(grep -vc ' ok' /tmp/replay-proofs.$$.log || true)
grep -v ' ok' /tmp/replay-proofs.$$.log | head -20 || true
echo "replay-proofs: $ok proofs replayed, $bad failed, $((end - start)) s on $jobs processes"
rm -f /tmp/replay-proofs.$$.log
exit $status
