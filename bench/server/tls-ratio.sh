#!/usr/bin/env bash
# The picture rate of the real quaverly binary over its own HTTPS, its window drawn
# offscreen, against the minimal Qt TLS server (a QSslServer) with the same certificate,
# in one run on this machine: both servers pinned to one core, wrk (one thread, one
# connection) on the other. Both close each connection after its response, so every
# request pays a whole TLS handshake on both sides: the figure is Quaverly's cost beyond
# what Qt's TLS itself costs.
#
# Each measurement of Quaverly is bracketed by measurements of the minimal server just
# before and just after it, and its ratio is taken against their mean. One line per
# round, then the median and the spread of the ratio.
#   bench/server/tls-ratio.sh [build folder with quaverly and bench_minimal_server]
#   environment: ROUNDS (default 5), SECONDS_PER_RUN (default 2)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../player-show-ratio.sh"
build="${1:-$BENCH_REPO/build-bench}"
rounds="${ROUNDS:-5}"
duration="${SECONDS_PER_RUN:-2}"
qv_port="$(free_port)"
min_port="$(free_port)"
certificates="$(mktemp -d)"
cleanup() {
  stop_started
  rm -rf "$certificates"
}
trap cleanup EXIT

"$BENCH_REPO/tools/dev-cert.sh" "$certificates" >/dev/null
QV_CERTIFICATE="$certificates/server.crt" QV_KEY="$certificates/server.key" \
  start_quaverly "$build/quaverly" "$qv_port" 0
taskset -c 0 "$build/bench_minimal_server" "$min_port" --tls "$certificates/server.crt" "$certificates/server.key" &
STARTED_PIDS+=("$!")
wait_for_port "$min_port"
echo "first picture: $(curl -s --cacert "$certificates/ca.crt" -o /dev/null -w '%{http_code} %{size_download} bytes' \
  "https://127.0.0.1:$qv_port/images/title.png")"

echo "load before: $(uptime)"
printf '%-6s %14s %14s %8s\n' round "minimal TLS" "title.png TLS" title%
ratios=()
for round in $(seq 1 "$rounds"); do
  m0=$(wrk_rate "https://127.0.0.1:$min_port/" "$duration")
  title=$(wrk_rate "https://127.0.0.1:$qv_port/images/title.png" "$duration")
  m1=$(wrk_rate "https://127.0.0.1:$min_port/" "$duration")
  base=$(awk -v a="$m0" -v b="$m1" 'BEGIN {print (a + b) / 2}')
  ratios+=("$(percent_of "$base" "$title")")
  printf '%-6s %14.0f %14.0f %7s%%\n' "$round" "$base" "$title" "${ratios[-1]}"
done
printf '%s\n' "${ratios[@]}" | median_line "title.png over HTTPS"
echo "load after: $(uptime)"
