#!/usr/bin/env bash
# Installs the Debian 12 packages Quaverly needs to build and run, when missing; with
# --tests, also what the tests need beyond the build: clang for the fuzz targets,
# Chromium and playwright-core (npm) for the browser tests, a real MPD, dbus-daemon and mpv
# with its MPRIS plugin for the desktop player's tests, the tools
# that make tagged audio files for the MPD player's tests, an Avahi daemon and its tools
# for the DNS-SD test, a QR code reader, lintian and systemd for the package check, and
# nginx for the reverse-proxy browser tests (they run their own on loopback).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

packages=(
  build-essential cmake pkg-config
  qt6-base-dev libsqlite3-dev libpugixml-dev zlib1g-dev
  libgtest-dev libgmock-dev
  fonts-dejavu-core curl
  libmpdclient-dev
  libavahi-client-dev libqrencode-dev libssl-dev
)
tests=false
if [ "${1:-}" = --tests ]; then
  tests=true
  packages+=(clang libclang-rt-14-dev chromium mpd sox flac vorbis-tools opus-tools ffmpeg dbus mpv mpv-mpris
             avahi-daemon avahi-utils iproute2 zbar-tools lintian systemd man-db nginx)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

# The browser tests drive Debian's Chromium through playwright-core, never a browser
# download; node and npm are the machine's own (without them those tests are skipped).
if $tests && command -v npm >/dev/null && [ ! -d "$root/tests/browser/node_modules/playwright-core" ]; then
  (cd "$root/tests/browser" && npm ci --no-audit --no-fund --loglevel=error)
fi
