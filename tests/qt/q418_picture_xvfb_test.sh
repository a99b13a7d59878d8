#!/usr/bin/env bash
# q418's picture window as a person uses it, on a virtual X display: start
# the program beside an exchange file of a few entities of every kind, wait
# until it has counted, open a grid's page, double-click a count cell, and
# check that the picture window maps beside the main window (outer bounds
# touching, top edges level), at its size, with entities in the highlight
# colour; N steps to the first of them (the picture changes), Escape closes
# the picture, a second double-click opens it again, and Enter on the main
# window ends the program with both windows. Done without a window manager
# (the count of lines on layer 0－0) and, where openbox is installed, with
# one that frames both windows (the circles and arcs of layer group 1,
# whose screenshot the read-me shows). Screenshots are left in OUTDIR for a
# person to look at.
#
# Usage: q418_picture_xvfb_test.sh Q418 EXCHANGE_FILE OUTDIR
# Exit status 77 (skipped) when xvfb-run, xdotool or ImageMagick is missing.
set -euo pipefail

q418=$1
sample=$2
outdir=$3

source "$(dirname "${BASH_SOURCE[0]}")/../VirtualDisplay.sh"
need_tools xvfb-run xdotool xauth xprop xwininfo import convert

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$q418" "$work/q418"
cp "$sample" "$work/JWC_TEMP.TXT"
cp "$(dirname "${BASH_SOURCE[0]}")/../VirtualDisplay.sh" "$work/VirtualDisplay.sh"
# The main window at the left edge, narrow enough that the picture window
# (900 pixels wide) fits to its right on the 1280-pixel screen.
printf '\xef\xbb\xbf0\r\n50\r\n370\r\n330\r\n' > "$work/q418.dat"
expected=$(od -An -tx1 "$work/q418.dat")
mkdir -p "$outdir"
rm -f "$outdir"/q418_picture_*.png

# session.sh WORK OUTDIR NAME WM PAGE X Y: NAME names the screenshots; WM 1
# runs openbox first; the cell double-clicked is at X, Y in the main
# window's page PAGE (Alt+PAGE).
cat > "$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -u
work=$1
out=$2
name=$3
wm=$4
page=$5
cell_x=$6
cell_y=$7
source "$work/VirtualDisplay.sh"
cd "$work"
wm_pid=""
if [ "$wm" = 1 ]; then
  openbox >/dev/null 2>&1 &
  wm_pid=$!
  wait_until 120 window_manager_ready || { echo "openbox did not start" >&2; kill "$wm_pid"; exit 1; }
fi
./q418 > "$work/q418.log" 2>&1 &
pid=$!
fail() {
  echo "$name: $1" >&2
  cat "$work/q418.log" >&2
  import -window root "$out/q418_picture_${name}_failed.png" 2>/dev/null || true
  kill "$pid" $wm_pid 2>/dev/null
  exit 1
}
main=""
find_main() {
  main=$(xdotool search --onlyvisible --name '要素数表示' 2>/dev/null | head -1 || true)
  [ -n "$main" ]
}
pic=""
picture_shown() {
  pic=$(xdotool search --onlyvisible --name '要素の図' 2>/dev/null | head -1 || true)
  [ -n "$pic" ]
}
picture_gone() { ! picture_shown; }
ended() { ! kill -0 "$pid" 2>/dev/null; }
# Whether more than a thousandth of window $1's pixels are in the highlight
# colour #FF0066.
lit() {
  local s
  s=$(import -window "$1" png:- 2>/dev/null |
        convert - -fill black +opaque '#FF0066' -fill white -opaque '#FF0066' -colorspace gray \
          -format '%[fx:mean]' info: 2>/dev/null) || return 1
  [ -n "$s" ] && awk -v s="$s" 'BEGIN { exit !(s > 0.001) }'
}
# The cell, below the tabs, the grid's caption and its column headers.
double_click_cell() {
  xdotool mousemove --window "$main" "$cell_x" "$cell_y" click --repeat 2 --delay 80 1
}
# The inside of window $1 on the screen (X Y WIDTH HEIGHT), and its frame
# (LEFT RIGHT TOP BOTTOM; none without a window manager).
# (xdotool's position of a framed window counts the frame twice.)
inside() {
  xwininfo -id "$1" | awk -F: '
    /Absolute upper-left X/ { x = $2 + 0 } /Absolute upper-left Y/ { y = $2 + 0 }
    /^ *Width/ { w = $2 + 0 } /^ *Height/ { h = $2 + 0 }
    END { print x, y, w, h }'
}
frame() {
  local f
  f=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ,)
  echo "${f:-0 0 0 0}"
}

wait_until 120 find_main || fail "no main window appeared"
if [ "$wm" = 1 ]; then
  wait_until 120 window_framed "$main" || fail "the window manager never framed the main window"
fi
wait_until 120 status_line_shown "$main" || fail "the main window never counted"
xdotool windowfocus --sync "$main" 2>/dev/null || xdotool windowfocus "$main"
before=$(window_picture "$main")
xdotool key "alt+$page"
wait_for_new_picture 120 "$main" "$before" || fail "Alt+$page did not show the grid"
picture_shown && fail "a picture window before any double-click"

double_click_cell
wait_until 120 picture_shown || fail "a double-click on a count cell opened no picture window"
if [ "$wm" = 1 ]; then
  wait_until 120 window_framed "$pic" || fail "the window manager never framed the picture window"
fi
wait_for_new_picture 120 "$pic" "" || fail "the picture never settled"
read -r mx my mw mh < <(inside "$main")
read -r ml mr mt mb < <(frame "$main")
read -r px py pw ph < <(inside "$pic")
read -r pl pr pt pb < <(frame "$pic")
echo "$name: main window inside $mx,$my ${mw}x${mh}, frame $ml $mr $mt $mb;" \
     "picture inside $px,$py ${pw}x${ph}, frame $pl $pr $pt $pb"
{ [ "$pw" = 900 ] && [ "$ph" = 600 ]; } || fail "the picture window is ${pw}x${ph}, not 900x600"
# Outer bounds: the picture's left edge at the main window's right, tops level.
{ [ $((px - pl)) = $((mx + mw + mr)) ] && [ $((py - pt)) = $((my - mt)) ]; } ||
  fail "the picture at $px,$py (frame $pl $pr $pt $pb) is not beside the main window at $mx,$my ${mw}x${mh} (frame $ml $mr $mt $mb)"
wait_until 120 lit "$pic" || fail "no entity in the highlight colour"
shot="$out/q418_picture_${name}_opened.png"
import -window root "$shot"
# Both windows with their frames, for the read-me.
right=$((px + pw + pr))
bottom=$((py + ph + pb))
[ $((my + mh + mb)) -le "$bottom" ] || bottom=$((my + mh + mb))
convert "$shot" -crop "${right}x$((bottom - my + mt))+0+$((my - mt))" +repage \
  "$out/q418_picture_${name}_both.png"

xdotool windowfocus --sync "$pic" 2>/dev/null || xdotool windowfocus "$pic"
before=$(window_picture "$pic")
xdotool key n
wait_for_new_picture 120 "$pic" "$before" || fail "N did not step to a highlighted entity"
import -window root "$out/q418_picture_${name}_stepped.png"
xdotool key Escape
wait_until 120 picture_gone || fail "Escape did not close the picture window"
kill -0 "$pid" 2>/dev/null || fail "Escape in the picture window ended the program"

xdotool windowfocus --sync "$main" 2>/dev/null || xdotool windowfocus "$main"
double_click_cell
wait_until 120 picture_shown || fail "a second double-click opened no picture window"
xdotool windowfocus --sync "$main" 2>/dev/null || xdotool windowfocus "$main"
xdotool key Return
wait_until 120 ended || fail "q418 did not end on Enter with its picture open"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "q418 ended with status $status"
[ -z "$wm_pid" ] || kill "$wm_pid" 2>/dev/null
exit 0
SESSION

check_files() {
  local actual extra
  actual=$(od -An -tx1 "$work/q418.dat" 2>/dev/null || true)
  if [ "$actual" != "$expected" ]; then
    echo "$1: placement file: got [$actual], want [$expected]" >&2
    exit 1
  fi
  # Nothing else was written beside the program.
  extra=$(cd "$work" && ls | grep -v -x -e q418 -e JWC_TEMP.TXT -e q418.dat -e q418.log \
            -e VirtualDisplay.sh -e session.sh || true)
  if [ -n "$extra" ]; then
    echo "$1: files left beside the program: $extra" >&2
    exit 1
  fi
}

# SG1's page; the lines of layer 0－0.
on_virtual_display bash "$work/session.sh" "$work" "$outdir" plain 0 2 82 90
check_files "without a window manager"
shots="$outdir/q418_picture_plain_opened.png, $outdir/q418_picture_plain_stepped.png"
if command -v openbox >/dev/null 2>&1; then
  # SG2's page; the circles and arcs of layer group 1.
  on_virtual_display bash "$work/session.sh" "$work" "$outdir" wm 1 3 134 114
  check_files "under a window manager"
  shots="$shots, $outdir/q418_picture_wm_both.png"
fi
echo "the picture window opened beside the main window, stepped, closed, and closed with it;" \
     "screenshots: $shots"
