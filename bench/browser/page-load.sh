#!/usr/bin/env bash
# Starts the real quaverly binary on a demo profile (built-in player) and prints the
# median load time of /show with its pictures in headless Chromium. Beside it, in the
# same browser with the loads alternating, the same page and pictures as Quaverly sent
# them, replayed by the minimal Qt server: the part of the load time that is the
# browser's own on this machine.
#   bench/browser/page-load.sh [quaverly binary] [loads] [minimal server binary]
# Needs Debian's chromium and `npm ci` in bench/browser once.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../quaverly-run.sh"
quaverly="${1:-$BENCH_REPO/build-bench/quaverly}"
loads="${2:-30}"
minimal="${3:-$BENCH_REPO/build-bench/bench_minimal_server}"
qv_port=18382
min_port=18392
trap stop_started EXIT

# The whole response to one GET, headers included, as the server sent it.
record() {
  local port="$1" path="$2" out="$3"
  exec 3<>"/dev/tcp/127.0.0.1/$port"
  printf 'GET %s HTTP/1.1\r\nHost: 127.0.0.1:%s\r\n\r\n' "$path" "$port" >&3
  cat <&3 >"$out"
  exec 3<&-
}

start_quaverly "$quaverly" "$qv_port" 0
recorded="$QV_ROOT/recorded"
mkdir -p "$recorded"
record "$qv_port" /show "$recorded/show"
for name in ilogo.gif favicon.ico $(grep -ao 'wbfittemp\.[a-z]*' "$recorded/show" | sort -u); do
  record "$qv_port" "/$name" "$recorded/$name"
done
taskset -c 0 "$minimal" "$min_port" "$recorded" &
STARTED_PIDS+=("$!")
wait_for_port "$min_port"

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
node "$here/page-load.mjs" "$loads" "http://127.0.0.1:$qv_port/show" "http://127.0.0.1:$min_port/show"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
