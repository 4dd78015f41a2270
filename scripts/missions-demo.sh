#!/usr/bin/env bash
# Missions end to end, headless, against a local kelvo-server on 127.0.0.1:
#   day 1 (2026-12-25): a new folder with levels 1-60 at three stars; the login bonus is taken,
#         Missions opens with three missions, the first is played with its level's proof and
#         cleared; kelvo-data dump shows the reward and the cleared mission; the list marks it;
#   day 2 (2026-12-26): the same folder offers three other missions.
# Needs a build (scripts/build.sh). KELVO_BUILD_DIR picks another build folder; the work folder
# is kept when KEEP=1.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KELVO_BUILD_DIR:-build}
work=$(mktemp -d /tmp/kelvo-missions-demo.XXXXXX)
name=missions-demo
# shellcheck source=lib/demo-server.sh
source scripts/lib/demo-server.sh

"$build/tools/kelvo-data/kelvo-data" fixture --data-dir "$work/player" --three-stars 60 2>/dev/null
record() { "$build/tools/kelvo-data/kelvo-data" dump --data-dir "$work/player" 2>/dev/null; }
tickets() { record | python3 -c 'import json,sys; r=json.load(sys.stdin)["record"]; print(r["ticketsfree"] + r["ticketsbuy"])'; }
missions() {
  record | python3 -c 'import json,sys; r=json.load(sys.stdin)["record"]; print("cleared missions:", r["hashClearedMissionID"]); print("day slots:", r["dicTodayMissionList"])'
}
# Fails unless day $1 (YYYYDDD) kept three missions none of which day $2 (or "") had, and $3
# missions are cleared.
check_days() {
  record | python3 -c '
import json, sys
r = json.load(sys.stdin)["record"]
slots = {int(k): v for k, v in r["dicTodayMissionList"].items()} if isinstance(r["dicTodayMissionList"], dict) else {int(k): v for k, v in r["dicTodayMissionList"]}
day = lambda d: {slots[d * 10 + k] for k in (1, 2, 3) if d * 10 + k in slots}
today, before = day(int(sys.argv[1])), day(int(sys.argv[2])) if sys.argv[2] else set()
assert len(today) == 3, "day %s kept %s" % (sys.argv[1], sorted(today))
assert not (today & before), "missions offered again: %s" % sorted(today & before)
assert len(r["hashClearedMissionID"]) == int(sys.argv[3]), r["hashClearedMissionID"]
' "$1" "$2" "$3" || { echo "missions-demo: the record does not show what the day should have left"; exit 1; }
}
play() {  # day script
  KELVO_TEST_NOW="$1" timeout 300 "$build/app/kelvoshot" --headless --data-dir "$work/player" --script "$2" 2>"$work/game.log" |
    grep -v '^\[' || { echo "missions-demo: the script failed"; tail -20 "$work/game.log"; exit 1; }
}

echo "== day 1: 2026-12-25 (Friday)"
before=$(tickets)
play 2026-12-25T10:00:00 scripts/missions-demo/day1.txt
after=$(tickets)
echo "tickets: $before before the day, $after after it (login bonus 1 + the mission's reward)"
(( after >= before + 2 )) || { echo "missions-demo: no mission reward was added"; exit 1; }
missions
check_days 2026359 "" 1
echo "== day 2: 2026-12-26 (Saturday)"
play 2026-12-26T10:00:00 scripts/missions-demo/day2.txt
missions
check_days 2026360 2026359 1
echo "== done"
