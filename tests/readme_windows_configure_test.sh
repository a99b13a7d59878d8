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
# The window is the Win32 one.
grep -q 'winapp/CMakeFiles/q418\.dir' build-windows/build.ninja ||
  { echo "FAIL: the Windows build has no Win32 window" >&2; exit 1; }
echo "configured: $(grep -c . build-windows/CMakeCache.txt) cache entries"
# Asking for the Qt window instead stops the configure with a message that
# says why, rather than building it in the Win32 window's place.
if eval "$cmd -DJWW_BUILD_APP=ON" >"$work/qt.log" 2>&1; then
  echo "FAIL: a Windows configure with -DJWW_BUILD_APP=ON went on" >&2
  exit 1
fi
grep -q 'JWW_BUILD_APP builds the Qt window' "$work/qt.log" ||
  { cat "$work/qt.log" >&2; echo "FAIL: no message for -DJWW_BUILD_APP=ON" >&2; exit 1; }
