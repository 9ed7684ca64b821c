#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quaverly with its built-in player and the
# demo library. Everything it writes stays under build/demo: preferences with automatic
# start on 127.0.0.1:8080 and automatic play, the demo library, and the track database
# built at start.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/prerequisites.sh
tools/build.sh

root="$PWD/build/demo"
port="${QUAVERLY_DEMO_PORT:-8080}"
tools/demo-profile.sh "$root" "$port"
export XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" XDG_RUNTIME_DIR="$root/runtime"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
fi
echo "Quaverly is starting: open http://127.0.0.1:$port/show in a browser (Ctrl+C stops it)."
exec build/quaverly
