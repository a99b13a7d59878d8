#!/usr/bin/env bash
# q418.exe under Wine on a virtual X display, as a person uses it:
#
# 1. The real q418.exe, copied into a folder with a Japanese name beside a
#    "JWC_TEMP.TXT": the window shows with its title, counts, stays open on Escape and
#    closes on Enter; its placement file holds EF BB BF "50" CR LF "50" CR
#    LF "550" CR LF "320" CR LF, and keeps them exactly through more runs
#    closed untouched by Enter, Alt+F4 and the close button. Started again,
#    it opens where the file says and Alt+F4 keeps that placement. Screenshots of the labels page and of a grid page are left in
#    OUTDIR for a person to look at (every Japanese text must be readable).
# 2. A test build of the same window (q418_dump.exe) in that folder: what
#    its labels and grids show after the pass equals `gaibu count` on the
#    same file, and the status line ends with the final text. A range of
#    cells selected with the keys and copied with Ctrl+C is on the clipboard
#    as tab-separated text.
# 3. The test build on a large file, with Escape held down before the pass
#    starts: the walk stops at once, so the labels show the store's numbers
#    and every total reads "0".
# 4. The test build as a person resizes it, Wine drawing the window's frame:
#    opened at the defaults and closed untouched, three times, it keeps
#    them exactly; with its labels' page scrolled to the end by the wheel,
#    enlarged by dragging its corner while a grid's page shows, its status
#    line and, back on it, its labels' page show the same pixels as those of
#    a window opened at the larger size; made smaller again, the labels'
#    page shows from its top and scrolls to its end as at first. Its grid
#    lines stand out from the cells, the space right of the last column and
#    below the last row shown is the cells' white (every column fits: no
#    horizontal scroll bar is left), and no cell shows selected before the
#    grid is touched; a row or column
#    selected by its header, or everything by Ctrl+A, is copied with Ctrl+C
#    or the context menu, with or without headers; dragged smaller than
#    usable, it stops at the minimum size, which the placement file keeps.
#    Screenshots of each step are left in OUTDIR.
# 5. The picture window of the test build on the picture's fixture FIXTURE:
#    a double-click on a cell opens it beside the main window, showing the
#    reference picture REFERENCE (within a tolerance for the fonts and
#    Wine's drawing of them) with the cell's entities in the highlight
#    colour; its keys, a button's access key, a click, the wheel and a drag;
#    it follows the grid's selection, totals included; Ctrl+C puts on the
#    clipboard, and Ctrl+S saves as PNG, the very pixels it shows; Escape
#    closes it, and the grid's context menu, a double-click on a label and
#    a label's context menu open it again; closing the main window closes
#    both, and nothing was written but the file saved.
#    `JWW_UPDATE_REFERENCE=1` writes REFERENCE anew from the window (look at
#    it before checking it in).
#
# Usage: q418_wine_test.sh Q418_EXE DUMP_EXE GAIBU SAMPLE OUTDIR FIXTURE REFERENCE
#   GAIBU: the gaibu tool to compare with (a Linux build, or gaibu.exe,
#   which then runs under Wine).
# Exit status 77 (skipped) when wine, xvfb-run or xdotool is missing.
set -euo pipefail

q418=$(realpath "$1")
dump=$(realpath "$2")
gaibu=$(realpath "$3")
sample=$(realpath "$4")
outdir=$5
fixture=$(realpath "$6")
reference=$(realpath -m "$7")

source "$(dirname "${BASH_SOURCE[0]}")/../VirtualDisplay.sh"
need_tools wine xvfb-run xdotool xauth import

work=$(mktemp -d)
cleanup() {
  WINEPREFIX="$work/prefix" wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$outdir"

cat > "$work/session.sh" <<'EOF'
#!/usr/bin/env bash
set -uo pipefail
work=$1 q418=$2 dump=$3 gaibu=$4 sample=$5 outdir=$6 fixture=$7 reference=$8
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$work/VirtualDisplay.sh"

# One prefix for every run here; the first start makes it.
wineboot -i >/dev/null 2>&1 || fail "wineboot"
# Japanese glyphs: Tahoma links to a Japanese face, as on a Japanese
# Windows, and the face it names is the CJK font installed here.
wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v Tahoma \
  /t REG_MULTI_SZ /d 'NotoSansCJK-Regular.ttc,Noto Sans CJK JP' /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'MS UI Gothic' /t REG_SZ \
  /d 'Noto Sans CJK JP' /f >/dev/null 2>&1
wineserver -w

# Runs the tool on a file named relative to the current folder (a Windows
# program under Wine takes no Unix path).
run_gaibu() {
  case "$gaibu" in
    *.exe) wine "$gaibu" "$@" ;;
    *) "$gaibu" "$@" ;;
  esac
}

# Every wait below is for a condition, with a deadline far beyond what a
# slow or loaded machine needs; none guesses how long a step takes.
LIMIT=300

# Waits for the window of process $1 titled q418; prints its id.
find_window() {
  local pid=$1 end=$((SECONDS + LIMIT)) wid=""
  while [ "$SECONDS" -lt "$end" ]; do
    wid=$(xdotool search --onlyvisible --name 'q418' 2>/dev/null | head -1 || true)
    [ -n "$wid" ] && { echo "$wid"; return 0; }
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Whether window $1 carries the project's icon (title bar, taskbar): the
# 32-pixel image that Wine hands the X server (_NET_WM_ICON, one ARGB number
# a pixel after the width and the height) is, pixel for pixel, the 32-pixel
# image of the icon file $2.
icon_is_ours() {
  local index
  index=$(identify -format '%p %w\n' "$2" | awk '$2 == 32 { print $1; exit }')
  [ -n "$index" ] || return 1
  cmp -s <(convert "$2[$index]" -depth 8 txt:- | awk -F'[(,)]' 'NR > 1 {
             a = $6 + 0; printf "%.0f\n", a == 0 ? 0 : ((a * 256 + $3) * 256 + $4) * 256 + $5 }') \
         <(xprop -id "$1" -notype -f _NET_WM_ICON 32c '=$0+\n' _NET_WM_ICON 2>/dev/null |
             sed 's/^_NET_WM_ICON=//' | tr ',' '\n' | awk '
               { v[++n] = $1 + 0 }
               END { for (i = 1; i + 1 <= n; i += 2 + v[i] * v[i + 1])
                       if (v[i] == 32 && v[i + 1] == 32) {
                         for (k = i + 2; k < i + 2 + 1024; ++k) printf "%.0f\n", v[k] < 16777216 ? 0 : v[k]
                         exit } }')
}

# Whether process $1 has ended.
ended() { ! kill -0 "$1" 2>/dev/null; }

# Whether window $1 has the keyboard focus.
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# Gives window $1 the keyboard focus and waits until it has it.
focus() {
  xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus "$1" >/dev/null 2>&1 || true
  wait_until "$LIMIT" focused "$1" || fail "window $1 never took the focus"
}

# Presses Enter in window $2 and waits for process $1 to end.
close_with_enter() {
  local pid=$1 wid=$2
  focus "$wid"
  xdotool key --window "$wid" Return 2>/dev/null || xdotool key Return
  if ! wait_until "$LIMIT" ended "$pid"; then
    kill "$pid"
    fail "the window did not close on Enter"
  fi
  wait "$pid" || fail "q418 ended with status $?"
}

# ---- 1. the real program, in a folder with a Japanese name -----------------
folder="$work/図面 フォルダ"
mkdir -p "$folder"
cp "$q418" "$folder/q418.exe"
cp "$sample" "$folder/JWC_TEMP.TXT"
(cd "$folder" && exec wine ./q418.exe >"$work/q418.log" 2>&1) &
pid=$!
wid=$(find_window "$pid") || { cat "$work/q418.log" >&2; fail "no q418 window appeared"; }
title=$(xdotool getwindowname "$wid")
[ "$title" = "q418－要素数表示" ] || fail "title: [$title]"
wait_until "$LIMIT" icon_is_ours "$wid" "$work/q418.ico" ||
  fail "the window's icon is not the project's: $(xprop -id "$wid" _NET_WM_ICON | head -c 200)"
# The pass starts half a second after the window shows; its end text in the
# status line tells that it is over.
wait_until "$LIMIT" status_line_shown "$wid" || fail "the status line never showed a text"
import -window root "$outdir/q418_wine.png" 2>/dev/null || true
focus "$wid"
# Each page switch shows as a new picture of the window.
picture() { window_picture "$wid"; }
changed_from() { wait_for_new_picture "$LIMIT" "$wid" "$1"; }
before=$(picture)
xdotool key --window "$wid" alt+2 2>/dev/null || true
changed_from "$before" || fail "Alt+2 showed no other page"
import -window root "$outdir/q418_wine_page2.png" 2>/dev/null || true
before=$(picture)
xdotool key --window "$wid" alt+6 2>/dev/null || true
changed_from "$before" || fail "Alt+6 showed no other page"
import -window root "$outdir/q418_wine_page6.png" 2>/dev/null || true
# Escape does nothing once the pass is over: the page switch after it is
# still shown by a window that is still there (keys are taken in order).
before=$(picture)
xdotool key --window "$wid" Escape alt+2 2>/dev/null || true
changed_from "$before" || fail "Escape closed the window, or Alt+2 after it did nothing"
kill -0 "$pid" 2>/dev/null || fail "Escape closed the window"
close_with_enter "$pid" "$wid"
want=$(printf '\xef\xbb\xbf50\r\n50\r\n550\r\n320\r\n' | od -An -tx1)
got=$(od -An -tx1 "$folder/q418.dat" 2>/dev/null || true)
[ "$got" = "$want" ] || fail "placement file: got [$got], want [$want]"
echo "ok: q418.exe in '$folder' counted, kept open on Escape, closed on Enter, wrote its placement file"

# Opened and closed untouched, again and again (by Enter, Alt+F4 and the
# close button in turn), it keeps the placement's numbers exactly.
for how in Return alt+F4 click; do
  (cd "$folder" && exec wine ./q418.exe >"$work/q418.log" 2>&1) &
  pid=$!
  wid=$(find_window "$pid") || fail "no q418 window appeared to be closed by $how"
  wait_until "$LIMIT" status_line_shown "$wid" || fail "the status line never showed a text"
  case $how in
    click)
      # The close button's middle: 20 pixels above the window's bottom
      # edge less its frame, 46 from its left.
      eval "$(xdotool getwindowgeometry --shell "$wid")"
      xdotool mousemove $((X + 46)) $((Y + HEIGHT - 24)) click 1 ;;
    *) focus "$wid"; xdotool key --window "$wid" "$how" 2>/dev/null || xdotool key "$how" ;;
  esac
  wait_until "$LIMIT" ended "$pid" || { kill "$pid"; fail "the window did not close by $how"; }
  wait "$pid" || fail "q418 ended with status $? after $how"
  got=$(od -An -tx1 "$folder/q418.dat" 2>/dev/null || true)
  [ "$got" = "$want" ] || fail "placement file after an untouched run closed by $how: got [$got], want [$want]"
done
echo "ok: opened and closed untouched three times more, the placement file kept its numbers"

# A placement kept before (without a byte-order mark, LF only) is applied,
# and closing with Alt+F4 keeps it again, in the file's own form.
printf '300\n200\n700\n500\n' > "$folder/q418.dat"
(cd "$folder" && exec wine ./q418.exe >"$work/q418.log" 2>&1) &
pid=$!
wid=$(find_window "$pid") || fail "no q418 window appeared the second time"
focus "$wid"
xdotool key --window "$wid" alt+F4 2>/dev/null || xdotool key alt+F4
wait_until "$LIMIT" ended "$pid" || { kill "$pid"; fail "the window did not close on Alt+F4"; }
wait "$pid" || fail "q418 ended with status $? after Alt+F4"
want=$(printf '\xef\xbb\xbf300\r\n200\r\n700\r\n500\r\n' | od -An -tx1)
got=$(od -An -tx1 "$folder/q418.dat" 2>/dev/null || true)
[ "$got" = "$want" ] || fail "placement file after Alt+F4: got [$got], want [$want]"
echo "ok: a kept placement is applied, and Alt+F4 keeps it"

# ---- 2. what the window shows equals gaibu count --------------------------------
cp "$dump" "$folder/q418_dump.exe"
rm -f "$folder/q418_dump.dat"
(cd "$folder" && exec wine ./q418_dump.exe report) &
pid=$!
wid=$(find_window "$pid") || fail "no window of the test build appeared"
wait_until "$LIMIT" test -s "$folder/report.status" || fail "the test build reported nothing"
# Page 2, Tab on to its grid, the last row's last cell, a range of two rows
# and three columns to the left and up, Ctrl+C.
# The keys are taken in the order they are sent, Enter last.
focus "$wid"
xdotool key --window "$wid" --delay 100 alt+2 Tab Tab ctrl+End shift+Left shift+Left shift+Up ctrl+c 2>/dev/null
close_with_enter "$pid" "$wid"
# SG1 rows 288 (a separator) and 289 (the totals), columns 11 .. 13 (CSV
# fields 14 .. 16: name, row and the header column come first).
total=$(grep '^SG1,289,' "$folder/report.csv" | tr -d '\r' | cut -d, -f14-16 | tr ',' '\t')
printf '\t\t\r\n%s' "$total" > "$work/want.clip"
cmp -s "$work/want.clip" "$folder/report.clip" ||
  fail "Ctrl+C copied [$(od -c "$folder/report.clip" | head -3)], want [$(od -c "$work/want.clip" | head -3)]"
(cd "$folder" && run_gaibu count --format csv --no-bom JWC_TEMP.TXT) | tr -d '\r' > "$work/want.csv"
tr -d '\r' < "$folder/report.csv" > "$work/got.csv"
diff -u "$work/want.csv" "$work/got.csv" >&2 || fail "the grids differ from gaibu count"
(cd "$folder" && run_gaibu count --format text JWC_TEMP.TXT) | tr -d '\r' | head -14 > "$work/want.labels"
tr -d '\r' < "$folder/report.labels" > "$work/got.labels"
diff -u "$work/want.labels" "$work/got.labels" >&2 || fail "the labels differ from gaibu count"
grep -qx '要素数をカウントしました' "$folder/report.status" || fail "status line: $(cat "$folder/report.status")"
grep -qx 'page 0' "$folder/report.status" || fail "the pass did not show the labels page"
[ "$(wc -l < "$work/got.csv")" -gt 50 ] || fail "too few rows counted"
echo "ok: the window shows what gaibu count counts ($(wc -l < "$work/got.csv") rows); Ctrl+C copied a range"

# ---- 3. Escape held down stops the walk ---------------------------------------
big="$work/big"
mkdir -p "$big"
cp "$dump" "$big/q418_dump.exe"
{
  printf 'lg0\r\nly0\r\nlc1\r\n'
  yes '0 0 100 0' | head -n 300000 | sed 's/$/\r/'
} > "$big/JWC_TEMP.TXT"
# The key goes down in a window of the same Wine desktop before the test
# build starts, and stays down until its pass is over: Windows reports the
# key's state to every program, whichever window has the focus.
wine notepad >/dev/null 2>&1 &
npid=$!
nwid=""
notepad_shown() {
  # Its title follows the system's language ("メモ帳" on a Japanese one).
  nwid=$(xdotool search --onlyvisible --name 'Notepad|メモ帳' 2>/dev/null | head -1 || true)
  [ -n "$nwid" ]
}
wait_until "$LIMIT" notepad_shown || fail "no helper window for the key"
focus "$nwid"
xdotool keydown Escape
(cd "$big" && exec wine ./q418_dump.exe report) &
pid=$!
reported_or_ended() { [ -s "$big/report.status" ] || ! kill -0 "$pid" 2>/dev/null; }
wait_until "$LIMIT" reported_or_ended
xdotool keyup Escape
[ -s "$big/report.status" ] || fail "the test build reported nothing on the large file"
wid=$(find_window "$pid") || fail "the test build's window is gone"
close_with_enter "$pid" "$wid"
kill "$npid" 2>/dev/null || true
grep -qx 'EntN 300000' "$big/report.labels" || fail "large file: $(head -1 "$big/report.labels")"
grep -qx '線データ数：300000' "$big/report.labels" || fail "large file: Label1 $(sed -n 2p "$big/report.labels")"
grep -qx '要素数をカウントしました' "$big/report.status" || fail "large file: status $(cat "$big/report.status")"
# Nothing counted: SG1's grand total, SG5's total and the "？" rows read 0.
grep -q '^SG1,289,合計,0,0,0,0,0,0,0,0,0,0,0,0,0' "$big/report.csv" || fail "SG1 total: $(grep '^SG1,289' "$big/report.csv")"
grep -q '^SG5,30003,合計,0,0,0,0,0,0,0,0,0,0,0,0,0' "$big/report.csv" || fail "SG5 total: $(grep '^SG5,30003' "$big/report.csv")"
[ "$(grep -c '^SG1,' "$big/report.csv")" -eq 18 ] || fail "SG1 has counts besides its totals"
echo "ok: Escape held down stopped the walk over 300000 entities"

# ---- 4. resized, the grid, the context menu, the minimum size -----------------
# Every step below waits for what it needs to see (a report, the window's
# size, the screen's pixels, the clipboard), as the steps above do.

# The outer size of the visible q418 window, as "WIDTHxHEIGHT".
window_size() {
  local w
  w=$(xdotool search --onlyvisible --name 'q418' 2>/dev/null | head -1)
  [ -n "$w" ] && xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/^ *Geometry: //p'
}
size_is() { [ "$(window_size)" = "$1" ]; }
# A screenshot of the whole screen to $1.
shoot() { import -window root "$1" 2>/dev/null; }
# The colour of pixel ($2, $3) of image $1 as "R G B", 0 .. 255.
pixel() {
  local hex
  hex=$(convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p')
  printf '%d %d %d\n' "0x${hex:0:2}" "0x${hex:2:2}" "0x${hex:4:2}"
}
# Rec. 709 luminance of a pixel given as "R G B".
luma() { awk -v r="$1" -v g="$2" -v b="$3" 'BEGIN { printf "%d", 0.2126 * r + 0.7152 * g + 0.0722 * b }'; }
# The part $2 x $3 at ($4, $5) of screenshot $1, to $6.
crop() { convert "$1" -crop "$2x$3+$4+$5" +repage "$6"; }
same_image() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = "0" ]; }
# Starts the test build in folder $1 with the placement $2 (four numbers)
# and waits for its report; sets pid.
start_dump() {
  rm -f "$1"/report.*
  printf '%s\r\n' $2 > "$1/q418_dump.dat"
  (cd "$1" && exec wine ./q418_dump.exe report) &
  pid=$!
  wait_until "$LIMIT" test -s "$1/report.status" || fail "the test build in $1 reported nothing"
}
# What copying SG1's rows $1 .. $3, columns $2 .. $4 gives (led by the
# headers when $5 is 1), from the cells the test build reported.
expect_copy() {
  tr -d '\r' < "$resized/report.csv" | awk -F, -v top="$1" -v left="$2" -v bottom="$3" \
    -v right="$4" -v hdr="$5" '
    $1 == "SG1" { for (c = 0; c < 14; c++) cell[$2, c] = $(c + 3) }
    END {
      n = 0; if (hdr) rows[n++] = 0; for (r = top; r <= bottom; r++) rows[n++] = r
      m = 0; if (hdr) cols[m++] = 0; for (c = left; c <= right; c++) cols[m++] = c
      for (i = 0; i < n; i++) {
        if (i) printf "\r\n"
        for (j = 0; j < m; j++) { if (j) printf "\t"; printf "%s", cell[rows[i], cols[j]] }
      }
    }'
}
clipboard_is() { cmp -s "$1" "$resized/report.clipboard"; }
# Clicks the close button at ($2, $3) and waits for process $1 to end. A
# window Wine frames itself is closed by the mouse here, not by Enter: its
# key goes up after the window is gone, Wine still holds it down, and the
# next window of the same Wine session would take it for a key held down.
close_with_click() {
  xdotool mousemove "$2" "$3" click 1
  wait_until "$LIMIT" ended "$1" || { kill "$1"; fail "a click on the close button did not close the window"; }
  wait "$1" || fail "the test build ended with status $?"
}

# No window manager runs here: Wine draws the frames itself, and a drag on
# a frame sizes the window as on Windows, within the window's own limits.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
wineserver -w

# Under Wine's own frames, too, a window opened at the defaults and closed
# untouched keeps them exactly, run after run.
untouched="$work/閉じるだけ"
mkdir -p "$untouched"
cp "$dump" "$untouched/q418_dump.exe"
cp "$sample" "$untouched/JWC_TEMP.TXT"
want=$(printf '\xef\xbb\xbf50\r\n50\r\n550\r\n320\r\n' | od -An -tx1)
rm -f "$untouched/q418_dump.dat"
for run in 1 2 3; do
  rm -f "$untouched"/report.*
  (cd "$untouched" && exec wine ./q418_dump.exe report) &
  pid=$!
  wait_until "$LIMIT" test -s "$untouched/report.status" || fail "the test build reported nothing (run $run)"
  read -r _ bx by bw bh < <(grep '^Button1 ' "$untouched/report.geometry")
  xdotool mousemove $((bx + bw / 2)) $((by + bh / 2)) click 1
  wait_until "$LIMIT" ended "$pid" || { kill "$pid"; fail "a click on the close button did not close the window"; }
  wait "$pid" || fail "the test build ended with status $?"
  got=$(od -An -tx1 "$untouched/q418_dump.dat" 2>/dev/null || true)
  [ "$got" = "$want" ] || fail "placement file after untouched run $run under Wine's frames: got [$got], want [$want]"
done
echo "ok: under Wine's own frames, three untouched runs kept the default placement exactly"

# The status line of a window opened at 900 x 500: the reference. Its close
# button's middle is 20 pixels above the inside's bottom edge, which the
# frame keeps 4 to 8 pixels above the window's.
ref="$work/大きい窓"
resized="$work/広げる窓"
mkdir -p "$ref" "$resized"
for d in "$ref" "$resized"; do
  cp "$dump" "$d/q418_dump.exe"
  cp "$sample" "$d/JWC_TEMP.TXT"
done
start_dump "$ref" "100 100 900 500"
read -r _ lx ly lw lh < <(grep '^LabelM ' "$ref/report.geometry")
# The status line's pixels in the screen now, to $1; fails while it shows
# no text.
status_shown() {
  shoot "$work/shot.png" && crop "$work/shot.png" "$lw" "$lh" "$lx" "$ly" "$1" &&
    [ "$(identify -format '%k' "$1")" -gt 1 ]
}
steady_status() {
  status_shown "$work/a.png" && status_shown "$work/b.png" && same_image "$work/a.png" "$work/b.png"
}
wait_until "$LIMIT" steady_status || fail "the reference window's status line did not settle"
cp "$work/b.png" "$outdir/q418_wine_status_ref.png"
cp "$work/shot.png" "$outdir/q418_wine_large.png"
close_with_click "$pid" 150 574

# The same window opened at 400 x 300 and enlarged by its bottom-right
# corner to 900 x 500: its status line must show the same pixels.
start_dump "$resized" "100 100 400 300"
# The labels' page at 400 x 300 (the page's inside, from above the first
# label to the status line), as it shows first and scrolled to its end by
# the wheel.
read -r _ l1x l1y _ _ < <(grep '^Label1 ' "$resized/report.geometry")
page_shot() { # $1 geometry file, $2 image
  local x y w
  read -r _ x y w _ < <(grep '^LabelM ' "$1")
  read -r _ _ top _ _ < <(grep '^Label1 ' "$1")
  shoot "$work/shot.png" && crop "$work/shot.png" "$w" $((y - top + 8 - 6)) "$x" $((top - 8)) "$2"
}
steady_page() {
  page_shot "$1" "$work/p1.png" && page_shot "$1" "$work/p2.png" && same_image "$work/p1.png" "$work/p2.png"
}
page_is() { steady_page "$1" && same_image "$work/p2.png" "$2"; }
page_changed() { steady_page "$1" && ! same_image "$work/p2.png" "$2"; }
wait_until "$LIMIT" steady_page "$resized/report.geometry" || fail "the labels' page never settled"
cp "$work/p2.png" "$work/labels_top.png"
xdotool mousemove $((l1x + 20)) $((l1y + 40)) click --repeat 12 --delay 30 5
wait_until "$LIMIT" page_changed "$resized/report.geometry" "$work/labels_top.png" ||
  fail "the wheel did not scroll the labels' page"
cp "$work/p2.png" "$work/labels_end.png"
cp "$work/p2.png" "$outdir/q418_wine_labels_end.png"
# Scrolled so, the grid's page shown while the window is enlarged: back on
# the labels' page, it must show as a window opened at the larger size does
# (every label from the top, no scroll bar).
wid=$(xdotool search --onlyvisible --name 'q418' | head -1)
before=$(window_picture "$wid")
xdotool key alt+2
wait_for_new_picture "$LIMIT" "$wid" "$before" || fail "Alt+2 showed no other page"
xdotool mousemove 497 397 mousedown 1 mousemove 700 500 mousemove 997 597 mouseup 1
wait_until "$LIMIT" size_is 900x500 || fail "the window did not grow to 900x500 but to $(window_size)"
status_matches() {
  status_shown "$work/now.png" && same_image "$work/now.png" "$outdir/q418_wine_status_ref.png"
}
matched=0
wait_until "$LIMIT" status_matches && matched=1
cp "$work/now.png" "$outdir/q418_wine_status_resized.png"
cp "$work/shot.png" "$outdir/q418_wine_resized.png"
[ "$matched" = 1 ] ||
  fail "the status line after enlarging differs from a fresh one's (q418_wine_status_resized.png)"
echo "ok: enlarged by its corner, the window shows its status line as a fresh one does"

xdotool key alt+1
cp "$outdir/q418_wine_large.png" "$work/large.png"
ref_page() { read -r _ x y w _ < <(grep '^LabelM ' "$ref/report.geometry")
  read -r _ _ top _ _ < <(grep '^Label1 ' "$ref/report.geometry")
  crop "$work/large.png" "$w" $((y - top + 8 - 6)) "$x" $((top - 8)) "$work/labels_large.png"; }
ref_page
matched=0
wait_until "$LIMIT" page_is "$ref/report.geometry" "$work/labels_large.png" && matched=1
cp "$work/p2.png" "$outdir/q418_wine_labels_enlarged.png"
[ "$matched" = 1 ] ||
  fail "scrolled, then enlarged on another page, the labels' page differs from a fresh one's (q418_wine_labels_enlarged.png)"
echo "ok: the labels' page scrolled, then enlarged while another page showed, shows every label as a fresh one does"

# Page 2: the grid SG1, untouched.
read -r _ gx gy gw gh < <(grep '^SG1 ' "$resized/report.geometry")
rh=$(sed -n 's/^row //p' "$resized/report.geometry")
read -r -a cw < <(sed -n 's/^cols //p' "$resized/report.geometry")
gw=$((gw + 500))  # the grid grew with the window
gh=$((gh + 200))  # and its inside at least as much: more once its scroll bar goes
last=$gx          # the right edge of the last column
for w in "${cw[@]}"; do last=$((last + w)); done
[ $((last + 20)) -lt $((gx + gw - 20)) ] || fail "the grid is too narrow to show space after its columns"
xdotool key alt+2
grid_shown() {
  shoot "$work/grid.png" && [ "$(pixel "$work/grid.png" $((gx + 3)) $((gy + 3)))" != "192 220 192" ]
}
x1=$((gx + cw[0])) x2=$((gx + cw[0] + cw[1]))  # the left edges of columns 1 and 2
# A grid line against the cell beside it must differ in luminance at least
# as much as the Qt window's lines do: (160, 183, 160) on white, 78 apart.
# Right of the last column is the cells' white; the first cell is white too,
# not selected.
grid_checks() {
  local shot="$work/grid.png" line cell white right first
  line=$(luma $(pixel "$shot" $((x2 - 1)) $((gy + 3 * rh + rh / 2))))  # between columns 1 and 2
  cell=$(luma $(pixel "$shot" $((x2 + 1)) $((gy + 3 * rh + rh / 2))))
  [ $((cell - line)) -ge 78 ] || { why="vertical line $line on $cell"; return 1; }
  line=$(luma $(pixel "$shot" $((x1 + cw[1] / 2)) $((gy + 2 * rh - 1))))  # below row 1
  cell=$(luma $(pixel "$shot" $((x1 + cw[1] / 2)) $((gy + 2 * rh))))
  [ $((cell - line)) -ge 78 ] || { why="horizontal line $line on $cell"; return 1; }
  line=$(luma $(pixel "$shot" $((x1 + cw[1] / 2)) $((gy + rh - 1))))  # below the header row
  cell=$(luma $(pixel "$shot" $((x1 + 3)) $((gy + 3))))
  [ $((cell - line)) -ge 78 ] || { why="header line $line on $cell"; return 1; }
  white=$(pixel "$shot" $((x2 + 1)) $((gy + 3 * rh + rh / 2)))
  right=$(pixel "$shot" $((last + 10)) $((gy + 4 * rh)))
  [ "$right" = "$white" ] || { why="right of the last column: $right, the cells: $white"; return 1; }
  # Every column fits: the horizontal scroll bar that the smaller window
  # needed is gone, and the cells' white is where it was.
  right=$(pixel "$shot" $((last + 10)) $((gy + gh + 8)))
  [ "$right" = "$white" ] || { why="where the horizontal scroll bar was: $right, the cells: $white"; return 1; }
  first=$(pixel "$shot" $((x1 + 1)) $((gy + rh + 1)))
  [ "$first" = "$white" ] || { why="the first cell shows selected: $first"; return 1; }
}
why="page 2 never showed"
grid_right() { grid_shown && grid_checks; }
matched=0
wait_until "$LIMIT" grid_right && matched=1
cp "$work/grid.png" "$outdir/q418_wine_grid.png"
[ "$matched" = 1 ] || fail "grid (q418_wine_grid.png): $why"
echo "ok: grid lines stand out, white after the last column, nothing selected at first"

# Row 1 by its header, then the context menu on a cell of it: copy with
# headers.
xdotool mousemove $((gx + cw[0] / 2)) $((gy + rh + rh / 2)) click 1
rm -f "$resized/report.menu"
xdotool mousemove $((x2 + cw[2] / 2)) $((gy + rh + rh / 2)) click 3
wait_until "$LIMIT" test -e "$resized/report.menu" || fail "no context menu opened on a right click"
shoot "$outdir/q418_wine_menu.png"
xdotool key h
expect_copy 1 1 1 13 1 > "$work/want.clip"
wait_until "$LIMIT" clipboard_is "$work/want.clip" ||
  fail "copy with headers from the menu gave [$(head -c 300 "$resized/report.clipboard" 2>/dev/null)]"
echo "ok: a row selected by its header, copied with its headers from the context menu"

# Column 1 by its header, Ctrl+C.
xdotool mousemove $((x1 + cw[1] / 2)) $((gy + rh / 2)) click 1
xdotool key ctrl+c
expect_copy 1 1 289 1 0 > "$work/want.clip"
wait_until "$LIMIT" clipboard_is "$work/want.clip" || fail "a column selected by its header was not copied"
shoot "$outdir/q418_wine_column.png"
echo "ok: a column selected by its header, copied with Ctrl+C"

# Columns 2 .. 4 by dragging over their headers, out past the grid's right
# edge and back.
hy=$((gy + rh / 2))
xdotool mousemove $((x2 + cw[2] / 2)) $hy mousedown 1 mousemove $((gx + gw + 3)) $hy \
  mousemove $((x2 + cw[2] + cw[3] + cw[4] / 2)) $hy mouseup 1
xdotool key ctrl+c
expect_copy 1 2 289 4 0 > "$work/want.clip"
wait_until "$LIMIT" clipboard_is "$work/want.clip" || fail "columns dragged over by their headers were not copied"
echo "ok: columns selected by a drag over their headers, copied with Ctrl+C"

# Ctrl+A, then the menu's plain copy.
xdotool key ctrl+a
rm -f "$resized/report.menu"
xdotool mousemove $((x2 + cw[2] / 2)) $((gy + 4 * rh + rh / 2)) click 3
wait_until "$LIMIT" test -e "$resized/report.menu" || fail "no context menu opened the second time"
xdotool key c
expect_copy 1 1 289 13 0 > "$work/want.clip"
wait_until "$LIMIT" clipboard_is "$work/want.clip" ||
  fail "every cell selected with Ctrl+A was not copied from the menu"
echo "ok: Ctrl+A selected every cell, copied from the context menu"

# Back at 400 x 300, the labels' page shows from its top as at first, and
# the wheel scrolls it to its end as at first: every label in reach.
xdotool mousemove 997 597 mousedown 1 mousemove 700 500 mousemove 497 397 mouseup 1
wait_until "$LIMIT" size_is 400x300 || fail "the window did not shrink to 400x300 but to $(window_size)"
xdotool key alt+1
wait_until "$LIMIT" page_is "$resized/report.geometry" "$work/labels_top.png" || {
  cp "$work/p2.png" "$outdir/q418_wine_labels_small.png"
  fail "made smaller again, the labels' page does not show from its top (q418_wine_labels_small.png)"
}
xdotool mousemove $((l1x + 20)) $((l1y + 40)) click --repeat 12 --delay 30 5
matched=0
wait_until "$LIMIT" page_is "$resized/report.geometry" "$work/labels_end.png" && matched=1
cp "$work/p2.png" "$outdir/q418_wine_labels_small.png"
[ "$matched" = 1 ] ||
  fail "made smaller again, the wheel does not scroll the labels' page to its end (q418_wine_labels_small.png)"
echo "ok: made smaller again, the labels' page scrolls from its first label to its last"

# Dragged far smaller than usable: the window stops at its minimum size,
# where its close button still shows and takes a click; the placement file
# keeps that size.
wid=$(xdotool search --onlyvisible --name 'q418' | head -1)
before=$(window_picture "$wid")
xdotool mousemove 497 397 mousedown 1 mousemove 300 300 mousemove 120 110 mouseup 1
wait_until "$LIMIT" size_is 160x120 || fail "dragged smaller, the window is $(window_size), not 160x120"
wait_for_new_picture "$LIMIT" "$wid" "$before" || fail "the smallest window's picture never settled"
shoot "$outdir/q418_wine_min.png"
close_with_click "$pid" 150 194
want=$(printf '\xef\xbb\xbf100\r\n100\r\n160\r\n120\r\n' | od -An -tx1)
got=$(od -An -tx1 "$resized/q418_dump.dat" 2>/dev/null || true)
[ "$got" = "$want" ] || fail "placement file after the smallest size: got [$got], want [$want]"
echo "ok: the window stops at its minimum size of 160x120, its close button works there, and keeps it"

# ---- 5. the picture window ------------------------------------------------------
# The test build on the picture's fixture, its main window at the screen's
# left edge, so that the picture window fits to its right.
pic="$work/図の窓"
mkdir -p "$pic"
cp "$dump" "$pic/q418_dump.exe"
cp "$fixture" "$pic/JWC_TEMP.TXT"
start_dump "$pic" "0 0 350 420"
read -r _ gx gy _ _ < <(grep '^SG1 ' "$pic/report.geometry")
rh=$(sed -n 's/^row //p' "$pic/report.geometry")
read -r -a cw < <(sed -n 's/^cols //p' "$pic/report.geometry")
main_window() { xdotool search --onlyvisible --name '^q418－要素数表示$' 2>/dev/null | head -1; }
picture_window() { xdotool search --onlyvisible --name '^q418－要素の図$' 2>/dev/null | head -1; }
no_picture_window() { [ -z "$(picture_window)" ]; }
# The middle of SG1's cell (row, col) on the screen, the grid scrolled to
# its top left, and of a control the report places.
cell_x() {
  local x=$gx c
  for ((c = 0; c < $1; c++)); do x=$((x + cw[c])); done
  echo $((x + cw[$1] / 2))
}
cell_y() { echo $((gy + $1 * rh + rh / 2)); }
middle_of() { awk -v n="$1" '$1 == n { print $2 + int($4 / 2), $3 + int($5 / 2) }' "$pic/report.geometry"; }
# A line of the picture window's report without its name; the first line
# of its info panel.
report() { cat "$pic/report.picture" 2>/dev/null; }
field() { sed -n "s/^$1 //p" "$pic/report.picture" 2>/dev/null; }
has() { [ "$(field "$1")" = "$2" ]; }
info_line() { sed -n '/^info$/{n;p;q}' "$pic/report.picture" 2>/dev/null; }
# The picture's area on the screen (from the report), a screenshot of it to
# $1, and whether it has settled (the same twice) as or other than $1.
area() { read -r _ ax ay aw ah < <(grep '^area ' "$pic/report.picture"); }
area_shot() { shoot "$work/screen.png" && crop "$work/screen.png" "$aw" "$ah" "$ax" "$ay" "$1"; }
steady_area() {
  area_shot "$work/a1.png" && area_shot "$work/a2.png" && same_image "$work/a1.png" "$work/a2.png"
}
area_changed() { steady_area && ! same_image "$work/a2.png" "$1"; }
# How many pixels of image $1 have exactly the colour $2.
colour_count() {
  convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:round(mean*w*h)]' info:
}
# The number at the end of a label's text as the test build reported it
# ("線データ数：34").
label_number() { sed -n "$(($1 + 1))p" "$pic/report.labels" | tr -d '\r' | sed 's/.*：//'; }
main=$(main_window)
[ -n "$main" ] || fail "no main window of the test build on the fixture"
before=$(window_picture "$main")
xdotool key alt+2
wait_for_new_picture "$LIMIT" "$main" "$before" || fail "Alt+2 showed no other page"

# A double-click on SG1's cell "0－1" × "線": the fixture's four lines of
# layer 1 of group 0.
xdotool mousemove "$(cell_x 1)" "$(cell_y 2)" click --repeat 2 --delay 80 1
wait_until "$LIMIT" has sel "cells 0 2 1 2 1" || fail "a double-click on a cell showed no picture of it: $(report)"
has title "q418－要素の図" || fail "the picture window's title: $(field title)"
has selection "線 0－1: 4" || fail "selection line: [$(field selection)]"
has highlighted 4 || fail "highlighted: $(field highlighted)"
read -r _ wl wt ww wh < <(grep '^window ' "$pic/report.picture")
read -r _ ml mt mw _ < <(grep '^main ' "$pic/report.picture")
[ "$wl" = $((ml + mw)) ] && [ "$wt" = "$mt" ] ||
  fail "the picture window is at $wl,$wt, not beside the main window ($ml $mt $mw)"
area
wait_until "$LIMIT" steady_area || fail "the picture never settled"
cp "$work/a2.png" "$outdir/q418_wine_picture.png"
cp "$work/a2.png" "$work/fitted.png"
crop "$work/screen.png" $((wl + ww)) $((wt + wh)) 0 0 "$outdir/q418_wine_picture_both.png"
if [ -n "${JWW_UPDATE_REFERENCE:-}" ]; then
  cp "$work/a2.png" "$reference"
  echo "wrote $reference: look at it before checking it in"
fi
# Against the reference: the pixels more than 10 % apart in colour. Another
# version of the fonts or of Wine may draw the texts a little otherwise; the
# fixture's texts alone are some 800 such pixels (a picture without them
# fails), a highlight in another colour or place thousands.
differ=$(compare -metric AE -fuzz 10% "$reference" "$work/fitted.png" null: 2>&1 || true)
[ "$differ" -le 300 ] 2>/dev/null ||
  fail "the picture (q418_wine_picture.png) differs from $(basename "$reference") in $differ pixels"
# The highlight colour #FF0066 itself: red, green and blue in their places.
lit=$(colour_count "$work/fitted.png" '#FF0066')
[ "$lit" -ge 1000 ] || fail "only $lit pixels in the highlight colour"
echo "ok: a double-click on a cell opened its picture beside the main window, as the reference shows it"

# Keys: N steps to the first of the four and shows it; P twice goes round
# to the third; Alt with the next button's letter on to the fourth; L makes
# the lines plain and back.
xdotool key n
wait_until "$LIMIT" has selection "線 0－1: 4 (1／4)" || fail "N: [$(field selection)]"
[ "$(field described)" -ge 0 ] && info_line | grep -q '^線 (' || fail "N described no line: $(report)"
wait_until "$LIMIT" area_changed "$work/fitted.png" || fail "N did not move the picture to the entity"
cp "$work/a2.png" "$outdir/q418_wine_picture_step.png"
xdotool key p p
wait_until "$LIMIT" has selection "線 0－1: 4 (3／4)" || fail "P P: [$(field selection)]"
xdotool key alt+n
wait_until "$LIMIT" has selection "線 0－1: 4 (4／4)" || fail "Alt+N: [$(field selection)]"
xdotool key l
wait_until "$LIMIT" has plain "1 button 1" || fail "L: plain $(field plain)"
xdotool key l
wait_until "$LIMIT" has plain "0 button 0" || fail "L again: plain $(field plain)"
echo "ok: N, P, the next button's access key and L"

# Home fits the drawing again. A click on the thick line (the row of the
# fitted picture with the most pixels in the highlight colour, in its
# middle) describes it; two notches of the wheel there zoom about the
# pointer, so that a click on the same point describes it still; a drag
# moves the picture and is no click.
xdotool key Home
wait_until "$LIMIT" area_changed "$outdir/q418_wine_picture_step.png" || fail "Home did not fit the drawing"
read -r lx ly < <(convert "$work/fitted.png" -fill black +opaque '#FF0066' -fill white -opaque '#FF0066' \
  -depth 8 txt:- | awk -F'[,: ]+' '/#FFFFFF/ {
    n[$2]++; if (!($2 in lo) || $1 < lo[$2]) lo[$2] = $1; if ($1 > hi[$2]) hi[$2] = $1 }
    END { for (y in n) if (n[y] > best) { best = n[y]; by = y }; print int((lo[by] + hi[by]) / 2), by }')
last=$(field described)
xdotool mousemove $((ax + lx)) $((ay + ly)) click 1
wait_until "$LIMIT" test "$(field described)" != "$last" || fail "a click on the thick line described nothing new"
thick=$(field described)
[ "$thick" -ge 0 ] && info_line | grep -q '^線 (' || fail "a click on the thick line: $(report)"
wait_until "$LIMIT" steady_area
cp "$work/a2.png" "$work/before-wheel.png"
xdotool click 4 click 4
wait_until "$LIMIT" area_changed "$work/before-wheel.png" || fail "the wheel did not zoom"
xdotool click 1
wait_until "$LIMIT" has described "$thick" ||
  fail "zoomed by the wheel, the point under the pointer shows another entity: $(report)"
wait_until "$LIMIT" steady_area
cp "$work/a2.png" "$work/before-drag.png"
xdotool mousedown 1 mousemove $((ax + lx + 40)) $((ay + ly + 10)) mousemove $((ax + lx + 90)) $((ay + ly + 60)) mouseup 1
wait_until "$LIMIT" area_changed "$work/before-drag.png" || fail "a drag did not move the picture"
has described "$thick" || fail "a drag described $(field described)"
echo "ok: a click describes the entity under it, the wheel zooms about the pointer, a drag pans"

# The picture follows the grid: a cell, a range with Shift, everything with
# Ctrl+A (the totals among it): every entity.
xdotool mousemove "$(cell_x 1)" "$(cell_y 1)" click 1
wait_until "$LIMIT" has sel "cells 0 1 1 1 1" || fail "the picture did not follow a click in the grid: $(report)"
has selection "線 0－0: 4" || fail "selection line: [$(field selection)]"
xdotool keydown shift mousemove "$(cell_x 1)" "$(cell_y 2)" click 1 keyup shift
wait_until "$LIMIT" has sel "cells 0 1 1 2 1" || fail "the picture did not follow a range: $(report)"
has highlighted 8 || fail "a range of two cells: $(field highlighted)"
xdotool key ctrl+a
wait_until "$LIMIT" has sel "cells 0 1 1 289 13" || fail "the picture did not follow Ctrl+A: $(report)"
entities=$(sed -n 's/^EntN //p' "$pic/report.labels" | tr -d '\r')
has highlighted "$entities" || fail "every cell highlights $(field highlighted), not the $entities entities"
echo "ok: the picture follows the grid's selection, totals included"

# Ctrl+C in the picture window (activated by a click on its title) puts on
# the clipboard the very pixels it shows; Ctrl+S and Enter in the save
# dialog write them as the PNG the dialog names first.
xdotool mousemove $((wl + ww / 2)) $((wt + 8)) click 1
wait_until "$LIMIT" steady_area
cp "$work/a2.png" "$work/shown.png"
xdotool key ctrl+c
wait_until "$LIMIT" test -s "$pic/report.clipboard.bmp" || fail "Ctrl+C put no image on the clipboard"
convert "$pic/report.clipboard.bmp" -alpha off "$work/copied.png"
same_image "$work/copied.png" "$work/shown.png" ||
  fail "the copied picture differs from the one shown in $(compare -metric AE "$work/copied.png" "$work/shown.png" null: 2>&1) pixels"
save_dialog() { xdotool search --onlyvisible --name '^図の保存$' >/dev/null 2>&1; }
xdotool key ctrl+s
wait_until "$LIMIT" save_dialog || fail "Ctrl+S opened no save dialog"
shoot "$outdir/q418_wine_picture_save.png"
xdotool key Return
wait_until "$LIMIT" test -s "$pic/q418.png" || fail "the save dialog's Enter wrote no q418.png in $pic"
wait_until "$LIMIT" same_image "$pic/q418.png" "$work/shown.png" ||
  fail "the saved PNG differs from the picture shown ($(identify "$pic/q418.png" 2>&1))"
echo "ok: Ctrl+C copies and Ctrl+S saves the picture as shown"

# Escape closes the picture window, the main one stays; the grid's context
# menu opens it again on the cell clicked.
xdotool key Escape
wait_until "$LIMIT" no_picture_window || fail "Escape did not close the picture window"
kill -0 "$pid" 2>/dev/null || fail "Escape in the picture window ended the program"
xdotool mousemove "$(cell_x 1)" "$(cell_y 2)" click 1
rm -f "$pic/report.menu" "$pic/report.picture"
xdotool click 3
wait_until "$LIMIT" test -e "$pic/report.menu" || fail "no context menu on the grid"
shoot "$outdir/q418_wine_picture_menu.png"
xdotool key d
wait_until "$LIMIT" has sel "cells 0 2 1 2 1" || fail "the grid's menu entry opened no picture: $(report)"
echo "ok: Escape closes the picture window; the grid's context menu opens it"

# Its own "閉じる" button closes it too, as the main window's closes that one.
read -r _ cx cy cw ch < <(grep '^close ' "$pic/report.picture")
[ -n "${ch:-}" ] || fail "the picture window reported no close button: $(report)"
xdotool mousemove $((cx + cw / 2)) $((cy + ch / 2)) click 1
wait_until "$LIMIT" no_picture_window || fail "the picture window's close button did not close it"
kill -0 "$pid" 2>/dev/null || fail "the picture window's close button ended the program"
echo "ok: the picture window's close button closes it"

# The labels: a double-click on Label1 shows the lines it counts, Label3's
# context menu what Label3 counts.
xdotool mousemove 100 8 click 1
before=$(window_picture "$main")
xdotool key alt+1
wait_for_new_picture "$LIMIT" "$main" "$before" || fail "Alt+1 showed no other page"
read -r x y < <(middle_of Label1)
xdotool mousemove "$x" "$y" click --repeat 2 --delay 80 1
wait_until "$LIMIT" has sel "label 0" || fail "a double-click on Label1 showed no picture of it: $(report)"
has highlighted "$(label_number 1)" || fail "Label1: $(field highlighted) highlighted, the label says $(label_number 1)"
read -r x y < <(middle_of Label3)
rm -f "$pic/report.menu"
xdotool mousemove "$x" "$y" click 3
wait_until "$LIMIT" test -e "$pic/report.menu" || fail "no context menu on a label"
xdotool key d
wait_until "$LIMIT" has sel "label 2" || fail "Label3's menu entry showed no picture of it: $(report)"
has highlighted "$(label_number 3)" || fail "Label3: $(field highlighted) highlighted, the label says $(label_number 3)"
wait_until "$LIMIT" steady_area
shoot "$outdir/q418_wine_picture_label.png"
echo "ok: a label's double-click and context menu show what it counts"

# The main window's close button closes both windows and the program ends
# well; nothing was written but the placement, the reports and the PNG the
# user saved.
read -r x y < <(middle_of Button1)
xdotool mousemove "$x" "$y" click 1
wait_until "$LIMIT" ended "$pid" || { kill "$pid"; fail "the close button did not close the test build"; }
wait "$pid" || fail "the test build ended with status $? with its picture window open"
no_picture_window || fail "the picture window outlived the main window"
others=$(cd "$pic" && ls | grep -v -x -e q418_dump.exe -e JWC_TEMP.TXT -e q418_dump.dat -e q418.png -e 'report\..*' || true)
[ -z "$others" ] || fail "files written besides: $others"
echo "ok: closing the main window closes the picture window; no file written unasked"
EOF

cp "$(dirname "${BASH_SOURCE[0]}")/../VirtualDisplay.sh" "$work/VirtualDisplay.sh"
cp "$(dirname "${BASH_SOURCE[0]}")/../../packaging/q418.ico" "$work/q418.ico"
on_virtual_display env JWW_UPDATE_REFERENCE="${JWW_UPDATE_REFERENCE:-}" bash "$work/session.sh" \
  "$work" "$q418" "$dump" "$gaibu" "$sample" "$outdir" "$fixture" "$reference"
echo "q418.exe under Wine: screenshots in $outdir (q418_wine.png, q418_wine_page2.png," \
  "q418_wine_page6.png, q418_wine_large.png, q418_wine_resized.png, q418_wine_status_ref.png," \
  "q418_wine_status_resized.png, q418_wine_labels_end.png, q418_wine_labels_enlarged.png," \
  "q418_wine_labels_small.png, q418_wine_grid.png, q418_wine_menu.png, q418_wine_column.png," \
  "q418_wine_min.png, q418_wine_picture.png, q418_wine_picture_both.png," \
  "q418_wine_picture_step.png, q418_wine_picture_save.png, q418_wine_picture_menu.png," \
  "q418_wine_picture_label.png)"
