#!/usr/bin/env bash
# Runs a command on a virtual X server of its own:  with-xvfb.sh WIDTHxHEIGHTxDEPTH COMMAND...
# The server picks a free display number itself (-displayfd), so tests that run
# side by side never end up on one server, as xvfb-run -a's guess can.
set -u
screen=$1
shift
number_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
server=$!
for _ in $(seq 100); do
  [[ -s $number_file ]] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
number=$(tr -dc '0-9' <"$number_file")
rm -f "$number_file"
if [[ -z $number ]]; then
  echo "with-xvfb.sh: the virtual X server did not start" >&2
  kill "$server" 2>/dev/null
  exit 1
fi
export DISPLAY=":$number"
"$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
