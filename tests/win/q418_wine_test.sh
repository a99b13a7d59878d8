#!/usr/bin/env bash
# q418.exe under Wine on a virtual X display, as a person uses it:
#
# 1. The real q418.exe, copied into a folder with a Japanese name beside a
#    "JWC_TEMP.TXT": the window shows with its title, counts, stays open on Escape and
#    closes on Enter; its placement file holds EF BB BF "50" CR LF "50" CR
#    LF "550" CR LF "320" CR LF. Started again, it opens where the file
#    says and Alt+F4 keeps that placement. Screenshots of the labels page and of a grid page are left in
#    OUTDIR for a person to look at (every Japanese text must be readable).
# 2. A test build of the same window (q418_dump.exe) in that folder: what
#    its labels and grids show after the pass equals `gaibu count` on the
#    same file, and the status line ends with the final text. A range of
#    cells selected with the keys and copied with Ctrl+C is on the clipboard
#    as tab-separated text.
# 3. The test build on a large file, with Escape held down before the pass
#    starts: the walk stops at once, so the labels show the store's numbers
#    and every total reads "0".
#
# Usage: q418_wine_test.sh Q418_EXE DUMP_EXE GAIBU SAMPLE OUTDIR
#   GAIBU: the gaibu tool to compare with (a Linux build, or gaibu.exe,
#   which then runs under Wine).
# Exit status 77 (skipped) when wine, xvfb-run or xdotool is missing.
set -euo pipefail

q418=$(realpath "$1")
dump=$(realpath "$2")
gaibu=$(realpath "$3")
sample=$(realpath "$4")
outdir=$5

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
work=$1 q418=$2 dump=$3 gaibu=$4 sample=$5 outdir=$6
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
EOF

cp "$(dirname "${BASH_SOURCE[0]}")/../VirtualDisplay.sh" "$work/VirtualDisplay.sh"
on_virtual_display bash "$work/session.sh" "$work" "$q418" "$dump" "$gaibu" "$sample" "$outdir"
echo "q418.exe under Wine: screenshots in $outdir (q418_wine.png, q418_wine_page2.png, q418_wine_page6.png)"
