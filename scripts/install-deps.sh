#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need; skips what is present.
set -eu

# 32-bit Wine under user-mode emulation, for the 32-bit build: its own script, run every time
# because the emulator's registration does not survive a restart.
bash "$(dirname "$0")/install-x86-emulation.sh"

packages=(
  cmake make g++ clang libclang-rt-14-dev googletest
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  wine64 fonts-wine xvfb xauth x11-apps imagemagick file python3
)
# The installer packages (wixl, msiinfo), the release zips and their signing.
packages+=(wixl msitools zip unzip osslsigncode openssl)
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
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get -o DPkg::Lock::Timeout=900 update -q </dev/null
$sudo apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends "${missing[@]}" </dev/null
