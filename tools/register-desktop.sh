#!/usr/bin/env bash
# Registers a peeklid binary (a development build, say) as this user's handler
# of peeklid: links, through a desktop entry in ~/.local/share/applications.
#   tools/register-desktop.sh /absolute/path/to/peeklid
set -euo pipefail

binary=${1:-}
if [[ $binary != /* || ! -x $binary ]]; then
  echo "usage: $0 /absolute/path/to/peeklid" >&2
  exit 2
fi
if [[ $binary =~ [[:cntrl:]] ]]; then
  echo "register-desktop: a path with control characters cannot go into a desktop entry" >&2
  exit 1
fi

# One Exec argument: a percent sign doubled, quoted when it holds a reserved
# character, and backslashes escaped once more for the file's string syntax.
exec_argument() {
  local arg=${1//%/%%}
  local reserved='[][:space:]'\''"\\><~|&;$*?#()`=[]'
  if [[ $arg =~ $reserved ]]; then
    arg=$(printf '%s' "$arg" | sed -e 's/[\\"`$]/\\&/g')
    arg="\"$arg\""
  fi
  printf '%s' "${arg//\\/\\\\}"
}

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
data=${XDG_DATA_HOME:-$HOME/.local/share}
[[ $data == /* ]] || data=$HOME/.local/share
folder=$data/applications
entry=$folder/peeklid-dev.desktop
icon=$root/src/app/peeklid.svg
mkdir -p "$folder"

tmp=$(mktemp "$folder/.peeklid-dev.XXXXXX")
trap 'rm -f "$tmp"' EXIT
cat > "$tmp" <<ENTRY
[Desktop Entry]
Type=Application
Name=Peeklid (development build)
Comment=Blur the screens when someone else looks
Exec=$(exec_argument "$binary") %u
Icon=${icon//\\/\\\\}
Terminal=false
NoDisplay=true
MimeType=x-scheme-handler/peeklid;
ENTRY
chmod 644 "$tmp"
mv -f "$tmp" "$entry"
trap - EXIT

if command -v update-desktop-database >/dev/null; then
  update-desktop-database "$folder" >/dev/null 2>&1 || true
fi
if command -v xdg-mime >/dev/null; then
  xdg-mime default peeklid-dev.desktop x-scheme-handler/peeklid >/dev/null 2>&1 || true
fi
echo "peeklid: links now open $binary"
