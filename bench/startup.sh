#!/usr/bin/env bash
# Start-up time of the game, in the window under a virtual X display: from launching the program
# to its first drawn frame, to the frame the title scene is shown, to the title's first full frame
# ("complete": its screen, the hole behind it and the hole's world drawn, under the 0.45 s fade
# from black of every scene change) and to the end of that fade-in. Three starts: the first on a
# new data folder with the local reference server; a second start with it; a start without a
# configuration host after a start that kept the configuration.
#
#   bench/startup.sh [--rounds R] [--build DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=3 build=${KELVO_BUILD_DIR:-build}
while [[ $# -gt 0 ]]; do
  case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    *) echo "startup: unknown option $1" >&2; exit 2 ;;
  esac
done
game="$build/app/kelvoshot" server="$build/server/kelvo-server/kelvo-server"
[[ -x "$game" && -x "$server" ]] || { echo "startup: build first (scripts/build.sh)" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "startup: needs Xvfb (apt-get install xvfb)" >&2; exit 2; }

work=$(mktemp -d /tmp/kelvo-startup.XXXXXX)
display=:$(( 90 + RANDOM % 800 ))
Xvfb "$display" -screen 0 1280x1280x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
"$server" --port 0 --data-dir "$work/server" --content-dir "$PWD/content" >"$work/server.log" 2>&1 &
srv=$!
trap 'kill $xvfb $srv 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 50); do grep -q listening "$work/server.log" 2>/dev/null && break; sleep 0.1; done
port=$(grep -o '127\.0\.0\.1:[0-9]*' "$work/server.log" | head -1 | cut -d: -f2)
export DISPLAY=$display SDL_AUDIODRIVER=dummy

ms_of_day() {  # HH:MM:SS.mmm -> milliseconds
  awk -F'[:.]' '{print ((($1 * 60) + $2) * 60 + $3) * 1000 + $4}' <<<"$1"
}
# One start; prints first-frame, title-shown, title-complete and title-faded-in milliseconds after
# launch.
start() {  # $1 data folder, $2 server base URL
  local log="$work/run.log" t0 line f t d
  t0=$(date +%H:%M:%S.%3N)
  KELVO_APP_SERVER_URL="$2/kelvo/api/" KELVO_CONFIG_URL_BASE="$2/ap/adorder/" KELVO_SOUND_SERVER_URL="$2/sound/" \
    timeout 30 "$game" --data-dir "$1" --content-dir "$PWD/content" --max-frames 100000 >"$log" 2>&1 &
  local pid=$!
  for _ in $(seq 300); do grep -q "title faded in" "$log" && break; sleep 0.05; done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  local base; base=$(ms_of_day "$t0")
  for marker in "first frame drawn" "title shown" "title complete" "title faded in"; do
    line=$(grep -m1 "$marker" "$log" | sed -E 's/^\[([0-9:.]+)\].*/\1/')
    if [[ -z "$line" ]]; then printf ' -'; else printf ' %d' $(( $(ms_of_day "$line") - base )); fi
  done
  echo
}
median() { sort -n | awk '{a[NR]=$1} END {if (NR==0) print "-"; else if (NR%2) print a[(NR+1)/2]; else print int((a[NR/2]+a[NR/2+1])/2)}'; }
report() {  # $1 label, then lines of four figures on stdin
  local rows; rows=$(cat)
  printf '%-42s first frame %5s ms  title shown %5s ms  complete %5s ms  faded in %5s ms\n' "$1" \
    "$(awk '{print $1}' <<<"$rows" | median)" "$(awk '{print $2}' <<<"$rows" | median)" \
    "$(awk '{print $3}' <<<"$rows" | median)" "$(awk '{print $4}' <<<"$rows" | median)"
}

local_url="http://127.0.0.1:$port"
for r in $(seq "$rounds"); do rm -rf "$work/new$r"; start "$work/new$r" "$local_url"; done | report "first start, local server"
for r in $(seq "$rounds"); do start "$work/new1" "$local_url"; done | report "later start, local server"
for r in $(seq "$rounds"); do start "$work/new1" "http://127.0.0.1:1"; done | report "no configuration host, kept configuration"
