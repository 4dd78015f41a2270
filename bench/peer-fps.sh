#!/usr/bin/env bash
# Frame rate and peak memory of Kelvoshot showing a hole against Neverputt (Debian's, shadows and
# reflections on, vsync off) on its first hole: one virtual X display, the same software
# renderer (Mesa llvmpipe), the same window size and the same meter for both — Mesa's own HUD
# (GALLIUM_HUD=fps dumped every 0.5 s); the median of the samples taken while the hole is shown.
# Peak memory is the resident maximum /usr/bin/time -v reports for each process. Beside the frame
# rate, the CPU time (all threads) a frame costs over the same window: on a busy machine the frame
# rate follows the CPUs the game happens to get, the CPU time a frame much less so. And the CPU
# time a frame of the thread that calls GL ("main"): llvmpipe shades vertices, bins triangles and
# waits for its rasteriser threads on it, so with many free cores it bounds the frame rate.
#
#   bench/peer-fps.sh [--level N] [--rounds R] [--seconds S] [--size WxH] [--cpus LIST] [--build DIR]
#                     [-- kelvoshot args]
#
# --cpus pins both games (and their renderer threads) to the same CPUs (taskset's list form, e.g.
# 2-5), so that on a shared machine both see the same few cores.
#
# Installs neverputt, xdotool and Xvfb from Debian when missing. Rounds alternate the two
# programs (A B A B ...) so a machine that drifts in speed drifts for both.
set -euo pipefail
cd "$(dirname "$0")/.."
level=905 rounds=2 seconds=10 size=540x960 build=${KELVO_BUILD_DIR:-build} cpus=
extra=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --level) level=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --cpus) cpus=$2; shift 2 ;;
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
pin=()
if [[ -n "$cpus" ]]; then
  pin=(taskset -c "$cpus")
  # llvmpipe's rasteriser threads: as many as the CPUs given, for both.
  export LP_NUM_THREADS=$(taskset -c "$cpus" nproc)
fi
if [[ ${#need[@]} -gt 0 ]]; then
  echo "peer-fps: installing ${need[*]}"
  SUDO=(); [[ $(id -u) -ne 0 ]] && SUDO=(sudo)
  DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -q --no-install-recommends "${need[@]}" >/dev/null
fi

work=$(mktemp -d /tmp/peer-fps.XXXXXX)
display=:$(( 90 + RANDOM % 800 ))
Xvfb "$display" -screen 0 1280x1280x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
# Only the games this script started are stopped (other people may run Neverputt on the machine).
stop_children() { local p; for p in $(pgrep -P "$1" 2>/dev/null); do kill "$p" 2>/dev/null || true; done; }
np_time=
cleanup() { [[ -n "$np_time" ]] && stop_children "$np_time"; kill "$xvfb" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
sleep 1
export DISPLAY=$display SDL_AUDIODRIVER=dummy GALLIUM_HUD=fps GALLIUM_HUD_PERIOD=0.5

# Median of the samples of a HUD dump from sample index $2 to $3 (0.5 s a sample).
median() { sed -n "$(( $2 + 1 )),$3p" "$1" | sort -g | awk '{a[NR]=$1} END {if (NR==0) print "nan"; else if (NR%2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }
rss_mb() { awk -F': ' '/Maximum resident set size/ {printf "%.0f", $2/1024}' "$1"; }

# The game process under a launcher chain (time, taskset, timeout): the last of the descendants.
game_pid() { local p=$1 c; while c=$(pgrep -P "$p" | head -1) && [[ -n "$c" ]]; do p=$c; done; echo "$p"; }
# CPU time (all threads, in clock ticks) a process has used so far; of its main thread only.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
main_ticks() { awk '{print $14 + $15}' "/proc/$1/task/$1/stat" 2>/dev/null || echo 0; }
# Frames drawn in the HUD samples from index $2 to $3 (each sample is a rate over 0.5 s).
frames_between() { sed -n "$(( $2 + 1 )),$3p" "$1" | awk '{s += $1 * 0.5} END {printf "%.0f", s}'; }
# Milliseconds of CPU a frame over a window: $1 ticks, $2 frames.
ms_per_frame() { awk -v t="$1" -v f="$2" -v hz="$(getconf CLK_TCK)" 'BEGIN {if (f > 0) printf "%.1f", t / hz * 1000 / f; else print "nan"}'; }

# The measuring window, the same for both games: $1 HUD dump, $2 game pid. Prints the median fps,
# the CPU milliseconds a frame over the window, and those of the main thread.
measure() {
  local hud=$1 pid=$2 from to c0 c1 m0 m1 n
  sleep 1; from=$(wc -l <"$hud"); c0=$(cpu_ticks "$pid"); m0=$(main_ticks "$pid")
  sleep "$seconds"; to=$(wc -l <"$hud"); c1=$(cpu_ticks "$pid"); m1=$(main_ticks "$pid")
  n=$(frames_between "$hud" "$from" "$to")
  echo "$(median "$hud" "$from" "$to") $(ms_per_frame $(( c1 - c0 )) "$n") $(ms_per_frame $(( m1 - m0 )) "$n")"
}

run_kelvoshot() {  # $1: output folder
  local d=$1 frames pid m
  mkdir -p "$d/hud" "$d/data"
  frames=$(( seconds * 1000 ))  # enough frames to outlast the sampling at any likely rate
  GALLIUM_HUD_DUMP_DIR="$d/hud" /usr/bin/time -v -o "$d/time" "${pin[@]}" timeout -s TERM $(( seconds + 30 )) \
    "$game" --bench --level "$level" --size "$size" --max-frames "$frames" \
    --data-dir "$d/data" "${extra[@]}" >"$d/out" 2>"$d/err" &
  pid=$!
  # From the hole being opened, two seconds to build it and compile the first frames' shaders.
  for _ in $(seq 200); do grep -q "opening level" "$d/err" 2>/dev/null && break; sleep 0.1; done
  sleep 1
  m=$(measure "$d/hud/fps" "$(game_pid "$pid")")
  kill -TERM "$(game_pid "$pid")" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "$m $(rss_mb "$d/time")"
}

run_neverputt() {  # $1: output folder
  local d=$1 pid
  mkdir -p "$d/hud" "$d/home/.neverball"
  printf 'fullscreen 0\nwidth %s\nheight %s\nvsync 0\nshadow 1\nreflection 1\nsound_volume 0\nmusic_volume 0\n' \
    "$W" "$H" >"$d/home/.neverball/neverballrc"
  HOME="$d/home" GALLIUM_HUD_DUMP_DIR="$d/hud" /usr/bin/time -v -o "$d/time" "${pin[@]}" /usr/games/neverputt \
    >"$d/out" 2>&1 &
  pid=$! np_time=$!
  sleep 3
  xdotool mousemove 1279 1279
  xdotool key Return; sleep 1.5            # Play
  xdotool key Return; sleep 1.5            # the course under the cursor: the first
  xdotool key Left Left Left Return; sleep 2.5  # one player; the hole's title card
  xdotool key Return                       # on the tee, aiming: the hole as a player sees it
  local m; m=$(measure "$d/hud/fps" "$(game_pid "$pid")")
  xdotool key Escape; sleep 0.3
  stop_children "$pid"
  wait "$pid" 2>/dev/null || true
  np_time=
  echo "$m $(rss_mb "$d/time")"
}

echo "peer-fps: Kelvoshot level $level vs Neverputt hole 1, ${W}x${H}, llvmpipe, $rounds rounds of ${seconds} s${cpus:+, on CPUs $cpus}; load $(cut -d' ' -f1-3 /proc/loadavg)"
kf=() nf=() kr=() nr=() kc=() nc=() kt=() nt=()
for r in $(seq 1 "$rounds"); do
  read -r f c t m < <(run_kelvoshot "$work/k$r"); kf+=("$f"); kc+=("$c"); kt+=("$t"); kr+=("$m")
  read -r f c t m < <(run_neverputt "$work/n$r"); nf+=("$f"); nc+=("$c"); nt+=("$t"); nr+=("$m")
  printf 'round %d: kelvoshot %s fps %s CPU ms/frame (main %s) %s MB   neverputt %s fps %s CPU ms/frame (main %s) %s MB   load %s\n' "$r" \
    "${kf[-1]}" "${kc[-1]}" "${kt[-1]}" "${kr[-1]}" "${nf[-1]}" "${nc[-1]}" "${nt[-1]}" "${nr[-1]}" "$(cut -d' ' -f1 /proc/loadavg)"
done
med() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {if (NR%2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }
K=$(med "${kf[@]}") N=$(med "${nf[@]}") KM=$(med "${kr[@]}") NM=$(med "${nr[@]}") KC=$(med "${kc[@]}") NC=$(med "${nc[@]}")
KT=$(med "${kt[@]}") NT=$(med "${nt[@]}")
awk -v k="$K" -v n="$N" -v km="$KM" -v nm="$NM" -v kc="$KC" -v nc="$NC" -v kt="$KT" -v nt="$NT" 'BEGIN {
  printf "kelvoshot: %.1f fps, %.1f CPU ms a frame (main thread %.1f), peak %d MB\nneverputt: %.1f fps, %.1f CPU ms a frame (main thread %.1f), peak %d MB\n", k, kc, kt, km, n, nc, nt, nm
  printf "ratio: %.2fx the frame rate, %.2fx the frames per CPU second, %.2fx the memory\n", k / n, nc / kc, km / nm }'
