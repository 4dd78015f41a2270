#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Extra arguments go to kelvoshot.
# When the deploy settings point the game at a reference server on this machine and nothing
# listens there yet, kelvo-server is started in the background first (its log:
# build/kelvo-server.log; its data: ~/.local/share/kelvo-server), so online play works locally.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
settings="${KELVO_SETTINGS:-$PWD/content/settings/deploy.json}"
port=$(sed -n 's|.*"appServerURL": *"http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$settings" | head -1)
if [[ -n "$port" && -x build/server/kelvo-server/kelvo-server ]] && ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
  nohup build/server/kelvo-server/kelvo-server --port "$port" --settings "$settings" \
    --content-dir "$PWD/content" >build/kelvo-server.log 2>&1 &
  for _ in $(seq 50); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done
  echo "run: started kelvo-server on 127.0.0.1:$port (pid $!, log build/kelvo-server.log)"
fi
exec build/app/kelvoshot --content-dir "$PWD/content" "$@"
