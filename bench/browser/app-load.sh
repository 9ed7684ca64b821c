#!/usr/bin/env bash
# Starts the real quaverly binary on a demo profile (built-in player, window offscreen)
# and prints the phone app's first-load size and the time until it shows the playing
# track, against a minimal server of the same files in the same run.
#   bench/browser/app-load.sh [quaverly binary] [loads]
# Needs Debian's chromium and `npm ci` in bench/browser once.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../quaverly-run.sh"
binary="${1:-$BENCH_REPO/build-bench/quaverly}"
run_against_quaverly "$binary" 18383 \
  node "$here/app-load.mjs" "http://127.0.0.1:18383" "$(dirname "$binary")/app" "${2:-15}"
