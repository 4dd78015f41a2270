#!/usr/bin/env bash
# Frame rate and peak memory of Kelvoshot showing a hole against Neverputt (Debian's, shadows and
# reflections on, vsync off) on its first hole: one virtual X display, the same software
# renderer (Mesa llvmpipe), the same window size and the same meter for both — Mesa's own HUD
# (GALLIUM_HUD=fps dumped every 0.5 s); the median of the samples taken while the hole is shown.
# Peak memory is the resident maximum /usr/bin/time -v reports for each process.
#
#   bench/peer-fps.sh [--level N] [--rounds R] [--seconds S] [--size WxH] [--build DIR] [-- kelvoshot args]
#
# Installs neverputt, xdotool and Xvfb from Debian when missing. Rounds alternate the two
# programs (A B A B ...) so a machine that drifts in speed drifts for both.
set -euo pipefail
cd "$(dirname "$0")/.."
level=905 rounds=2 seconds=10 size=540x960 build=${KELVO_BUILD_DIR:-build}
extra=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --level) level=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --) shift; extra=("$@"); break ;;
    *) echo "peer-fps: unknown option $1" >&2; exit 2 ;;
  esac
done
W=${size%x*} H=${size#*x}
game="$build/app/kelvoshot"
[[ -x "$game" ]] || { echo "peer-fps: $game not built (scripts/build.sh)" >&2; exit 2; }

need=()
[[ -x /usr/games/neverputt ]] || need+=(neverputt)
command -v xdotool >/dev/null || need+=(xdotool)
command -v Xvfb >/dev/null || need+=(xvfb)
[[ -x /usr/bin/time ]] || need+=(time)
if [[ ${#need[@]} -gt 0 ]]; then
  echo "peer-fps: installing ${need[*]}"
  SUDO=(); [[ $(id -u) -ne 0 ]] && SUDO=(sudo)
  DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -q --no-install-recommends "${need[@]}" >/dev/null
fi

work=$(mktemp -d /tmp/peer-fps.XXXXXX)
display=:$(( 90 + RANDOM % 800 ))
Xvfb "$display" -screen 0 1280x1280x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() { pkill -P $$ neverputt 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
sleep 1
export DISPLAY=$display SDL_AUDIODRIVER=dummy GALLIUM_HUD=fps GALLIUM_HUD_PERIOD=0.5

# Median of the samples of a HUD dump from sample index $2 on (0.5 s a sample).
median() { tail -n +"$(( $2 + 1 ))" "$1" | sort -g | awk '{a[NR]=$1} END {if (NR==0) print "nan"; else if (NR%2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }
rss_mb() { awk -F': ' '/Maximum resident set size/ {printf "%.0f", $2/1024}' "$1"; }

run_kelvoshot() {  # $1: output folder
  local d=$1 frames
  mkdir -p "$d/hud" "$d/data"
  frames=$(( seconds * 200 ))  # enough frames to outlast the sampling at any likely rate
  GALLIUM_HUD_DUMP_DIR="$d/hud" /usr/bin/time -v -o "$d/time" timeout -s INT $(( seconds + 1 )) \
    "$game" --bench --level "$level" --size "$size" --max-frames "$frames" \
    --data-dir "$d/data" "${extra[@]}" >"$d/out" 2>"$d/err" || true
  # The first second is the hole being built and the first frames' shader compiles.
  echo "$(median "$d/hud/fps" 2) $(rss_mb "$d/time")"
}

run_neverputt() {  # $1: output folder
  local d=$1 pid
  mkdir -p "$d/hud" "$d/home/.neverball"
  printf 'fullscreen 0\nwidth %s\nheight %s\nvsync 0\nshadow 1\nreflection 1\nsound_volume 0\nmusic_volume 0\n' \
    "$W" "$H" >"$d/home/.neverball/neverballrc"
  HOME="$d/home" GALLIUM_HUD_DUMP_DIR="$d/hud" /usr/bin/time -v -o "$d/time" /usr/games/neverputt \
    >"$d/out" 2>&1 &
  pid=$!
  sleep 3
  xdotool mousemove 1279 1279
  xdotool key Return; sleep 1.5            # Play
  xdotool key Return; sleep 1.5            # the course under the cursor: the first
  xdotool key Left Left Left Return; sleep 2.5  # one player; the hole's title card
  xdotool key Return                       # on the tee, aiming: the hole as a player sees it
  local from; from=$(wc -l <"$d/hud/fps")
  sleep "$seconds"
  xdotool key Escape; sleep 0.3
  pkill -P "$pid" neverputt 2>/dev/null || pkill -f /usr/games/neverputt || true
  wait "$pid" 2>/dev/null || true
  echo "$(median "$d/hud/fps" $(( from + 2 ))) $(rss_mb "$d/time")"
}

echo "peer-fps: Kelvoshot level $level vs Neverputt hole 1, ${W}x${H}, llvmpipe, $rounds rounds of ${seconds} s"
kf=() nf=() kr=() nr=()
for r in $(seq 1 "$rounds"); do
  read -r f m < <(run_kelvoshot "$work/k$r"); kf+=("$f"); kr+=("$m")
  read -r f m < <(run_neverputt "$work/n$r"); nf+=("$f"); nr+=("$m")
  printf 'round %d: kelvoshot %s fps %s MB   neverputt %s fps %s MB\n' "$r" "${kf[-1]}" "${kr[-1]}" "${nf[-1]}" "${nr[-1]}"
done
med() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {if (NR%2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }
K=$(med "${kf[@]}") N=$(med "${nf[@]}") KM=$(med "${kr[@]}") NM=$(med "${nr[@]}")
awk -v k="$K" -v n="$N" -v km="$KM" -v nm="$NM" 'BEGIN {
  printf "kelvoshot: %.1f fps, peak %d MB\nneverputt: %.1f fps, peak %d MB\nratio: %.2fx the frame rate, %.2fx the memory\n", k, km, n, nm, k / n, km / nm }'
