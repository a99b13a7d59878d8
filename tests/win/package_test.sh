#!/usr/bin/env bash
# The Windows release zip as a Japanese user takes it: unpacked into a new
# folder whose name holds Japanese and a blank, and tried as its read-me
# says, under Wine on a virtual X display.
#
# 1. The zip holds the two programs, the read-me in Japanese and English
#    (UTF-8 with a byte-order mark, CR LF, made from the user guides, telling
#    of the picture window and of every gaibu command), the licence, the
#    sample and the library.
# 2. The sample copied beside q418.exe, q418.exe started from its folder: the
#    window counts it; on Page(2) a count cell chosen with the keys and
#    double-clicked opens the picture window beside it; N steps to an entity;
#    Ctrl+S opens the save dialog (which needs comdlg32.dll) and Enter there
#    writes q418.png into the folder; Escape closes the picture window and
#    Enter the main one. Screenshots of each step are left in OUTDIR.
# 3. gaibu.exe from the same folder: count gives what the Linux tool GAIBU
#    gives (when named) and the sample's numbers; render and rewrite write
#    their files there.
# 4. The read-me's way to use the library: examples/consumer configured with
#    the project's toolchain file and the unpacked folder in
#    CMAKE_PREFIX_PATH, built, and run on the sample.
#
# Usage: package_test.sh ZIP OUTDIR SOURCE_DIR [GAIBU]
# Exit status 77 (skipped) when wine, xvfb-run, xdotool or ImageMagick is
# missing.
set -euo pipefail

zip=$(realpath "$1")
outdir=$(realpath -m "$2")
src=$(realpath "$3")
gaibu=${4:+$(realpath "$4")}

source "$src/tests/VirtualDisplay.sh"
need_tools wine wineserver xvfb-run xdotool xauth import convert unzip cmake ninja

work=$(mktemp -d)
cleanup() {
  WINEPREFIX="$work/prefix" wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$outdir"
rm -f "$outdir"/package_*.png
fail() { echo "FAIL: $*" >&2; exit 1; }

# ---- 1. what the zip holds --------------------------------------------------
folder="$work/試験 フォルダ"
mkdir -p "$folder"
unzip -q "$zip" -d "$folder"
top="$folder/$(basename "$zip" .zip)"
for f in q418.exe gaibu.exe README.txt README.en.txt LICENSE.txt sample/JWC_TEMP.TXT \
         include/gaibu/JwwGaibu.h lib/libJwwGaibu.a lib/cmake/JwwGaibu/JwwGaibuConfig.cmake; do
  [ -f "$top/$f" ] || fail "the zip has no $f"
done
for f in README.txt README.en.txt LICENSE.txt; do
  [ "$(head -c 3 "$top/$f" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "$f has no byte-order mark"
  ! grep -q $'[^\r]$' "$top/$f" && ! grep -q '^$' "$top/$f" || fail "$f has a line without CR LF"
done
cmp -s <(tail -c +4 "$top/LICENSE.txt" | tr -d '\r') "$src/LICENSE" || fail "LICENSE.txt is not the project's licence"
cmp -s "$top/sample/JWC_TEMP.TXT" "$src/examples/JWC_TEMP.TXT" || fail "the sample is not examples/JWC_TEMP.TXT"
# What the read-me must tell, in each language.
readme_tells() {
  local file=$1 word
  shift
  for word in "$@"; do
    grep -qF -- "$word" "$top/$file" || fail "$file does not mention \"$word\""
  done
}
readme_tells README.txt 図で表示 ダブルクリック Ctrl+C Ctrl+S 'gaibu count' 'gaibu render' \
  'gaibu rewrite' 'gaibu dump' コマンドラインツール sample LICENSE.txt CMAKE_PREFIX_PATH README.en.txt
readme_tells README.en.txt 図で表示 double-click Ctrl+C Ctrl+S 'gaibu count' 'gaibu render' \
  'gaibu rewrite' 'gaibu dump' sample LICENSE.txt CMAKE_PREFIX_PATH README.txt
! grep -q 'コマンドラインの道具' "$top/README.txt" || fail "README.txt: コマンドラインの道具"
# Plain text: no Markdown left.
! grep -nE '`|\]\(|^#|^\|' "$top/README.txt" "$top/README.en.txt" >&2 || fail "Markdown in the read-me"
echo "ok: the zip holds the programs, the read-me in both languages, the licence, the sample, the library"

# ---- 2. and 3. q418.exe and gaibu.exe from the unpacked folder ----------------
cat > "$work/session.sh" <<'EOF'
#!/usr/bin/env bash
set -uo pipefail
work=$1 top=$2 outdir=$3 src=$4 gaibu=$5
# A Japanese system (code page 932, in which the sample's texts are).
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$src/tests/VirtualDisplay.sh"
LIMIT=300

# The prefix made, and Wine's own processes started, before a program whose
# output is read (wine_start.sh tells why).
wineserver -p </dev/null >/dev/null 2>&1 || true
wineboot -i </dev/null >/dev/null 2>&1 || fail "wineboot"
# Japanese glyphs: Tahoma links to a Japanese face, as on a Japanese
# Windows, and the face it names is the CJK font installed here.
wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v Tahoma \
  /t REG_MULTI_SZ /d 'NotoSansCJK-Regular.ttc,Noto Sans CJK JP' /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'MS UI Gothic' /t REG_SZ \
  /d 'Noto Sans CJK JP' /f >/dev/null 2>&1

ended() { ! kill -0 "$1" 2>/dev/null; }
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
focus() {
  xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus "$1" >/dev/null 2>&1 || true
  wait_until "$LIMIT" focused "$1" || fail "window $1 never took the focus"
}
window_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
shown() { [ -n "$(window_named "$1")" ]; }
gone() { [ -z "$(window_named "$1")" ]; }
shoot() { import -window root "$1" 2>/dev/null; }
# The screen's rectangle of windows $1 and $2 together, cropped from a
# screenshot into file $3.
shoot_both() {
  local a b
  shoot "$work/screen.png" || return 1
  a=$(xdotool getwindowgeometry --shell "$1") b=$(xdotool getwindowgeometry --shell "$2")
  eval "$(sed 's/^/A_/' <<<"$a")" "$(sed 's/^/B_/' <<<"$b")"
  local l=$((A_X < B_X ? A_X : B_X)) t=$((A_Y < B_Y ? A_Y : B_Y))
  local r=$((A_X + A_WIDTH > B_X + B_WIDTH ? A_X + A_WIDTH : B_X + B_WIDTH))
  local btm=$((A_Y + A_HEIGHT > B_Y + B_HEIGHT ? A_Y + A_HEIGHT : B_Y + B_HEIGHT))
  convert "$work/screen.png" -crop "$((r - l))x$((btm - t))+$l+$t" +repage "$3"
}

# As the read-me says: the sample beside q418.exe, then q418.exe started by
# its full name in its folder, as Explorer starts a program double-clicked.
cp "$top/sample/JWC_TEMP.TXT" "$top/JWC_TEMP.TXT"
(cd "$top" && exec wine "$top/q418.exe" >"$work/q418.log" 2>&1) &
pid=$!
main_shown() { shown '^q418－要素数表示$' || ended "$pid"; }
wait_until "$LIMIT" main_shown && ! ended "$pid" || { cat "$work/q418.log" >&2; fail "no q418 window appeared"; }
main=$(window_named '^q418－要素数表示$')
wait_until "$LIMIT" status_line_shown "$main" || fail "the status line never showed a text"
before=$(window_picture "$main")
wait_for_new_picture "$LIMIT" "$main" "" || fail "the window never settled"
shoot "$outdir/package_main.png"
focus "$main"

# Page(2); Tab on to its grid; the total row's line count (Ctrl+End, Home).
before=$(window_picture "$main")
xdotool key --delay 100 alt+2 Tab Tab ctrl+End Home
wait_for_new_picture "$LIMIT" "$main" "$before" || fail "Alt+2 showed no other page"
shoot "$outdir/package_page2.png"
# Where that cell is: a step up and back down changes only it and the cell
# above it, two rows of one height, the chosen one below.
convert "$outdir/package_page2.png" "$work/at-total.png"
before=$(window_picture "$main")
xdotool key Up
wait_for_new_picture "$LIMIT" "$main" "$before" || fail "Up showed no other cell"
shoot "$work/above.png"
box=$(convert "$work/at-total.png" "$work/above.png" -compose difference -composite \
        -colorspace gray -threshold 0 -format '%@' info:)
read -r bw bh bx by < <(sed 's/[x+]/ /g' <<<"$box")
[ "${bw:-0}" -gt 10 ] && [ "${bh:-0}" -gt 10 ] || fail "no selected cell to be seen ($box)"
before=$(window_picture "$main")
xdotool key Down
wait_for_new_picture "$LIMIT" "$main" "$before" || fail "Down showed no other cell"
cx=$((bx + bw / 2)) cy=$((by + bh * 3 / 4))
xdotool mousemove "$cx" "$cy" click --repeat 2 --delay 80 1
pic_shown() { shown '^q418－要素の図$'; }
wait_until "$LIMIT" pic_shown || fail "a double-click on a count cell opened no picture window"
pic=$(window_named '^q418－要素の図$')
wait_for_new_picture "$LIMIT" "$pic" "" || fail "the picture never settled"
shoot_both "$main" "$pic" "$outdir/package_picture.png" || fail "no screenshot of both windows"
echo "ok: the sample counted; a double-click on a count cell opened the picture window"

# N steps to the first highlighted entity.
focus "$pic"
before=$(window_picture "$pic")
xdotool key n
wait_for_new_picture "$LIMIT" "$pic" "$before" || fail "N did not move the picture"
shoot_both "$main" "$pic" "$outdir/package_picture_next.png"

# Ctrl+S: the save dialog, Enter there writes the picture beside q418.exe.
xdotool key ctrl+s
save_shown() { shown '^図の保存$'; }
wait_until "$LIMIT" save_shown || fail "Ctrl+S opened no save dialog"
dialog=$(window_named '^図の保存$')
wait_for_new_picture "$LIMIT" "$dialog" "" || true
shoot "$outdir/package_save.png"
focus "$dialog"
xdotool key Return
wait_until "$LIMIT" test -s "$top/q418.png" || fail "the save dialog's Enter wrote no q418.png beside q418.exe"
png_whole() { identify "$top/q418.png" >/dev/null 2>&1; }
wait_until "$LIMIT" png_whole || fail "q418.png is no PNG: $(file "$top/q418.png")"
echo "ok: N stepped to an entity; Ctrl+S saved q418.png through the save dialog"

# Escape closes the picture window; Enter the main one, which keeps its
# placement.
save_gone() { gone '^図の保存$'; }
wait_until "$LIMIT" save_gone || fail "the save dialog stayed"
focus "$pic"
xdotool key Escape
pic_gone() { gone '^q418－要素の図$'; }
wait_until "$LIMIT" pic_gone || fail "Escape did not close the picture window"
focus "$main"
xdotool key Return
wait_until "$LIMIT" ended "$pid" || { kill "$pid"; fail "the window did not close on Enter"; }
wait "$pid" || fail "q418.exe ended with status $?"
[ -s "$top/q418.dat" ] || fail "no placement file q418.dat beside q418.exe"
echo "ok: Escape closed the picture window, Enter q418.exe, which kept its placement"

# ---- 3. gaibu.exe from the same folder -------------------------------------------
cd "$top" || fail "cd $top"
wine ./gaibu.exe count 'sample\JWC_TEMP.TXT' </dev/null >"$work/count.txt" 2>"$work/count.err" ||
  { cat "$work/count.err" >&2; fail "gaibu.exe count failed"; }
grep -qx '線データ数：46' "$work/count.txt" || fail "gaibu.exe count: $(head -3 "$work/count.txt")"
if [ -n "$gaibu" ]; then
  "$gaibu" count "$top/sample/JWC_TEMP.TXT" > "$work/want.txt"
  diff -u "$work/want.txt" "$work/count.txt" >&2 || fail "gaibu.exe count differs from the Linux tool"
fi
wine ./gaibu.exe render 'sample\JWC_TEMP.TXT' '図 1.svg' </dev/null >/dev/null 2>"$work/render.err" ||
  { cat "$work/render.err" >&2; fail "gaibu.exe render failed"; }
grep -q '<svg' "$top/図 1.svg" || fail "gaibu.exe render wrote no SVG"
wine ./gaibu.exe rewrite 'sample\JWC_TEMP.TXT' '結果 1.txt' </dev/null >/dev/null 2>"$work/rewrite.err" ||
  { cat "$work/rewrite.err" >&2; fail "gaibu.exe rewrite failed"; }
[ -s "$top/結果 1.txt" ] || fail "gaibu.exe rewrite wrote nothing"
echo "ok: gaibu.exe count, render and rewrite in the unpacked folder"

# ---- 4. the library, as the read-me says to use it --------------------------------
wine "$work/consumer/jww_summary.exe" 'sample\JWC_TEMP.TXT' </dev/null 2>&1 | tr -d '\r' >"$work/summary.txt"
grep -qx 'entities: 87' "$work/summary.txt" || fail "the program built on the zip's library: $(cat "$work/summary.txt")"
echo "ok: a program built with the zip's library (CMAKE_PREFIX_PATH) reads the sample"
EOF

# The library's read-me: the unpacked folder in CMAKE_PREFIX_PATH, with the
# project's toolchain file.
if ! cmake -S "$src/examples/consumer" -B "$work/consumer" -G Ninja \
       -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-w64.cmake" -DCMAKE_PREFIX_PATH="$top" \
       >"$work/consumer.log" 2>&1 ||
   ! cmake --build "$work/consumer" >>"$work/consumer.log" 2>&1; then
  cat "$work/consumer.log" >&2
  fail "examples/consumer does not build with the zip's library in CMAKE_PREFIX_PATH"
fi
grep -q "$top/lib/cmake/JwwGaibu" "$work/consumer/CMakeCache.txt" ||
  fail "the consumer found another JwwGaibu: $(grep JwwGaibu_DIR "$work/consumer/CMakeCache.txt")"

on_virtual_display bash "$work/session.sh" "$work" "$top" "$outdir" "$src" "$gaibu"
echo "the release zip under Wine: screenshots in $outdir (package_main.png, package_page2.png," \
  "package_picture.png, package_picture_next.png, package_save.png)"
