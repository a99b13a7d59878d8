#!/usr/bin/env bash
# Starts Wine for the Windows tests of a cross build, before any of them runs
# a Windows program: a wineserver that stays until the tests end
# (`wineserver -k` then), and the prefix made or brought up to date by
# wineboot, which starts Wine's own service processes.
#
# Those processes outlive the program that made them start and keep the
# output handles it gave them. Were the first of them started by a test's
# program, they would hold that program's output pipe open, and whoever
# reads it to its end would wait for ever. Started here, with their output
# going nowhere, they hold nothing of any test's.
#
# Takes WINEPREFIX and the rest from the environment the tests are given
# (cmake/WineTests.cmake). Exit status 77 (skipped) without Wine.
set -euo pipefail
for tool in wine wineserver wineboot; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed" >&2; exit 77; }
done
: "${WINEPREFIX:?the Wine prefix of the tests}"
mkdir -p "$WINEPREFIX"
# -p: persistent, until killed; with a timeout it would end Wine's own
# processes a second after the last program, and the next program would
# start them anew. The server goes to the background once it listens; no
# output of it reaches ctest. It fails when a server of this prefix runs
# already (one left by an interrupted run), which serves as well.
wineserver -p </dev/null >/dev/null 2>&1 || true
wineboot -i </dev/null >/dev/null 2>&1 || { echo "FAIL: wineboot -i" >&2; exit 1; }
# A program's output read through a pipe now ends with the program.
said=$(wine cmd /c echo ready </dev/null 2>/dev/null | tr -d '\r')
[ "$said" = ready ] || { echo "FAIL: cmd under Wine said [$said]" >&2; exit 1; }
echo "wineserver and Wine's services running for $WINEPREFIX"
