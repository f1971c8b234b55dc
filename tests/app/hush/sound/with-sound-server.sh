#!/usr/bin/env bash
# Runs a command beside a private sound server with one null sink ("peeklid_test")
# and on a private session bus, so tests never touch the machine's own sound.
set -euo pipefail

dir=$(mktemp -d)
server=
cleanup() {
  if [[ -n $server ]]; then
    kill -CONT "$server" 2>/dev/null || true
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT

export HOME=$dir XDG_RUNTIME_DIR=$dir PULSE_RUNTIME_PATH=$dir/pulse
unset PULSE_SERVER
# -n: no default configuration, only the modules named here. The server would
# rather not run as root, but does when told not to exit.
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
  --log-target=file:"$dir/pulse.log" \
  -L "module-null-sink sink_name=peeklid_test" \
  -L "module-native-protocol-unix socket=$dir/pulse.sock auth-anonymous=1" &
server=$!
export PULSE_SERVER=unix:$dir/pulse.sock PEEKLID_TEST_PULSE_PID=$server

for _ in $(seq 100); do
  pactl info >/dev/null 2>&1 && break
  kill -0 "$server" 2>/dev/null || { cat "$dir/pulse.log" >&2; exit 1; }
  sleep 0.1
done
pactl set-default-sink peeklid_test

status=0
dbus-run-session -- "$@" || status=$?
((status == 0)) || cat "$dir/pulse.log" >&2
exit $status
