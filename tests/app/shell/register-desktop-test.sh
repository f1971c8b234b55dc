#!/usr/bin/env bash
# tools/register-desktop.sh writes a handler entry whose Exec starts exactly the
# given binary, however odd its path.
set -euo pipefail
script=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
binary="$home/dir with \$pace/peek%lid"
mkdir -p "$(dirname "$binary")"
cp /bin/true "$binary"
HOME=$home XDG_DATA_HOME=$home/data "$script" "$binary" >/dev/null
entry=$home/data/applications/peeklid-dev.desktop
grep -qxF "Exec=\"$home/dir with \\\\\$pace/peek%%lid\" %u" "$entry" || { echo "wrong Exec:"; cat "$entry"; exit 1; }
grep -qxF "MimeType=x-scheme-handler/peeklid;" "$entry" || { echo "no MimeType"; exit 1; }
if HOME=$home "$script" relative/peeklid 2>/dev/null; then echo "accepted a relative path"; exit 1; fi
echo ok
