#!/usr/bin/env bash
# q418 as a person uses it, on a virtual X display: start the program from a
# folder that holds an exchange file, wait until the counts are shown, press
# Enter, and check that the program ended and wrote its placement file with
# the place and size it was opened at; at 144 dpi the window is scaled as a
# whole and keeps the same placement. Screenshots are left in OUTDIR for a
# person to look at.
#
# Usage: q418_xvfb_test.sh Q418 EXCHANGE_FILE OUTDIR
# Exit status 77 (skipped) when xvfb-run or xdotool is missing.
set -euo pipefail

q418=$1
sample=$2
outdir=$3

source "$(dirname "${BASH_SOURCE[0]}")/../VirtualDisplay.sh"
need_tools xvfb-run xdotool xauth import xprop

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The program takes its folder from its own path: run a copy in the folder.
cp "$q418" "$work/q418"
cp "$sample" "$work/JWC_TEMP.TXT"
mkdir -p "$outdir"
shot="$outdir/q418_xvfb.png"
rm -f "$shot"

cat > "$work/session.sh" <<'EOF'
#!/usr/bin/env bash
set -u
work=$1
shot=$2
source "$work/VirtualDisplay.sh"
cd "$work"
./q418 > "$work/q418.log" 2>&1 &
pid=$!
# The window appears ...
wid=""
find_window() {
  wid=$(xdotool search --onlyvisible --name 'q418' 2>/dev/null | head -1 || true)
  [ -n "$wid" ] || ! kill -0 "$pid" 2>/dev/null
}
wait_until 120 find_window
[ -n "$wid" ] || { echo "no window appeared" >&2; cat "$work/q418.log" >&2; kill "$pid" 2>/dev/null; exit 1; }
# ... framed, where a window manager runs ...
if window_manager_ready; then
  wait_until 120 window_framed "$wid" || { echo "the window manager never framed the window" >&2; kill "$pid"; exit 1; }
fi
# ... and counts half a second later: the status line shows its text.
wait_until 120 status_line_shown "$wid" || { echo "the status line never showed a text" >&2; kill "$pid"; exit 1; }
import -window root "$shot" 2>/dev/null || true
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
xdotool key Return
ended() { ! kill -0 "$pid" 2>/dev/null; }
if ! wait_until 120 ended; then
  echo "q418 did not end on Enter" >&2
  kill "$pid"
  exit 1
fi
wait "$pid"
status=$?
[ "$status" -eq 0 ] || { echo "q418 ended with status $status" >&2; cat "$work/q418.log" >&2; exit 1; }
EOF
cp "$(dirname "${BASH_SOURCE[0]}")/../VirtualDisplay.sh" "$work/VirtualDisplay.sh"

on_virtual_display bash "$work/session.sh" "$work" "$shot"

# Without a window manager the frame adds nothing: the defaults come back.
expected=$(printf '\xef\xbb\xbf50\r\n50\r\n550\r\n320\r\n' | od -An -tx1)
actual=$(od -An -tx1 "$work/q418.dat" 2>/dev/null || true)
if [ "$actual" != "$expected" ]; then
  echo "placement file: got [$actual], want [$expected]" >&2
  exit 1
fi

# A second run opens where the first closed and writes the same again.
on_virtual_display bash "$work/session.sh" "$work" "$work/second.png"
actual=$(od -An -tx1 "$work/q418.dat" 2>/dev/null || true)
if [ "$actual" != "$expected" ]; then
  echo "placement file after a second run: got [$actual], want [$expected]" >&2
  exit 1
fi
# With a window manager that frames the window, the four numbers are the
# frame's outer bounds and must come back unchanged, run after run. Done
# where a window manager is installed (openbox).
if command -v openbox >/dev/null 2>&1; then
  cat > "$work/wm-session.sh" <<'EOF'
#!/usr/bin/env bash
set -u
source "$1/VirtualDisplay.sh"
openbox >/dev/null 2>&1 &
wm=$!
wait_until 120 window_manager_ready || { echo "openbox did not start" >&2; kill "$wm"; exit 1; }
bash "$1/session.sh" "$1" "$1/wm.png"
status=$?
kill "$wm" 2>/dev/null
exit $status
EOF
  printf '\xef\xbb\xbf300\r\n200\r\n700\r\n500\r\n' > "$work/q418.dat"
  expected=$(od -An -tx1 "$work/q418.dat")
  for run in 1 2; do
    on_virtual_display bash "$work/wm-session.sh" "$work"
    actual=$(od -An -tx1 "$work/q418.dat" 2>/dev/null || true)
    if [ "$actual" != "$expected" ]; then
      echo "placement file under a window manager, run $run: got [$actual], want [$expected]" >&2
      exit 1
    fi
  done
fi
# At 144 dpi (the Xft.dpi of a desktop set to 150 %) the window keeps its
# pixel figures and Qt scales the whole of it: on the screen it is 1.5 times
# the size kept, 825 x 480, and the placement file still holds 550 x 320.
cat > "$work/dpi-session.sh" <<'EOF'
#!/usr/bin/env bash
set -u
work=$1
shot=$2
source "$work/VirtualDisplay.sh"
window_size() {
  local w
  w=$(xdotool search --onlyvisible --name 'q418' 2>/dev/null | head -1)
  [ -n "$w" ] && xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/^ *Geometry: //p'
}
size_is() { [ "$(window_size)" = "$1" ]; }
ended() { ! kill -0 "$pid" 2>/dev/null; }
# The desktop's settings live on the root window while the display runs
# (the server keeps them: -noreset).
xprop -root -format RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	144"
cd "$work"
rm -f q418.dat
./q418 > "$work/q418.log" 2>&1 &
pid=$!
wait_until 120 size_is 825x480 || { echo "at 144 dpi the window is $(window_size), not 825x480" >&2; kill "$pid"; exit 1; }
wid=$(xdotool search --onlyvisible --name 'q418' | head -1)
# The pass has run once the status line, 1.5 times as high as the button
# panel above which it sits, shows its text: dark pixels 64 to 84 pixels
# above the window's bottom edge. The picture is then taken once it settles.
counted() {
  local dark
  dark=$(import -window "$wid" png:- 2>/dev/null |
           convert - -crop "825x20+0+396" +repage -colorspace gray -threshold 35% -negate \
             -format '%[fx:mean]' info: 2>/dev/null) || return 1
  [ -n "$dark" ] && awk -v d="$dark" 'BEGIN { exit !(d > 0) }'
}
wait_until 120 counted || { echo "at 144 dpi the status line never showed a text" >&2; kill "$pid"; exit 1; }
wait_for_new_picture 120 "$wid" "" || { echo "at 144 dpi the window never settled" >&2; kill "$pid"; exit 1; }
import -window root "$shot" 2>/dev/null || true
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
xdotool key Return
wait_until 120 ended || { echo "q418 did not end on Enter at 144 dpi" >&2; kill "$pid"; exit 1; }
wait "$pid" || { echo "q418 ended with status $? at 144 dpi" >&2; cat "$work/q418.log" >&2; exit 1; }
EOF
XVFB_OPTIONS=-noreset on_virtual_display bash "$work/dpi-session.sh" "$work" "$outdir/q418_xvfb_150.png"
expected=$(printf '\xef\xbb\xbf50\r\n50\r\n550\r\n320\r\n' | od -An -tx1)
actual=$(od -An -tx1 "$work/q418.dat" 2>/dev/null || true)
if [ "$actual" != "$expected" ]; then
  echo "placement file at 144 dpi: got [$actual], want [$expected]" >&2
  exit 1
fi
echo "q418 counted, closed on Enter and kept its placement; screenshots: $shot, $outdir/q418_xvfb_150.png"
