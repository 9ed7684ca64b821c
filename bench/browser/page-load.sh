#!/usr/bin/env bash
# Starts the real quaverly binary on a demo profile (built-in player) and prints the
# median load time of /show with its pictures in headless Chromium.
#   bench/browser/page-load.sh [quaverly binary] [loads]
# Needs Debian's chromium and `npm ci` in bench/browser once.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../quaverly-run.sh"
run_against_quaverly "${1:-$BENCH_REPO/build-bench/quaverly}" 18382 \
  node "$here/page-load.mjs" "http://127.0.0.1:18382/show" "${2:-30}"
