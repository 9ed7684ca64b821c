#!/usr/bin/env bash
# Runs a command where it can start an Avahi daemon of its own without touching the
# machine's: in a private network namespace whose only link is a veth pair with a
# documentation address (192.0.2.1 on qv0, nothing routes anywhere), with a private /run
# (the daemon's pid file) and a private D-Bus system bus. The command gets that bus as
# DBUS_SYSTEM_BUS_ADDRESS and the address as QV_DNSSD_ADDRESS; it starts and stops the
# daemon itself. Where no such namespace can be made, exits 77 (skipped) saying why.
#   with-avahi.sh COMMAND...
set -euo pipefail
source "$(dirname "$0")/../../tools/check-common.sh"
skip() { echo "SKIPPED: $*" >&2; exit 77; }

if [ -z "${QV_DNSSD_NAMESPACE:-}" ]; then
  for tool in avahi-daemon avahi-browse avahi-publish dbus-daemon ip unshare; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (tools/prerequisites.sh --tests installs it)"
  done
  as=(--net --mount)
  [ "$(id -u)" -eq 0 ] || as=(--user --map-root-user "${as[@]}")
  unshare "${as[@]}" true 2>/dev/null || skip "cannot make a private network namespace here (unshare ${as[*]})"
  exec env QV_DNSSD_NAMESPACE=1 unshare "${as[@]}" --fork -- bash "$0" "$@"
fi

# Inside the namespace.
work=$(mktemp -d "${TMPDIR:-/tmp}/quaverly-dnssd-XXXXXX")
bus_pid=
cleanup() {
  stop_pid "$bus_pid"
  rm -rf "$work"
}
trap cleanup EXIT

ip link set lo up
ip link add qv0 type veth peer name qv1 || skip "cannot make a veth pair here"
ip addr add 192.0.2.1/24 dev qv0
ip link set qv0 up
ip link set qv1 up
mount -t tmpfs tmpfs /run || skip "cannot mount a private /run here"

cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$work/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$work/bus.conf" --nofork --nopidfile >"$work/bus.log" 2>&1 &
bus_pid=$!
wait_for 30 test -S "$work/system_bus_socket" || { cat "$work/bus.log" >&2; skip "the private D-Bus system bus did not start"; }

export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/system_bus_socket"
export QV_DNSSD_ADDRESS=192.0.2.1
status=0
"$@" || status=$?
exit "$status"
