#!/usr/bin/env bash
# Starts the real quaverly binary on a demo profile and runs clients.py against it:
# a complete request behind idle clients, then 50 clients at once.
#   bench/server/clients.sh [quaverly binary]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../quaverly-run.sh"
run_against_quaverly "${1:-$BENCH_REPO/build-bench/quaverly}" 18381 python3 "$here/clients.py" 18381
