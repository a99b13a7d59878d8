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

echo "ok: console and file output read the same"
