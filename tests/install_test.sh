#!/usr/bin/env bash
# Installs the current build into a temporary prefix, builds the example
# program examples/consumer against the installed package with
# find_package(JwwGaibu) and runs it on the sample exchange file.
#
#   install_test.sh BUILD_DIR SOURCE_DIR CXX_COMPILER SANITIZE(0|1)
set -euo pipefail
build="$1"
src="$2"
cxx="$3"
sanitize="${4:-0}"

prefix="$(mktemp -d "${TMPDIR:-/tmp}/jwwgaibu-install.XXXXXX")"
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix/usr" >/dev/null

# The package holds the public headers, the library and its config, the
# licence, and no header of the library's own.
test -f "$prefix/usr/include/gaibu/JwwGaibu.h"
test -f "$prefix/usr/include/util/CodePage.h"
ls "$prefix"/usr/lib*/libJwwGaibu.a >/dev/null
ls "$prefix"/usr/lib*/cmake/JwwGaibu/JwwGaibuConfig.cmake >/dev/null
cmp "$src/LICENSE" "$prefix/usr/share/doc/JwwGaibu/LICENSE"
installed="$(cd "$prefix/usr/include" && find . -type f | sort | tr '\n' ' ')"
wanted="./gaibu/DynArray.h ./gaibu/JwwFields.h ./gaibu/JwwGaibu.h ./gaibu/JwwKinds.h ./gaibu/JwwRecords.h ./gaibu/TextLines.h ./util/CodePage.h ./util/KeyState.h ./util/MyFunc.h "
if [ "$installed" != "$wanted" ]; then
  echo "installed headers: $installed" >&2
  echo "expected:          $wanted" >&2
  exit 1
fi

flags=()
if [ "$sanitize" = "1" ] || [ "$sanitize" = "ON" ] || [ "$sanitize" = "TRUE" ]; then
  # The installed library was built with the sanitizers; its user links them too.
  flags=(-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined
         -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined)
fi
cmake -S "$src/examples/consumer" -B "$prefix/build" -G Ninja \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_PREFIX_PATH="$prefix/usr" "${flags[@]}" >/dev/null
cmake --build "$prefix/build" >/dev/null

out="$("$prefix/build/jww_summary" "$src/examples/JWC_TEMP.TXT")"
echo "$out"
expect() {
  if ! grep -qxF -- "$1" <<<"$out"; then
    echo "missing line: $1" >&2
    exit 1
  fi
}
expect 'drawing: C:\JWW\図面\木造2階建住宅 1F平面図.jww'
expect 'paper: 420 x 297'
expect 'entities: 87'
expect '  lines: 46'
expect '  dimensions: 4'
expect '  solids sg: 1'
expect 'layer group 1: 1階平面図'

# A file that is not there is status 2.
if "$prefix/build/jww_summary" "$prefix/missing.txt" 2>/dev/null; then
  echo "a missing file was read" >&2
  exit 1
fi
echo "install test passed"
