#!/usr/bin/env bash
# What a person sees of the highlight on a drawing full of texts, in the
# real q418 on a virtual X display:
# - the highlight is visible: on the texts mix (one entity in ten a text
#   that shows at the fitted view), a double-click on the count cell of the
#   lines of layer 0－0 shows at least as many pixels in the highlight
#   colour #FF0066 as the same cell of the same file whose texts are blanks
#   (spaces in place of every character, so that the drawing's extent and
#   view are the same): dimmed texts never cover highlighted entities;
# - a drag at the fitted view keeps up: the pointer pressed on the picture
#   and moved by 20 steps of 7 pixels, the picture ends showing the drawing
#   moved by the whole 140 pixels (what it showed before, moved; a picture
#   left behind at an earlier step differs from it in thousands of pixels).
#   Only the end is asserted, within a generous deadline, never a time.
# Screenshots are left in OUTDIR for a person to look at.
#
# Usage: q418_highlight_xvfb_test.sh Q418 GEN_EXCHANGE OUTDIR
# Exit status 77 (skipped) when xvfb-run, xdotool or ImageMagick is missing.
set -euo pipefail

q418=$1
gen=$2
outdir=$3

source "$(dirname "${BASH_SOURCE[0]}")/../VirtualDisplay.sh"
need_tools xvfb-run xdotool xauth xwininfo import convert compare perl

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$outdir"
rm -f "$outdir"/q418_highlight_*.png
for run in texts blank; do
  mkdir -p "$work/$run"
  cp "$q418" "$work/$run/q418"
  # The main window at the left edge, the picture window beside it.
  printf '\xef\xbb\xbf0\r\n50\r\n370\r\n330\r\n' > "$work/$run/q418.dat"
done
cp "$(dirname "${BASH_SOURCE[0]}")/../VirtualDisplay.sh" "$work/VirtualDisplay.sh"
"$gen" --texts 20000 "$work/texts/JWC_TEMP.TXT" 1 >/dev/null
# Every byte of a text's content a space: a character of two bytes becomes
# two half-width spaces, as long as it was.
perl -pe 's/^(ch [^"]*")([^\r]*)/$1 . (" " x length($2))/e' \
  "$work/texts/JWC_TEMP.TXT" > "$work/blank/JWC_TEMP.TXT"
grep -q '^ch [^"]*"  ' "$work/blank/JWC_TEMP.TXT" || { echo "no text was blanked" >&2; exit 1; }

# session.sh WORK DIR OUTDIR NAME DRAG: counts the highlight after the
# double-click into DIR/lit; with DRAG 1, drags the picture afterwards.
cat > "$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -u
work=$1
dir=$2
out=$3
name=$4
drag=$5
source "$work/VirtualDisplay.sh"
cd "$dir"
./q418 > "$dir/q418.log" 2>&1 &
pid=$!
fail() {
  echo "$name: $1" >&2
  cat "$dir/q418.log" >&2
  import -window root "$out/q418_highlight_${name}_failed.png" 2>/dev/null || true
  kill "$pid" 2>/dev/null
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
ended() { ! kill -0 "$pid" 2>/dev/null; }
# The picture area of the picture window: below its bar (30 pixels), left
# of its info panel (250 pixels).
area() {
  local w h
  read -r w h < <(xwininfo -id "$pic" | awk -F: '/^ *Width/ { w = $2 + 0 } /^ *Height/ { h = $2 + 0 }
    END { print w, h }')
  echo "$((w - 250))x$((h - 30))+0+30"
}
shot() { import -window "$pic" png:- 2>/dev/null | convert - -crop "$(area)" +repage "$1"; }
# Pixels of image $1 in the highlight colour.
lit_pixels() {
  convert "$1" -fill black +opaque '#FF0066' -fill white -opaque '#FF0066' -colorspace gray \
    -format '%[fx:round(mean*w*h)]' info:
}

wait_until 120 find_main || fail "no main window appeared"
wait_until 300 status_line_shown "$main" || fail "the main window never counted"
xdotool windowfocus --sync "$main" 2>/dev/null || xdotool windowfocus "$main"
before=$(window_picture "$main")
xdotool key alt+2
wait_for_new_picture 120 "$main" "$before" || fail "Alt+2 did not show the grid"
# The lines of layer 0－0.
xdotool mousemove --window "$main" 82 90 click --repeat 2 --delay 80 1
wait_until 120 picture_shown || fail "a double-click on a count cell opened no picture window"
wait_for_new_picture 120 "$pic" "" || fail "the picture never settled"
shot "$out/q418_highlight_${name}.png"
lit_pixels "$out/q418_highlight_${name}.png" > "$dir/lit"

if [ "$drag" = 1 ]; then
  shot "$dir/before.png"
  read -r aw ah < <(convert "$dir/before.png" -format '%w %h' info:)
  x=$((aw / 2 - 70))
  y=$((ah / 2 + 30))
  xdotool mousemove --window "$pic" "$x" "$y" mousedown 1
  for _ in $(seq 20); do
    x=$((x + 7))
    xdotool mousemove --window "$pic" "$x" "$y"
  done
  xdotool mouseup 1
  # What was at column c before is at c + 140 after.
  convert "$dir/before.png" -crop "$((aw - 140))x${ah}+0+0" +repage "$dir/kept.png"
  moved() {
    shot "$dir/after.png" || return 1
    convert "$dir/after.png" -crop "$((aw - 140))x${ah}+140+0" +repage "$dir/came.png" || return 1
    local differ
    differ=$(compare -metric AE "$dir/kept.png" "$dir/came.png" null: 2>&1 || true)
    differ=${differ%% *}
    echo "$differ" > "$dir/differ"
    awk -v d="$differ" -v n="$(((aw - 140) * ah))" 'BEGIN { exit !(d + 0 <= n / 100) }'
  }
  wait_until 120 moved ||
    fail "after the drag the picture is not the drawing moved by 140 pixels ($(cat "$dir/differ") pixels differ)"
  cp "$dir/after.png" "$out/q418_highlight_${name}_dragged.png"
fi

xdotool windowfocus --sync "$main" 2>/dev/null || xdotool windowfocus "$main"
xdotool key Return
wait_until 120 ended || fail "q418 did not end on Enter"
exit 0
SESSION

on_virtual_display bash "$work/session.sh" "$work" "$work/texts" "$outdir" texts 1
on_virtual_display bash "$work/session.sh" "$work" "$work/blank" "$outdir" blank 0
with=$(cat "$work/texts/lit")
without=$(cat "$work/blank/lit")
echo "highlight pixels: $with with the texts, $without with blank texts;" \
     "screenshots: $outdir/q418_highlight_texts.png, $outdir/q418_highlight_blank.png," \
     "$outdir/q418_highlight_texts_dragged.png"
[ "$without" -gt 0 ] || { echo "no highlight at all without the texts" >&2; exit 1; }
[ "$with" -ge "$without" ] ||
  { echo "dimmed texts cover the highlight: $with pixels against $without" >&2; exit 1; }
