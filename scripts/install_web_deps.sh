#!/usr/bin/env bash
# Installs the Debian packages the web build and its browser test need, when missing:
# Emscripten (with node-acorn for its optimizer), webp, pngquant and brotli for the staged page
# (stage.py), Chromium, python3-websocket and npm (for Lighthouse) for the test,
# and a deb-src entry for this machine's own Debian suites so that scripts/build_web_deps.sh can
# fetch the libraries' source packages with `apt-get source`.
# Exit status 0 when everything is there, 1 when something could not be installed.
set -euo pipefail
pkgs=(emscripten node-acorn dpkg-dev chromium python3-websocket python3-pil webp pngquant brotli)
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
updated=0

# deb-src lines for the suites the machine already installs from (deb822 or one-line form).
src_file=/etc/apt/sources.list.d/fizzlebrook-src.sources
if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  entry=""
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    entry=$(sed -e 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources)
  elif [ -f /etc/apt/sources.list ]; then
    suite=$(awk '$1=="deb" && $2 ~ /debian/ && $3 !~ /-/ {print $3; exit}' /etc/apt/sources.list)
    uri=$(awk '$1=="deb" && $2 ~ /debian/ && $3 !~ /-/ {print $2; exit}' /etc/apt/sources.list)
    [ -n "$suite" ] && entry=$(printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\n' "$uri" "$suite")
  fi
  if [ -z "$entry" ]; then
    echo "install_web_deps: no Debian deb entry found to mirror as deb-src" >&2
    exit 1
  fi
  echo "install_web_deps: adding $src_file"
  printf '%s\n' "$entry" | $SUDO tee "$src_file" >/dev/null
  $SUDO apt-get update -qq
  updated=1
fi

missing=()
for p in "${pkgs[@]}"; do
  # "ii" only: a package left unpacked or half-configured is installed again.
  [ "$(dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null)" = "ii " ] || missing+=("$p")
done
# npm for the browser test's pinned Lighthouse (tests/web/lighthouse_test.py), unless a node of
# this machine already brings one; without it that test alone is skipped.
command -v npm >/dev/null || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0
echo "install_web_deps: installing ${missing[*]}"
[ "$updated" = 1 ] || $SUDO apt-get update -qq || true
if ! $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
  # npm alone may fail (a node from elsewhere); the rest is needed.
  rest=()
  for p in "${missing[@]}"; do [ "$p" = npm ] || rest+=("$p"); done
  [ ${#rest[@]} -eq 0 ] && exit 0
  $SUDO apt-get install -y -qq --no-install-recommends "${rest[@]}" || exit 1
fi
