# Sourced by the demo scripts (scripts/*-demo.sh) from the source tree's top folder, after they
# set `name` (for messages), `build` and `work`: a work folder removed at the end (kept when
# KEEP=1), and a kelvo-server on a free port of 127.0.0.1 with its data in $work/server, stopped
# at the end. Sets `url` and exports the game's three server addresses for it.
server_pid=""
demo_cleanup() {
  if [[ -n "$server_pid" ]]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  if [[ "${KEEP:-0}" != 1 ]]; then rm -rf "$work"; else echo "work folder: $work"; fi
}
trap demo_cleanup EXIT

# The log exists before the server starts, so the wait below never reads a file not yet made.
: >"$work/server.log"
"$build/server/kelvo-server/kelvo-server" --port 0 --data-dir "$work/server" --quiet >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do
  url=$(sed -n 's/^kelvo-server listening on \(http[^ ]*\).*/\1/p' "$work/server.log")
  [[ -n "$url" ]] && break
  sleep 0.1
done
[[ -n "${url:-}" ]] || { echo "$name: kelvo-server did not start"; cat "$work/server.log"; exit 1; }
echo "== kelvo-server at $url"
export KELVO_APP_SERVER_URL="$url/kelvo/api/" KELVO_CONFIG_URL_BASE="$url/ap/adorder/" KELVO_SOUND_SERVER_URL="$url/sound/"
