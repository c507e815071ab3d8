#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the tools need.
# Idempotent: does nothing when everything is already installed.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config python3
    juce-modules-source
    libflac-dev libvorbis-dev libogg-dev zlib1g-dev libpng-dev libjpeg-dev
    libfreetype-dev libfontconfig1-dev libcurl4-openssl-dev
    libasound2-dev libjack-jackd2-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev libgl-dev libxtst-dev
    libstk-dev libfftw3-dev libsqlite3-dev sqlite3
    libgtest-dev libgmock-dev libbenchmark-dev
    libsndfile1-dev sndfile-tools sox xvfb xauth libxml2-utils
    planetblupi-music-midi
    libsecret-1-dev gnome-keyring dbus-daemon dbus-bin
    clang-14 libclang-rt-14-dev llvm-14
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
