#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the asset tools need, when missing.
set -euo pipefail
pkgs=(build-essential cmake pkg-config clang libclang-rt-14-dev
      libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
      libbox2d-dev zlib1g-dev nlohmann-json3-dev libtweeny-dev libcli11-dev
      libgtest-dev libgmock-dev libbenchmark-dev libpixman-1-dev fonts-dejavu-core python3
      xvfb xdotool valgrind clang-format git)
if [ "${1:-}" = "--tools" ]; then
  pkgs+=(python3-pil python3-numpy sox libsox-fmt-all)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
