#!/usr/bin/env bash
# The SVG that `gaibu render` writes against the exchange file it reads, on
# the generated mixes and on drawings unlike them: many points, many small
# solids, short lines of whole numbers, long polylines of short pieces,
# circles and arcs, marks of every code. The drawings are made here with
# awk, numbers of three decimals as the host writes them.
#
#   bench/svg_size.sh BUILD [ENTITIES]   (BUILD: the build folder; ENTITIES 1000000)
set -euo pipefail
build=${1:?usage: bench/svg_size.sh BUILD [ENTITIES]}
n=${2:-1000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bench/gen_exchange" "$n" "$work/usual.txt" 1 >/dev/null
"$build/bench/gen_exchange" --varied "$n" "$work/varied.txt" 1 >/dev/null
make() {  # NAME COUNT AWK-BODY: COUNT lines from the body, after a header
  awk -v count="$2" 'BEGIN { srand(7); printf "hs 50 50 50 50 50 50 50 50 50 50 50 50 50 50 50 50\r\nlg0\r\nly0\r\nlc1\r\n"
    for (i = 0; i < count; i++) { '"$3"' } }
    function r() { return sprintf("%.3f", rand() * 100000) }' > "$work/$1.txt"
}
make points 300000 'printf "pt %s %s\r\n", r(), r()'
make solids 200000 'x = r(); y = r(); a = sprintf("%.3f", 1 + rand() * 29);
  if (i % 2) printf "sl %s %s %.3f %s %s %.3f\r\n", x, y, x + a, y, x, y + a;
  else printf "sl %s %s %.3f %s %.3f %.3f %s %.3f\r\n", x, y, x + a, y, x + a, y + a, x, y + a'
make intlines 300000 'x = int(rand() * 20000); y = int(rand() * 20000); d = 1 + int(rand() * 500);
  if (i % 2) printf "%d %d %d %d\r\n", x, y, x + d, y; else printf "%d %d %d %d\r\n", x, y, x, y + d'
make contours 3000 'x = r(); y = r(); printf "pl\r\n";
  for (k = 0; k < 100; k++) { nx = x + (rand() - 0.5) * 100; ny = y + (rand() - 0.5) * 100;
    printf "%.3f %.3f %.3f %.3f\r\n", x, y, nx, ny; x = nx; y = ny } printf "#\r\n"'
make arcs 200000 'rr = sprintf("%.3f", 5 + rand() * 495);
  if (i % 2) printf "ci %s %s %s\r\n", r(), r(), rr;
  else printf "ci %s %s %s %d %d 1 0\r\n", r(), r(), rr, int(rand() * 360), int(rand() * 360)'
make marks 200000 'printf "pt %s %s 1 0 %d\r\n", r(), r(), int(rand() * 15) - 7'

printf '%-10s %12s %12s %6s\n' drawing exchange svg ratio
for f in usual varied points solids intlines contours arcs marks; do
  "$build/tools/gaibu" render "$work/$f.txt" "$work/$f.svg"
  a=$(stat -c %s "$work/$f.txt") b=$(stat -c %s "$work/$f.svg")
  printf '%-10s %12d %12d %6s\n' "$f" "$a" "$b" "$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", b / a }')"
done
