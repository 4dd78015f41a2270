#!/usr/bin/env bash
# Gift and pre-registration codes typed into the settings screen, headless, against a local
# kelvo-server on 127.0.0.1 (the server's config carries the pre-registration code KELVO2026
# worth 10 tickets):
#   1st start: a new player (5 tickets); the server issues the user id;
#   the operator gives that player a gift of 5 tickets under the code 20261225;
#   2nd start: letters, spaces, 40 digits and an unknown number are each refused with a
#              message; the record still holds 5 tickets and the gift is still pending;
#   3rd start: the gift code adds 5 tickets, the pre-registration code 10: 20 in the record,
#              the gift collected on the server.
# Needs a build (scripts/build.sh). KELVO_BUILD_DIR picks another build folder; the work folder
# is kept when KEEP=1.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KELVO_BUILD_DIR:-build}
work=$(mktemp -d /tmp/kelvo-codes-demo.XXXXXX)
name=codes-demo
# shellcheck source=lib/demo-server.sh
source scripts/lib/demo-server.sh
server="$build/server/kelvo-server/kelvo-server"
# The operator's configuration: a pre-registration code.
python3 - "$work/server/config/9011.txt" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
doc["yoyakuCode"], doc["yoyakuValue"] = "KELVO2026", 10
json.dump(doc, open(sys.argv[1], "w"), ensure_ascii=False, indent=2)
PY

record() { "$build/tools/kelvo-data/kelvo-data" dump --data-dir "$work/player" 2>/dev/null; }
tickets() { record | python3 -c 'import json,sys; r=json.load(sys.stdin)["record"]; print(r["ticketsfree"] + r["ticketsbuy"])'; }
user_id() {
  record | python3 -c '
import json, sys
def find(v):
    if isinstance(v, dict):
        for k, x in v.items():
            if k in ("KeyUserID", "UserID") and isinstance(x, str) and x: return x
            f = find(x)
            if f: return f
    elif isinstance(v, list):
        for x in v:
            f = find(x)
            if f: return f
    return ""
print(find(json.load(sys.stdin)))'
}
play() {  # script
  timeout 300 "$build/app/kelvoshot" --headless --data-dir "$work/player" --content-dir content --script "$1" \
    2>"$work/game.log" | grep -v '^\[' || { echo "codes-demo: the script $1 failed"; tail -30 "$work/game.log"; exit 1; }
}
expect_tickets() {
  local n; n=$(tickets)
  [[ "$n" == "$1" ]] || { echo "codes-demo: the record holds $n tickets, not $1 ($2)"; exit 1; }
  echo "tickets: $n ($2)"
}

echo "== 1st start: a new player"
play scripts/codes-demo/start.txt
uid=$(user_id)
[[ "$uid" =~ ^[0-9]+$ ]] || { echo "codes-demo: no user id was issued"; record; exit 1; }
echo "user id: $uid"
expect_tickets 5 "a new player's"
"$server" --data-dir "$work/server" admin gift "$uid" 20261225 5
echo "== 2nd start: wrong codes"
play scripts/codes-demo/bad_codes.txt
expect_tickets 5 "nothing added by the wrong codes"
echo "== 3rd start: the gift code and the pre-registration code"
play scripts/codes-demo/good_codes.txt
expect_tickets 20 "5 + the gift's 5 + the pre-registration's 10"
"$server" --data-dir "$work/server" admin user "$uid" | grep -q 'gift="":0 ' ||
  { echo "codes-demo: the server still holds the gift"; "$server" --data-dir "$work/server" admin user "$uid"; exit 1; }
echo "== done"
