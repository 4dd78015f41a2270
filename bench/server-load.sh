#!/usr/bin/env bash
# Load figures for kelvo-server on this machine, all on 127.0.0.1: SQLite one instance,
# PostgreSQL one instance, PostgreSQL two instances behind nginx (server/deploy/nginx.conf),
# each at 100 and 1000 connections, flat out and paced like players, and again with 200 slow
# clients held open. Prints one table row per run (kelvo-load's JSON) with the machine's load
# average at its start. Needs a build (scripts/build.sh) and PostgreSQL + nginx
# (scripts/deps.sh). Takes a few minutes.
# The front's cap per player address is raised here: every test client shares 127.0.0.1.
# The load tool runs on CPUs of its own (the last quarter of them, KELVO_LOAD_CPUS), the
# servers, PostgreSQL and nginx on the others, so that the tool does not take the servers'
# CPU time (other programs on the machine still may: see the load average of each row).
#   bench/server-load.sh [SECONDS_PER_RUN [SET...]]   (sets: sqlite postgresql nginx)
# KELVO_ROWS picks rows as CONNECTIONS/PAUSE_MS/SLOW, e.g. KELVO_ROWS="1000/500/200" (default all
# eight of a set); KELVO_REPEAT runs each picked row that many times (default 1). Each row also
# shows the kernel's counts of connections dropped because a listen queue was full during the run
# (listen_overflows, machine-wide: other programs' listeners count too) and, for PostgreSQL, the
# checkpoints and automatic vacuums/analyzes it logged during the run.
# Before each PostgreSQL run the bench runs ANALYZE: its tables grow from empty to thousands of
# rows within seconds, far faster than autovacuum's statistics follow (a pass a minute, and only
# after a tenth of a table changed), and plans made for near-empty tables (a sort of a whole
# tournament's entries instead of reading its board index) would make each run slower than the
# one before. A database in service grows slowly next to autovacuum and has current statistics.
# Each row also shows how long the disk took to flush meanwhile: a probe beside the databases'
# files writes 4 KB and waits for fdatasync every 20 ms during the run (disk_sync_ms: p99/max);
# each PostgreSQL commit waits for such a flush of its write-ahead log.
# KELVO_DB_CONNECTIONS sets each server's PostgreSQL connections (default 128); KELVO_PG_OPTS adds
# settings to the test cluster (e.g. "-c commit_delay=1000 -c commit_siblings=5"); KELVO_PG_STALL
# makes the cluster's log flushes slow for a second of each run (see stall below).
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-10}
shift || true
sets=${*:-sqlite postgresql nginx}
build=${KELVO_BUILD_DIR:-build}
server=$build/server/kelvo-server/kelvo-server
load=$build/tools/kelvo-load/kelvo-load
bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
work=$(mktemp -d /tmp/kelvo_bench_XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [[ -f $work/pg/PG_VERSION ]] && as_pg "$bin/pg_ctl" -D "$work/pg" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
as_pg() { if [[ $(id -u) -eq 0 ]]; then runuser -u postgres -- "$@"; else "$@"; fi; }
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
healthy() {
  python3 - "$1" <<'PY'
import sys, time, urllib.request
for _ in range(250):
    try:
        with urllib.request.urlopen(f"http://127.0.0.1:{sys.argv[1]}/healthz", timeout=1) as r:
            if r.status == 200: sys.exit(0)
    except OSError:
        pass
    time.sleep(0.02)
sys.exit(1)
PY
}
ulimit -n 65536 2>/dev/null || true
n=$(nproc)
load_cpus=${KELVO_LOAD_CPUS:-$((n - n / 4))-$((n - 1))}
server_cpus=${KELVO_SERVER_CPUS:-0-$((n - n / 4 - 1))}

# PostgreSQL with its default durability (fsync and synchronous commit on).
[[ $(id -u) -eq 0 ]] && chown postgres "$work"
as_pg "$bin/initdb" -D "$work/pg" -U postgres -A trust -E UTF8 --locale=C >/dev/null
pgport=$(free_port)
as_pg taskset -c "$server_cpus" "$bin/pg_ctl" -D "$work/pg" -l "$work/pg.log" -w -o "-h 127.0.0.1 -p $pgport -k $work -c max_connections=400 -c shared_buffers=256MB -c log_autovacuum_min_duration=0 ${KELVO_PG_OPTS:-}" start >/dev/null
newdb() { as_pg "$bin/psql" -h 127.0.0.1 -p "$pgport" -U postgres -qc "CREATE DATABASE $1" postgres; echo "postgresql://postgres@127.0.0.1:$pgport/$1"; }
analyze() { as_pg "$bin/psql" -h 127.0.0.1 -p "$pgport" -U postgres -qc "ANALYZE" "${1##*/}"; }

start_server() {  # port db
  local d; d=$(mktemp -d "$work/data_XXXX")
  taskset -c "$server_cpus" "$server" --port "$1" --data-dir "$d" --db "$2" --quiet --max-per-address 0 --db-connections "${KELVO_DB_CONNECTIONS:-128}" >"$d/log" 2>&1 &
  pids+=($!)
  healthy "$1"
}
stop_all() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; pids=(); }

rows=${KELVO_ROWS:-}
if [[ -z $rows ]]; then
  for conns in 100 1000; do for pause in 0 500; do for slow in 0 200; do rows+=" $conns/$pause/$slow"; done; done; done
fi
pg_events() { grep -cE "checkpoint starting|automatic (vacuum|analyze)" "$work/pg.log" 2>/dev/null || true; }
sync_probe() {  # seconds [file]: p99/max ms of 4 KB writes + fdatasync every 20 ms beside the cluster,
                # and the largest size in MB that the file (SQLite's log) had meanwhile
  python3 - "$work/sync_probe" "$1" "${2:-}" <<'PY'
import os, sys, time
fd = os.open(sys.argv[1], os.O_WRONLY | os.O_CREAT, 0o600)
end, lat, block, size = time.monotonic() + float(sys.argv[2]), [], b"k" * 4096, 0
while time.monotonic() < end:
    t = time.monotonic()
    os.pwrite(fd, block, (len(lat) % 256) * 4096)
    os.fdatasync(fd)
    lat.append((time.monotonic() - t) * 1000)
    if sys.argv[3]:
        try:
            size = max(size, os.path.getsize(sys.argv[3]))
        except OSError:
            pass
    time.sleep(0.02)
lat.sort()
print(("%.0f/%.0f" % (lat[int(len(lat) * 0.99)], lat[-1]) if lat else "-") +
      (" sqlite_log_mb=%.0f" % (size / 1e6) if sys.argv[3] else ""))
PY
}
# Flushes of PostgreSQL's write-ahead log so far (pg_stat_wal; a commit that waits for the
# disk needs one, several waiting commits may share one).
pg_syncs() { as_pg "$bin/psql" -h 127.0.0.1 -p "$pgport" -U postgres -Atqc "SELECT wal_sync FROM pg_stat_wal" postgres 2>/dev/null || echo 0; }
# A slow disk, made on purpose (KELVO_PG_STALL=MS): from 3 s to 4 s into each PostgreSQL run
# the cluster waits MS ms (at most 100) before each flush of its log (commit_delay), as if
# each flush took that long; commits that need no flush are not held up.
stall() {
  local sql="$bin/psql -h 127.0.0.1 -p $pgport -U postgres -Atqc"
  sleep 3
  as_pg $sql "ALTER SYSTEM SET commit_delay = $(( $1 * 1000 ))" postgres && as_pg $sql "SELECT pg_reload_conf()" postgres >/dev/null
  sleep 1
  as_pg $sql "ALTER SYSTEM RESET commit_delay" postgres && as_pg $sql "SELECT pg_reload_conf()" postgres >/dev/null
}
overflows() { nstat -az TcpExtListenOverflows 2>/dev/null | awk '$1 == "TcpExtListenOverflows" { print $2 }'; }
run_set() {  # name url dblocation
  for row in $rows; do
    IFS=/ read -r conns pause slow <<<"$row"
    for _ in $(seq "${KELVO_REPEAT:-1}"); do
      [[ $3 == postgresql* ]] && analyze "$3"
      la=$(cut -d' ' -f1 /proc/loadavg)
      o0=$(overflows); e0=$(pg_events); w0=$(pg_syncs)
      log_file=""; [[ $3 != postgresql* ]] && log_file=$3-wal
      [[ $3 == postgresql* && -n ${KELVO_PG_STALL:-} ]] && stall "$KELVO_PG_STALL" &
      sync_probe "$secs" "$log_file" >"$work/sync_ms" &
      out=$(taskset -c "$load_cpus" "$load" --url "$2" --connections "$conns" --pause "$pause" --slow "$slow" --seconds "$secs" --db "$3" --json || true)
      o1=$(overflows); e1=$(pg_events)
      wait $! || true
      extra=" disk_sync_ms=$(cat "$work/sync_ms")"
      [[ $3 == postgresql* ]] && extra+=" pg_checkpoints_vacuums=$(( ${e1:-0} - ${e0:-0} )) pg_wal_syncs=$(( $(pg_syncs) - ${w0:-0} ))"
      echo "$1 load=$la listen_overflows=$(( ${o1:-0} - ${o0:-0} ))$extra $out"
    done
  done
}

if [[ " $sets " == *" sqlite "* ]]; then
  p=$(free_port); f=$work/sqlite.db
  start_server "$p" "$f"
  run_set "sqlite-1" "http://127.0.0.1:$p" "$f"
  stop_all
fi

if [[ " $sets " == *" postgresql "* ]]; then
  p=$(free_port); url=$(newdb one)
  start_server "$p" "$url"
  run_set "postgresql-1" "http://127.0.0.1:$p" "$url"
  stop_all
fi

if [[ " $sets " == *" nginx "* ]]; then
  p1=$(free_port); p2=$(free_port); front=$(free_port); url=$(newdb two)
  start_server "$p1" "$url"
  start_server "$p2" "$url"
  sed -e "s/127.0.0.1:8801/127.0.0.1:$p1/; s/127.0.0.1:8802/127.0.0.1:$p2/; s/listen 8080/listen 127.0.0.1:$front/" \
      -e "s#/var/lib/nginx#$work#; s/limit_conn per_address 256/limit_conn per_address 5000/" \
      server/deploy/nginx.conf >"$work/nginx.conf"
  taskset -c "$server_cpus" nginx -p "$work" -c "$work/nginx.conf" -g "daemon off; pid $work/nginx.pid; error_log $work/nginx.err;" &
  pids+=($!)
  healthy "$front"
  run_set "postgresql-2+nginx" "http://127.0.0.1:$front" "$url"
  stop_all
fi
