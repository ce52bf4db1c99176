#!/usr/bin/env bash
# Installs what the browser build and its tests need, all from Debian (and puppeteer-core from npm):
# the emscripten toolchain (tclsh generates the SQLite amalgamation), Chromium for the browser test, brotli for the
# precompressed files, fonttools (pyftsubset cuts the packed fonts down to the letters the game can
# show), and Debian's source packages of SDL2,
# SDL2_ttf, FreeType and SQLite, which scripts/build-web-libs.sh compiles for the web once.
# Idempotent: nothing is done when everything is present.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(emscripten chromium dpkg-dev xz-utils tcl brotli fonttools)

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO=(sudo); else SUDO=(false); fi
fi
# false stands in for a missing sudo: the step that needs root then fails with this message.
trap 'echo "install-web-deps: a step failed (it needs root or sudo for apt-get, and the npm registry for puppeteer-core)" >&2' ERR

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# node and npm: Debian's, unless the machine already has them from elsewhere.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)

# Source packages need deb-src lines; add them beside the binary ones (same mirror, same suites).
SRC_LIST=/etc/apt/sources.list.d/cafe-deb-src.sources
need_update=0
if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo "install-web-deps: adding deb-src lines ($SRC_LIST)"
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    | "${SUDO[@]}" tee "$SRC_LIST" >/dev/null
  need_update=1
fi

export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ] || [ $need_update -eq 1 ]; then
  "${SUDO[@]}" apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "install-web-deps: installing ${missing[*]}"
  "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# puppeteer-core drives the system's Chromium (it downloads no browser of its own); Lighthouse audits the
# page in it (pinned: 12.2.3, the last to run on Debian's Node 20).
if [ ! -d web/test/node_modules/puppeteer-core ] || [ ! -d web/test/node_modules/lighthouse ]; then
  echo "install-web-deps: npm install puppeteer-core and lighthouse (web/test)"
  (cd web/test && npm ci --no-audit --no-fund --silent)
fi
