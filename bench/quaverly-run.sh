# Sourced by the benchmark scripts: starts the real quaverly binary, its window drawn
# offscreen, on a demo profile in a temporary folder, and stops what it started.
#   start_quaverly BINARY PORT CPU [LIBRARY]   (sets QV_PID and QV_ROOT; QV_PLAYER names
#                                               another player than the built-in one;
#                                               QV_CERTIFICATE and QV_KEY, PEM files, make
#                                               it serve HTTPS)
#   start_on_generated_library BINARY PORT CPU TRACKS SEED
#   wait_for_port PORT
#   free_port                        (prints a loopback port nothing listens on)
#   stop_started                     (stops every process started here, by its id)
#   run_against_quaverly BINARY PORT COMMAND...

BENCH_REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
STARTED_PIDS=()

wait_for_port() {
  local port="$1"
  for _ in $(seq 1 200); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then return 0; fi
    sleep 0.05
  done
  echo "nothing answers on port $port" >&2
  return 1
}

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# set_profile_string PLIST KEY VALUE: the string value of KEY in the preferences file.
set_profile_string() {
  python3 - "$@" <<'PY'
import re, sys
path, key, value = sys.argv[1:4]
text = open(path, encoding="utf-8").read()
pattern = r"(<key>" + re.escape(key) + r"</key>\s*<string>)[^<]*(</string>)"
open(path, "w", encoding="utf-8").write(re.sub(pattern, lambda m: m.group(1) + value + m.group(2), text))
PY
}

# add_profile_string PLIST KEY VALUE: a string KEY the preferences file does not have yet.
add_profile_string() {
  python3 - "$@" <<'PY'
import sys
from xml.sax.saxutils import escape
path, key, value = sys.argv[1:4]
text = open(path, encoding="utf-8").read()
entry = "\t<key>" + escape(key) + "</key>\n\t<string>" + escape(value) + "</string>\n"
at = text.rindex("</dict>")
open(path, "w", encoding="utf-8").write(text[:at] + entry + text[at:])
PY
}

start_quaverly() {
  local binary="$1" port="$2" cpu="$3" library="${4:-}"
  QV_ROOT="$(mktemp -d)"
  "$BENCH_REPO/tools/demo-profile.sh" "$QV_ROOT" "$port"
  set_profile_string "$QV_ROOT/config/Quaverly/Quaverly.plist" Player "${QV_PLAYER:-builtin}"
  # Another library than the demo's, such as a generated large one.
  if [ -n "$library" ]; then set_profile_string "$QV_ROOT/config/Quaverly/Quaverly.plist" iTunesFile "$library"; fi
  if [ -n "${QV_CERTIFICATE:-}" ]; then
    add_profile_string "$QV_ROOT/config/Quaverly/Quaverly.plist" CertificateFile "$QV_CERTIFICATE"
    add_profile_string "$QV_ROOT/config/Quaverly/Quaverly.plist" KeyFile "$QV_KEY"
  fi
  XDG_CONFIG_HOME="$QV_ROOT/config" XDG_DATA_HOME="$QV_ROOT/data" \
    XDG_RUNTIME_DIR="$QV_ROOT/runtime" TMPDIR="$QV_ROOT" HOME="$QV_ROOT/home" \
    QT_QPA_PLATFORM=offscreen taskset -c "$cpu" "$binary" >"$QV_ROOT/quaverly.log" 2>&1 &
  QV_PID=$!
  STARTED_PIDS+=("$QV_PID")
  wait_for_port "$port"
  # Let the library's import finish before anything is measured (a large one takes a
  # while).
  for _ in $(seq 1 1200); do
    grep -q "Database update complete" "$QV_ROOT/quaverly.log" && break
    sleep 0.1
  done
  sleep 1
}

# start_on_generated_library BINARY PORT CPU TRACKS SEED: start_quaverly on a library
# that tools/genlibrary.py invents (removed again by stop_started); fails when its
# import does not finish.
start_on_generated_library() {
  local binary="$1" port="$2" cpu="$3" tracks="$4" seed="$5"
  GENERATED_LIBRARY_DIR="$(mktemp -d)"
  python3 "$BENCH_REPO/tools/genlibrary.py" --tracks "$tracks" --seed "$seed" -o "$GENERATED_LIBRARY_DIR/library.xml"
  start_quaverly "$binary" "$port" "$cpu" "$GENERATED_LIBRARY_DIR/library.xml"
  grep -q "Database update complete" "$QV_ROOT/quaverly.log" || { echo "the import did not finish" >&2; return 1; }
}

stop_started() {
  local pid
  for pid in "${STARTED_PIDS[@]}"; do
    { kill "$pid" && wait "$pid"; } 2>/dev/null || true
  done
  STARTED_PIDS=()
  [ -n "${QV_ROOT:-}" ] && rm -rf "$QV_ROOT"
  [ -n "${GENERATED_LIBRARY_DIR:-}" ] && rm -rf "$GENERATED_LIBRARY_DIR"
  return 0
}

# Starts quaverly on PORT (pinned to CPU 0), runs the command, and stops quaverly.
#   run_against_quaverly BINARY PORT COMMAND [ARGS...]
run_against_quaverly() {
  local binary="$1" port="$2"
  shift 2
  trap stop_started EXIT
  start_quaverly "$binary" "$port" 0
  "$@"
}
