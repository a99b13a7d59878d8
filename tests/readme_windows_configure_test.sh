#!/usr/bin/env bash
# The Windows build as the README documents it: its configure command, taken
# from the README word for word, must succeed on a machine set up by
# script/bootstrap, which installs no library for the target beyond the
# compilers' own (no Google Benchmark, no GoogleTest).
#
# The command runs in a folder of its own whose entries link to the sources,
# so that its "-S . -B build-windows" neither reads nor touches the build
# folders of the source tree.
#
# Usage: readme_windows_configure_test.sh SOURCE_DIR
# Exit status 77 (skipped) when the mingw-w64 compilers are not installed.
set -euo pipefail

src=$(realpath "$1")
if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null && ! command -v x86_64-w64-mingw32-g++ >/dev/null; then
  echo "SKIP: the mingw-w64 compilers are not installed" >&2
  exit 77
fi

cmd=$(grep -E '^    cmake -S \. -B build-windows .*mingw-w64\.cmake' "$src/README.md" | head -1 | sed 's/^ *//')
[ -n "$cmd" ] || { echo "FAIL: the README gives no Windows configure command" >&2; exit 1; }
echo "README: $cmd"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for entry in "$src"/* "$src"/.clang-format; do
  case "$(basename "$entry")" in
    build*) ;;  # build folders of the tree
    *) [ -e "$entry" ] && ln -s "$entry" "$work/$(basename "$entry")" ;;
  esac
done

cd "$work"
if ! eval "$cmd" >"$work/configure.log" 2>&1; then
  cat "$work/configure.log" >&2
  echo "FAIL: the README's Windows configure command failed" >&2
  exit 1
fi
# A cross build leaves out by itself what cannot be built for Windows.
grep -q '^JWW_BUILD_BENCH:BOOL=OFF$' build-windows/CMakeCache.txt ||
  { echo "FAIL: the cross build keeps the benchmarks" >&2; exit 1; }
echo "configured: $(grep -c . build-windows/CMakeCache.txt) cache entries"
