#!/usr/bin/env bash
# Did a change cost speed? /show and /api/v1/state of two builds side by side, with the
# built-in, the MPD and the desktop player, each as a ratio of the minimal Qt server in
# the same round (bench/player-show-ratio.sh).
#
#   bench/no-loss.sh BEFORE_BUILD AFTER_BUILD   (the after build made with -DQUAVERLY_BENCH=ON)
#   environment: ROUNDS, SECONDS_PER_RUN
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 BEFORE_BUILD AFTER_BUILD" >&2; exit 2; }
here="$(cd "$(dirname "$0")" && pwd)"
before=$(cd "$1" && pwd)
after=$(cd "$2" && pwd)
[ -x "$after/bench_minimal_server" ] || { echo "build the benchmarks in $after: cmake -DQUAVERLY_BENCH=ON" >&2; exit 2; }

echo "== built-in player"
(source "$here/player-show-ratio.sh" && trap stop_started EXIT && measure_before_after builtin "$before" "$after")
for player in mpd mpris; do
  echo "== $player"
  BEFORE="$before" "$here/$player/show_rate.sh" "$after" 200 | grep -v '^served'
done
