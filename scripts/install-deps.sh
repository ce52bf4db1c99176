#!/usr/bin/env bash
# Installs the Debian 12 packages the build needs. Idempotent: packages that are
# already installed are skipped, and nothing is done when all are present.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ make pkg-config
  # A compiler cache kept outside the clone: a later build of the same sources compiles nothing again.
  ccache
  libsqlite3-dev libglm-dev nlohmann-json3-dev libfmt-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev libtweeny-dev
  # CIEDE2000 colour differences in the drinks' colour-vision test.
  liblcms2-dev
  # The balance lab's test reads its report back as XML.
  libxml2-dev
  libsdl2-dev libsdl2-ttf-dev libgles-dev libegl-dev libstb-dev fonts-dejavu-core
  # The GL drivers themselves (software rendering where there is no GPU): offscreen drawing needs them.
  libegl-mesa0 libgl1-mesa-dri libgles2
  # Crash reports' frames as functions, files and lines (addr2line).
  binutils
  # Static checks (make tidy).
  clang-tidy
  # The desktop package (make package) and its test: dpkg-shlibdeps, the man page made from --help,
  # and the checkers of the package, the menu entry and the AppStream metadata.
  dpkg-dev help2man lintian desktop-file-utils appstream
)

# `install-deps.sh fuzz`: also clang and its fuzzing runtime, for `make fuzz` (the tests need neither).
if [ "${1:-}" = fuzz ]; then
  PACKAGES+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "install-deps: cannot install ${missing[*]}: not root and no sudo; install them with apt-get and run again" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
if ! { "${SUDO[@]}" apt-get update -qq && "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; }; then
  echo "install-deps: apt-get could not install ${missing[*]}; install them by hand and run again" >&2
  exit 1
fi
