#!/usr/bin/env bash
# The real Escape probe on a virtual X display: the window of q418 with its
# X11 probe counts a large exchange file, once with Escape held down by
# xdotool (the walk must stop at its first poll) and once without (it must
# walk every entity).
#
# Usage: q418_escape_test.sh PROBE_EXE
# Exit status 77 (skipped) when xvfb-run or xdotool is missing.
set -euo pipefail

probe=$1
source "$(dirname "${BASH_SOURCE[0]}")/../VirtualDisplay.sh"
need_tools xvfb-run xdotool xauth

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# 200000 line segments and circles.
awk 'BEGIN { printf "lg0\r\nly1\r\n"; for (i = 0; i < 100000; i++) printf "%d 0 %d 10\r\nci %d 5 2\r\n", i, i, i }' \
  > "$work/JWC_TEMP.TXT"

cat > "$work/session.sh" <<'EOS'
#!/usr/bin/env bash
set -u
probe=$1
work=$2
# Held: the key goes down first; the window shows once the probe sees it.
xdotool keydown Escape
held=$(timeout 600 "$probe" "$work" hold)
xdotool keyup Escape
free=$(timeout 600 "$probe" "$work" free)
echo "held: $held"
echo "free: $free"
echo "$held" > "$work/held"
echo "$free" > "$work/free"
EOS

# -noreset: the server keeps its key state when xdotool, its only client,
# disconnects after pressing the key.
XVFB_OPTIONS=-noreset on_virtual_display bash "$work/session.sh" "$probe" "$work"

read -r _ hw _ hn _ hs < "$work/held"
read -r _ fw _ fn _ fs < "$work/free"
[ "$hn" -eq 200000 ] || { echo "held: the store holds $hn entities, not 200000" >&2; exit 1; }
[ "$hs" -eq 1 ] && [ "$hw" -lt "$hn" ] || { echo "held Escape did not stop the walk early" >&2; exit 1; }
[ "$fs" -eq 0 ] && [ "$fw" -eq "$fn" ] || { echo "without Escape the walk did not run to its end" >&2; exit 1; }
echo "Escape held: walked $hw of $hn; free: walked $fw of $fn"
