# Sourced by the install and package checks: their messages, a bounded wait, a free port,
# a private home, and the end of what they started.

fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }

# wait_for SECONDS COMMAND...: runs the command every 0.1 s until it succeeds; fails when
# the time is up first.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# free_port: a TCP port on 127.0.0.1 that nothing listens on now.
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# private_home DIR: a home, configuration, data and runtime folder under DIR, and in
# home_env the variables that point a program there, without a display.
private_home() {
  mkdir -p "$1/home" "$1/config" "$1/data" "$1/runtime"
  chmod 700 "$1/runtime"
  home_env=(-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$1/home" XDG_CONFIG_HOME="$1/config"
            XDG_DATA_HOME="$1/data" XDG_RUNTIME_DIR="$1/runtime" TMPDIR="$1")
}

# stop_pid PID: ends a process started here, if any, and waits for it.
stop_pid() {
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
