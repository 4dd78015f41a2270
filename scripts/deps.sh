#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need, when any is missing.
# Runs apt-get as root, through sudo otherwise.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  libbullet-dev libsdl2-dev libgl-dev libgl1-mesa-dri
  libsqlite3-dev nettle-dev libssl-dev openssl
  nlohmann-json3-dev libfreetype-dev libglm-dev libfmt-dev libcli11-dev
  libcpp-httplib-dev libpqxx-dev postgresql nginx libboost-dev libpng-dev libjpeg62-turbo-dev libstb-dev libvorbis-dev libmpg123-dev libmp3lame-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev libmcrypt-dev
  fonts-noto-core fonts-noto-cjk
  xvfb xauth python3
  clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
# Node.js and npm run the consent-string test's reference decoder; a machine that has them from
# elsewhere (another Node.js packaging) keeps its own.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then missing+=(nodejs npm); fi
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "deps: installing ${#missing[@]} Debian packages: ${missing[*]}"
SUDO=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "deps: not root and no sudo; install these by hand: ${missing[*]}" >&2; exit 1; }
  SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
