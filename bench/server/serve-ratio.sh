#!/usr/bin/env bash
# Rate of the real quaverly binary, its window drawn offscreen, against the minimal Qt
# server, in one run on this machine: both servers pinned to one core, wrk (one thread,
# one connection) on the other. Prints requests per second of each and the ratios, one
# line per round; other work on the machine shows as spread between the rounds. /show
# asks the demo profile's player (the built-in one, served).
#   bench/server/serve-ratio.sh [quaverly binary] [minimal server binary]
#   environment: ROUNDS (default 3), SECONDS_PER_RUN (default 5)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../quaverly-run.sh"
quaverly="${1:-$BENCH_REPO/build-bench/quaverly}"
minimal="${2:-$BENCH_REPO/build-bench/bench_minimal_server}"
rounds="${ROUNDS:-3}"
duration="${SECONDS_PER_RUN:-5}"
qv_port=18380
min_port=18390
trap stop_started EXIT

start_quaverly "$quaverly" "$qv_port" 0
taskset -c 0 "$minimal" "$min_port" &
STARTED_PIDS+=("$!")
wait_for_port "$min_port"

rate() {
  taskset -c 1 wrk -t1 -c1 -d"${duration}s" "$1" | awk '/^Requests\/sec:/ {print $2}'
}

printf '%-6s %12s %12s %12s %12s %8s %8s %8s\n' round minimal title.png "no route" /show title% page% show%
for round in $(seq 1 "$rounds"); do
  base=$(rate "http://127.0.0.1:$min_port/")
  title=$(rate "http://127.0.0.1:$qv_port/images/title.png")
  page=$(rate "http://127.0.0.1:$qv_port/")
  show=$(rate "http://127.0.0.1:$qv_port/show")
  awk -v r="$round" -v b="$base" -v t="$title" -v p="$page" -v s="$show" \
    'BEGIN {printf "%-6s %12.0f %12.0f %12.0f %12.0f %7.1f%% %7.1f%% %7.1f%%\n", r, b, t, p, s, 100*t/b, 100*p/b, 100*s/b}'
done
