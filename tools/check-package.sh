#!/usr/bin/env bash
# Checks the Debian package as a user meets it: lintian finds no error in it, systemd
# accepts its user unit, it installs with apt-get, the installed quaverly tells its
# version, serves /show and /app/ from the installed files when started headless in a
# fresh home, ends cleanly on SIGTERM, and the package removes cleanly. Needs root.
#   tools/check-package.sh quaverly_<version>_<arch>.deb
set -euo pipefail
source "$(dirname "$0")/check-common.sh"
"$(dirname "$0")/prerequisites.sh" --tests  # lintian, systemd-analyze, man
deb=$(realpath "$1")
version=$(dpkg-deb -f "$deb" Version)
work=$(mktemp -d "${TMPDIR:-/tmp}/quaverly-package-XXXXXX")
pid=
cleanup() {
  stop_pid "$pid"
  rm -rf "$work"
}
trap cleanup EXIT

lintian --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1 || true
if grep '^E:' "$work/lintian.txt"; then fail "lintian reports errors"; fi
pass "lintian reports no errors$(grep -c '^W:' "$work/lintian.txt" | sed 's/^0$//;s/^\(.\+\)$/ (\1 warnings)/')"

dpkg -s quaverly >/dev/null 2>&1 && fail "quaverly is installed already: remove it first"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.txt" 2>&1 || { cat "$work/apt.txt" >&2; fail "apt-get install"; }
# From here on the package is removed again whatever happens.
trap 'cleanup; DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq quaverly >/dev/null 2>&1 || true' EXIT
pass "apt-get install $(basename "$deb")"

[ "$(command -v quaverly)" = /usr/bin/quaverly ] || fail "quaverly is not /usr/bin/quaverly"
[ "$(quaverly --version)" = "Quaverly $version" ] || fail "quaverly --version says '$(quaverly --version)'"
pass "quaverly --version: Quaverly $version"

# As the user's own systemd reads it; its runtime folder is all it needs of a session.
unit=/usr/lib/systemd/user/quaverly.service
mkdir -p "$work/verify-runtime" && chmod 700 "$work/verify-runtime"
XDG_RUNTIME_DIR="$work/verify-runtime" systemd-analyze --user verify "$unit" >"$work/verify.txt" 2>&1 ||
  { cat "$work/verify.txt" >&2; fail "systemd-analyze --user verify $unit"; }
[ ! -s "$work/verify.txt" ] || { cat "$work/verify.txt" >&2; fail "systemd-analyze verify complains"; }
grep -qx 'ExecStart=/usr/bin/quaverly --headless' "$unit" || fail "the unit does not run quaverly --headless"
pass "systemd-analyze --user verify accepts $unit"
# As lintian reads it: groff's warnings on standard error.
LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l -Tutf8 -Z /usr/share/man/man1/quaverly.1.gz >/dev/null 2>"$work/man.txt" ||
  fail "man quaverly"
[ ! -s "$work/man.txt" ] || { cat "$work/man.txt" >&2; fail "the man page has warnings"; }
pass "man quaverly"

# A fresh home, no display; the address and port for this run on the command line.
port=$(free_port)
private_home "$work"
env "${home_env[@]}" quaverly --headless --listen 127.0.0.1 --port "$port" >"$work/log.txt" 2>&1 &
pid=$!
listening() { grep -q "\] Auto-Start. Listening on 127.0.0.1:$port\$" "$work/log.txt" || ! kill -0 "$pid" 2>/dev/null; }
wait_for 60 listening || { cat "$work/log.txt" >&2; fail "no log line 'Auto-Start. Listening on 127.0.0.1:$port'"; }
kill -0 "$pid" 2>/dev/null || { cat "$work/log.txt" >&2; fail "quaverly --headless ended"; }
pass "quaverly --headless listens on 127.0.0.1:$port"

url=http://127.0.0.1:$port
curl -sf --max-time 20 -o "$work/show.html" "$url/show" || fail "GET /show"
grep -q "Not playing.  Please click play/pause." "$work/show.html" || { cat "$work/log.txt" >&2; fail "/show did not reach the installed player"; }
pass "serves /show through /usr/share/quaverly/players/builtin"
curl -sf --max-time 20 -o "$work/app.html" "$url/app/" || fail "GET /app/"
cmp -s "$work/app.html" /usr/share/quaverly/app/index.html || fail "/app/ is not the installed index.html"
pass "serves /app/ from /usr/share/quaverly/app"

kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || { cat "$work/log.txt" >&2; fail "quaverly ended with status $status on SIGTERM"; }
tail -n 3 "$work/log.txt" | sed 's/^\[[^]]*\] //' >"$work/end.txt"
# A fresh home has no track database yet: closing it says so, as Quit does.
printf '%s\n' "Quitting on SIGTERM" "Error closing database" "Socket closed" | cmp -s - "$work/end.txt" ||
  { cat "$work/log.txt" >&2; fail "the log does not end cleanly"; }
! pgrep -f /usr/share/quaverly/players/ >/dev/null || fail "a player is still running"
pass "SIGTERM ends it cleanly"

DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq quaverly >"$work/apt.txt" 2>&1 || { cat "$work/apt.txt" >&2; fail "apt-get purge"; }
trap cleanup EXIT
for path in /usr/bin/quaverly /usr/share/quaverly /usr/lib/quaverly "$unit" /usr/share/doc/quaverly; do
  [ ! -e "$path" ] && [ ! -L "$path" ] || fail "$path is left after removal"
done
pass "apt-get purge quaverly removes it"
echo "package check passed"
