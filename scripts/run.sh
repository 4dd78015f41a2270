#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Extra arguments go to kelvoshot.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
exec build/app/kelvoshot --content-dir "$PWD/content" "$@"
