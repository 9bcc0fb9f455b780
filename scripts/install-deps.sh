#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need; skips what is present.
# Usage: install-deps.sh [--x86]
#   --x86   also what the 32-bit build runs on: 32-bit Wine, and only when this kernel cannot run
#           32-bit x86 programs itself, user-mode emulation for them (install-x86-emulation.sh).
#           The 64-bit build never needs it, nor changes how 32-bit programs run on the machine.
set -eu
x86=0
case "${1:-}" in
  --x86) x86=1 ;;
  "") ;;
  *) echo "usage: install-deps.sh [--x86]" >&2; exit 2 ;;
esac

packages=(
  cmake make g++ clang libclang-rt-14-dev googletest
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  wine64 fonts-wine xvfb xauth x11-apps x11-utils imagemagick file python3
)
# The installer packages (wixl, msiinfo), the release zips and their signing; git for the
# release's commit and its check of uncommitted changes.
packages+=(wixl msitools zip unzip osslsigncode openssl git)
# The YAML parser that checks the release's winget manifest.
packages+=(python3-yaml)
# xmllint, which checks the Administrative Templates.
packages+=(libxml2-utils)
# A display with several monitors for the engine's tests: Xorg's dummy driver, placed by xrandr.
packages+=(xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils)
missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo=sudo; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get -o DPkg::Lock::Timeout=900 update -q </dev/null
  $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends "${missing[@]}" </dev/null
fi

if [ $x86 = 1 ]; then
  bash "$(dirname "$0")/install-x86-emulation.sh"
fi
