#!/usr/bin/env bash
# The settings window as a user opens it, on an X server with a window
# manager that prevents focus stealing: a second launch with 'peeklid://settings' opens it once, and a
# later one brings it forward while another application has the focus.
# Runs on a virtual X server; $1 is the peeklid binary.
set -euo pipefail
peeklid=$1
source "$(dirname "$0")/../../support/on-screen-home.sh"

# Peeklid's mapped windows titled "Peeklid" and 480 wide: the covers share the title.
settings_windows() {
  local w
  for w in $(xdotool search --onlyvisible --name '^Peeklid$' 2>/dev/null); do
    xdotool getwindowgeometry "$w" | grep -q 'Geometry: 480x' && echo "$w"
  done
  return 0
}
one_settings_window() { [[ $(settings_windows | wc -l) -eq 1 ]]; }
active_is() { [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]]; }

# Metacity refuses an application's own request for the focus while another
# application holds it, as desktop window managers do.
metacity --sm-disable >/dev/null 2>&1 &
pids+=($!)
until_true xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1 || fail "no window manager"

"$peeklid" &
pids+=($!)
until_true test -S "$home/run/peeklid.socket" || fail "peeklid did not start"
[[ -z $(settings_windows) ]] || fail "the settings window opened by itself"

"$peeklid" 'peeklid://settings' || fail "the second launch failed"
until_true one_settings_window || fail "no settings window after the link: $(settings_windows | wc -l)"
window=$(settings_windows)
until_true active_is "$window" || fail "the new settings window did not get the focus"

# Another application takes the focus; the link brings the window back.
xmessage -geometry 300x100+20+20 -name other 'Another application' &
pids+=($!)
until_true xdotool search --onlyvisible --name '^other$' >/dev/null || fail "xmessage did not show"
other=$(xdotool search --onlyvisible --name '^other$' | head -1)
xdotool windowactivate --sync "$other"
until_true active_is "$other" || fail "the other application did not get the focus"

"$peeklid" 'peeklid://settings' || fail "the third launch failed"
until_true active_is "$window" || fail "the settings window was not brought forward"
one_settings_window || fail "a second settings window appeared"
echo ok
