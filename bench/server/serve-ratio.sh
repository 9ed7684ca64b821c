#!/usr/bin/env bash
# Rate of the real quaverly binary, its window drawn offscreen, against the minimal Qt
# server, in one run on this machine: both servers pinned to one core, wrk (one thread,
# one connection) on the other. /show asks the demo profile's player (the built-in one,
# served).
#
# Other work on a shared machine changes the rates from one second to the next, so each
# measurement of Quaverly is bracketed by measurements of the minimal server just before
# and just after it (minimal, title.png, minimal, no route, minimal, /show, minimal), and
# its ratio is taken against the mean of those two. Prints one line per round, then the
# median ratio of each column over the rounds.
#   bench/server/serve-ratio.sh [quaverly binary] [minimal server binary]
#   environment: ROUNDS (default 5), SECONDS_PER_RUN (default 2)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../quaverly-run.sh"
quaverly="${1:-$BENCH_REPO/build-bench/quaverly}"
minimal="${2:-$BENCH_REPO/build-bench/bench_minimal_server}"
rounds="${ROUNDS:-5}"
duration="${SECONDS_PER_RUN:-2}"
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

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-6s %12s %12s %12s %12s %8s %8s %8s\n' round minimal title.png "no route" /show title% page% show%
results=()
for round in $(seq 1 "$rounds"); do
  m0=$(rate "http://127.0.0.1:$min_port/")
  title=$(rate "http://127.0.0.1:$qv_port/images/title.png")
  m1=$(rate "http://127.0.0.1:$min_port/")
  page=$(rate "http://127.0.0.1:$qv_port/")
  m2=$(rate "http://127.0.0.1:$min_port/")
  show=$(rate "http://127.0.0.1:$qv_port/show")
  m3=$(rate "http://127.0.0.1:$min_port/")
  line=$(awk -v r="$round" -v m0="$m0" -v m1="$m1" -v m2="$m2" -v m3="$m3" \
    -v t="$title" -v p="$page" -v s="$show" 'BEGIN {
      printf "%-6s %12.0f %12.0f %12.0f %12.0f %7.1f%% %7.1f%% %7.1f%%", r, (m0+m1+m2+m3)/4, t, p, s,
        200*t/(m0+m1), 200*p/(m1+m2), 200*s/(m2+m3)}')
  echo "$line"
  results+=("$line")
done
printf '%s\n' "${results[@]}" | awk '
  function median(a, n,   i, j, t) {
    for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j-1] > a[j]; j--) { t = a[j]; a[j] = a[j-1]; a[j-1] = t }
    return n % 2 ? a[(n+1)/2] : (a[n/2] + a[n/2+1]) / 2
  }
  { n++; gsub("%", ""); t[n] = $6; p[n] = $7; s[n] = $8 }
  END { printf "%-6s %12s %12s %12s %12s %7.1f%% %7.1f%% %7.1f%%\n", "median", "", "", "", "", median(t, n), median(p, n), median(s, n) }'
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
