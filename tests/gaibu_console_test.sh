#!/usr/bin/env bash
# gaibu's output to a console and to files, as a person meets it.
#
# A pseudo-terminal made by `script` is the console: under Wine a Windows
# program on a terminal gets a real console, with code page 932 when the
# locale is Japanese, which shows UTF-8 bytes garbled and WriteConsoleW's
# characters as they are. Everything gaibu writes there must read the same
# as what it writes to a file (UTF-8 bytes), escape sequences, line breaks
# and blanks of the terminal aside:
#
# 1. The platform's writer (PROBE): a console is known as one, Windows's at
#    code page 932; a character cut between two writes comes out whole; a
#    file gets the UTF-8 bytes and is known as no console.
# 2. count in every format, dump and --help on the console read as their
#    files; the CSV file begins with the UTF-8 byte-order mark and the
#    console shows none.
# 3. An error that names a Japanese file, on a console while the output
#    goes to a file.
# 4. Every error of every command: status 2, one line that names what is
#    wrong, read the same on a console as in a file.
# 5. -o of count and dump writes what standard output gets; on Linux a
#    FIFO, a link and (as the superuser) a copy of the null device made
#    here are written through or followed, and stay what they were.
#
# Usage: gaibu_console_test.sh PROBE GAIBU SAMPLE
#   PROBE, GAIBU: Linux programs, or Windows programs (*.exe) run by Wine in
#   the caller's WINEPREFIX.
# Exit status 77 (skipped) when `script`, or Wine for Windows programs, is
# missing.
set -euo pipefail

probe=$(realpath "$1")
gaibu=$(realpath "$2")
sample=$(realpath "$3")

command -v script >/dev/null || { echo "SKIP: script (util-linux) is missing" >&2; exit 77; }
windows=0
case "$gaibu" in
  *.exe)
    windows=1
    command -v wine >/dev/null || { echo "SKIP: wine is missing" >&2; exit 77; }
    export WINEDEBUG=-all
    # A Japanese system: the console's code page is 932.
    if locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
      export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
    fi
    ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A folder with a Japanese name, as users have them; Windows programs under
# Wine take names relative to it.
dir="$work/図面 ツール"
mkdir -p "$dir"
cp "$sample" "$dir/JWC_TEMP.TXT"
cd "$dir"

fail() { echo "FAIL: $*" >&2; exit 1; }

run() {
  if [ "$windows" = 1 ]; then wine "$@"; else "$@"; fi
}
# Runs a command line on a pseudo-terminal wide enough for the longest
# line; prints what the terminal got.
on_console() {
  local line
  line=$(printf '%q ' "$@")
  [ "$windows" = 1 ] && line="wine $line"
  script -qec "stty cols 1000 rows 50; $line" /dev/null </dev/null
}
# What a terminal's output reads as: without escape sequences, carriage
# returns, blanks and line breaks (the terminal breaks long lines itself).
reading() {
  sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g; s/\x1b[()][0-9A-Za-z]//g' | tr -d ' \r\n'
}

# 1. The writer.
got=$(on_console "$probe" | reading)
want_cp=0
[ "$windows" = 1 ] && [ "${LANG:-}" = ja_JP.UTF-8 ] && want_cp=932
case "$got" in
  "console=1cp=${want_cp}日本語") ;;
  console=1cp=*日本語) [ "$want_cp" = 0 ] || fail "console code page: $got" ;;
  *) fail "probe on a console: $got" ;;
esac
run "$probe" >probe.out
printf 'console=0 cp=0\n\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\n' | cmp -s - probe.out ||
  fail "probe to a file: $(od -c probe.out | head -3)"

# 2. Every output on a console reads as its file.
bom=$'\xef\xbb\xbf'
for args in "count JWC_TEMP.TXT" "count --format json JWC_TEMP.TXT" "dump JWC_TEMP.TXT" \
            "--help" "count --help" "--version"; do
  # shellcheck disable=SC2086
  run "$gaibu" $args >file.out || fail "gaibu $args to a file"
  # shellcheck disable=SC2086
  on_console "$gaibu" $args >console.out || fail "gaibu $args on a console"
  [ -s file.out ] || fail "gaibu $args wrote nothing"
  [ "$(reading <console.out)" = "$(reading <file.out)" ] ||
    fail "gaibu $args on a console: $(reading <console.out | head -c 300)"
done
run "$gaibu" count JWC_TEMP.TXT | grep -q '^線データ数：[0-9]' || fail "count shows no line label"

run "$gaibu" count --format csv JWC_TEMP.TXT >counts.csv
run "$gaibu" count --format csv --no-bom JWC_TEMP.TXT >plain.csv
[ "$(head -c 3 counts.csv)" = "$bom" ] || fail "the CSV file has no byte-order mark"
[ "$(tail -c +4 counts.csv | od -c)" = "$(od -c <plain.csv)" ] ||
  fail "the CSV file is not the mark and the records"
head -c 3 plain.csv | grep -q "SG1" || fail "--no-bom: $(head -c 8 plain.csv | od -c)"
on_console "$gaibu" count --format csv JWC_TEMP.TXT >console.out
grep -q "$bom" console.out && fail "a byte-order mark on the console"
[ "$(reading <console.out)" = "$(reading <plain.csv)" ] ||
  fail "CSV on a console: $(reading <console.out | head -c 300)"

# 3. A message on the console, the output in a file.
line="$(printf '%q' "$gaibu") count 図面なし.TXT > out.txt"
[ "$windows" = 1 ] && line="wine $line"
got=$(script -qec "stty cols 1000 rows 50; $line" /dev/null </dev/null | reading) || true
[ "$got" = "gaibucount:図面なし.TXT:nosuchfile" ] || fail "the message on a console: $got"
[ ! -s out.txt ] || fail "output for a missing file: $(head -c 100 out.txt)"

# 4. Every error of every command: status 2 and one line on stderr that
# names what is wrong and reads on a console as it does in a file, the
# output going to a file. Names hold Japanese, as users' names do.
mkdir -p フォルダ
# Each case: the arguments (split at blanks) | a part of the message.
error_cases=(
  "|no command given"
  "frobnicate|unknown command 'frobnicate'"
  "--frobnicate|unknown option '--frobnicate'"
  "count|FILE is required"
  "count 図面なし.TXT|図面なし.TXT: no such file"
  "count フォルダ|フォルダ: a folder, not a file"
  "count --format xml JWC_TEMP.TXT|--format"
  "count -o フォルダ JWC_TEMP.TXT|フォルダ: a folder, not a file to write"
  "count -o 無い/数.txt JWC_TEMP.TXT|cannot write 無い/数.txt"
  "dump 図面なし.TXT|図面なし.TXT: no such file"
  "dump フォルダ|フォルダ: a folder, not a file"
  "dump -o フォルダ JWC_TEMP.TXT|フォルダ: a folder, not a file to write"
  "dump -o 無い/図面.json JWC_TEMP.TXT|cannot write 無い/図面.json"
  "rewrite JWC_TEMP.TXT|OUT is required"
  "rewrite 図面なし.TXT 結果.txt|図面なし.TXT: no such file"
  "rewrite フォルダ 結果.txt|フォルダ: a folder, not a file"
  "rewrite JWC_TEMP.TXT フォルダ|フォルダ: a folder, not a file to write"
  "rewrite JWC_TEMP.TXT 無い/結果.txt|cannot write 無い/結果.txt"
  "rewrite --layer 一 JWC_TEMP.TXT 結果.txt|--layer"
  "render JWC_TEMP.TXT|OUT is required"
  "render --kind 楕円 JWC_TEMP.TXT 図.svg|--kind: not a kind column: 楕円"
  "render --layer-group G JWC_TEMP.TXT 図.svg|--layer-group: not 0..F: G"
  "render --layer 十六 JWC_TEMP.TXT 図.svg|--layer: not 0..F: 十六"
  "render --colour 赤 JWC_TEMP.TXT 図.svg|--colour: not a colour row: 赤"
  "render --line-type 点線 JWC_TEMP.TXT 図.svg|--line-type: not a line type row: 点線"
  "render --width 太線 JWC_TEMP.TXT 図.svg|--width: not a width row: 太線"
  "render --size 100x100abc JWC_TEMP.TXT 図.svg|--size: not WIDTHxHEIGHT: 100x100abc"
  "render --size 32769x10 JWC_TEMP.TXT 図.svg|--size: 32769x10: each side 1..32768 pixels"
  "render JWC_TEMP.TXT 図.png|図.png: written as .svg only"
  "render 図面なし.TXT 図.svg|図面なし.TXT: no such file"
  "render フォルダ 図.svg|フォルダ: a folder, not a file"
  "render JWC_TEMP.TXT フォルダ|フォルダ: a folder, not a file to write"
  "render JWC_TEMP.TXT 無い/図.svg|cannot write 無い/図.svg"
)
for case in "${error_cases[@]}"; do
  args=${case%%|*}
  want=${case#*|}
  status=0
  # shellcheck disable=SC2086
  run "$gaibu" $args >out.txt 2>err.txt || status=$?
  [ "$status" = 2 ] || fail "gaibu $args: status $status, not 2"
  [ "$(wc -l <err.txt)" = 1 ] || fail "gaibu $args: not one line: $(cat err.txt)"
  grep -q '^gaibu' err.txt || fail "gaibu $args: $(cat err.txt)"
  grep -qF -- "$want" err.txt || fail "gaibu $args: '$(cat err.txt)' does not say '$want'"
  [ ! -s out.txt ] || fail "gaibu $args wrote output: $(head -c 100 out.txt)"
  # shellcheck disable=SC2086
  line="$(printf '%q ' "$gaibu" $args) > out.txt"
  [ "$windows" = 1 ] && line="wine $line"
  got=$(script -qec "stty cols 1000 rows 50; $line" /dev/null </dev/null | reading) || true
  [ "$got" = "$(reading <err.txt)" ] || fail "gaibu $args on a console: $got"
done
[ -z "$(ls フォルダ)" ] || fail "a folder given as the output was written into: $(ls フォルダ)"
for f in 結果.txt 図.svg 図.png; do [ ! -e "$f" ] || fail "$f was written by a command that failed"; done

# 5. -o writes what standard output gets, whole; outputs that are no file
# are written through.
run "$gaibu" count JWC_TEMP.TXT >count.out
run "$gaibu" count -o 数.txt JWC_TEMP.TXT >out.txt
cmp -s count.out 数.txt || fail "count -o: not what standard output gets"
[ ! -s out.txt ] || fail "count -o also wrote to standard output"
run "$gaibu" count --format csv -o 数.csv JWC_TEMP.TXT
cmp -s counts.csv 数.csv || fail "count --format csv -o: not the CSV a file gets"
run "$gaibu" dump JWC_TEMP.TXT >dump.out
run "$gaibu" dump -o 図面.json JWC_TEMP.TXT
cmp -s dump.out 図面.json || fail "dump -o: not what standard output gets"
if [ "$windows" = 0 ]; then
  # A FIFO of the test's own, read as the tool writes: written through in
  # order, and still a FIFO. Opened and closed here once more, so that the
  # reader ends even when the tool never opened it.
  mkfifo 管
  cat 管 >picture.out &
  reader=$!
  status=0
  run "$gaibu" render JWC_TEMP.TXT 管 || status=$?
  exec 3<>管
  exec 3>&-
  wait "$reader"
  [ "$status" = 0 ] || fail "render to a FIFO: status $status"
  [ -p 管 ] || fail "the FIFO was replaced"
  head -c 5 picture.out | grep -q '^<?xml' || fail "render to a FIFO: $(head -c 20 picture.out)"
  # A link is followed and stays.
  ln -s 図面.svg リンク.svg
  run "$gaibu" render JWC_TEMP.TXT リンク.svg || fail "render to a link"
  [ -L リンク.svg ] || fail "the link was replaced"
  cmp -s picture.out 図面.svg || fail "render through a link: not the picture"
  # A copy of the null device, which only the superuser can make.
  if [ "$(id -u)" = 0 ] && mknod ヌル c 1 3; then
    run "$gaibu" rewrite JWC_TEMP.TXT ヌル || fail "rewrite to a null device"
    run "$gaibu" count -o ヌル JWC_TEMP.TXT || fail "count -o to a null device"
    [ -c ヌル ] || fail "the null device was replaced"
  fi
fi

echo "ok: console and file output read the same"
