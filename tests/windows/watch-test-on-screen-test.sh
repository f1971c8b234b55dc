#!/usr/bin/env bash
# The camera test window as a user meets it: 'peeklid://watch-test' opens it
# and runs the camera although watching is off; closing it through the window
# manager stops the camera; opening it again shows it where the user left it.
# Runs on a virtual X server; $1 is the peeklid binary.
set -euo pipefail
peeklid=$1
source "$(dirname "$0")/../support/on-screen-home.sh"
export PEEKLID_CAMERA_SOURCE='videotestsrc pattern=ball is-live=true ! video/x-raw,width=320,height=180'
socket=$home/run/peeklid.socket

# The running copy's answer to "state": "ok pid=… watch=<status>", URL-encoded.
state() {
  python3 - "$socket" <<'PY'
import socket, sys, urllib.parse
s = socket.socket(socket.AF_UNIX)
s.settimeout(5)
s.connect(sys.argv[1])
s.sendall(b"state\nend\n")
reply = b""
while not reply.endswith(b"\n"):
    chunk = s.recv(4096)
    if not chunk:
        break
    reply += chunk
print(urllib.parse.unquote(reply.decode().strip()))
PY
}
watch_is() { [[ $(state) == *"watch=$1"* ]]; }
test_windows() { xdotool search --onlyvisible --name '^Peeklid: Camera Test' 2>/dev/null || true; }
one_test_window() { [[ $(test_windows | wc -l) -eq 1 ]]; }
no_test_window() { [[ -z $(test_windows) ]]; }

metacity --sm-disable >/dev/null 2>&1 &
pids+=($!)
until_true xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1 || fail "no window manager"

"$peeklid" &
pids+=($!)
until_true test -S "$socket" || fail "peeklid did not start"
watch_is off || fail "the camera runs with watching off: $(state)"
no_test_window || fail "the camera test window opened by itself"

"$peeklid" 'peeklid://watch-test' || fail "the second launch failed"
until_true one_test_window || fail "no camera test window after the link"
window=$(test_windows)
xdotool getwindowgeometry "$window" | grep -q 'Geometry: 720x' || fail "the window is not 720 wide"
until_true watch_is watching || fail "the camera did not start for the window: $(state)"

# The user moves it aside, then closes it as any window: the camera stops.
xdotool windowmove --sync "$window" 40 50
place=$(xdotool getwindowgeometry "$window" | grep Position)
xdotool windowactivate --sync "$window"
xdotool key alt+F4
until_true no_test_window || fail "the window did not close"
until_true watch_is off || fail "the camera still runs after closing: $(state)"

"$peeklid" 'peeklid://watch-test' || fail "the third launch failed"
until_true one_test_window || fail "the window did not open again"
window=$(test_windows)
[[ $(xdotool getwindowgeometry "$window" | grep Position) == "$place" ]] ||
  fail "the window did not open where the user left it: $place, now $(xdotool getwindowgeometry "$window")"
until_true watch_is watching || fail "the camera did not start again: $(state)"
echo ok
