# Sourced by the on-screen tests that drive the real peeklid: a private home
# with its own runtime, settings, data, state and cache folders, no session
# bus, the xcb platform, `fail` and `until_true`. Every process whose id goes into `pids`
# is ended, and the home removed, when the test exits.
home=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT
mkdir -p "$home/run" && chmod 700 "$home/run"
export HOME=$home XDG_RUNTIME_DIR=$home/run XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data
export XDG_STATE_HOME=$home/state XDG_CACHE_HOME=$home/cache QT_QPA_PLATFORM=xcb
export DBUS_SESSION_BUS_ADDRESS=unix:path=$home/no-bus

fail() { echo "FAIL: $*"; exit 1; }

# Waits up to ten seconds for a command to succeed.
until_true() {
  local i
  for i in $(seq 100); do "$@" && return 0; sleep 0.1; done
  return 1
}
