#!/usr/bin/env bash
# The Windows build: installs what is missing (MinGW-w64, Wine), cross-builds
# in build/windows and runs its test suites under Wine through ctest.
#
# Usage: bash scripts/windows.sh          build and run the suites
#        bash scripts/windows.sh --build  build only
#
# Wine runs in a prefix of the build's own (build/windows/wineprefix, made
# once), with the environment cmake/wine-run.sh sets. One Wine server serves
# the whole run, and Wine's background services are started before ctest with
# nothing of ctest's to inherit; the server is ended at the end, also when the
# suites fail.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
bash scripts/deps.sh --windows

build=build/windows
start=$SECONDS
# Release: debug information would only slow the static linking (nearly three
# times the build time), and no debugger runs under Wine here.
quorvel_configure "$build" --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release
# The compiler's lines go to a log, so that the Linux suites' summary before
# this stays in view; the log is shown when the build fails or warns.
if ! cmake --build "$build" --parallel "$(nproc)" >"$build/build.log" 2>&1; then
  cat "$build/build.log" >&2
  exit 1
fi
grep -E 'warning:' "$build/build.log" >&2 || true
echo "windows.sh: cross-built in $((SECONDS - start)) s (log: $build/build.log)"
quorvel_time "Windows build" $((SECONDS - start))
[ "${1:-}" = "--build" ] && exit 0

cmake/wine-run.sh --prepare "$build"
export WINEPREFIX=$PWD/$build/wineprefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
wine cmd /c exit 0 </dev/null >/dev/null 2>&1
echo "windows.sh: Wine ready after $((SECONDS - start)) s; the suites follow"

# ctest's own summary closes the output.
start=$SECONDS
status=0
ctest --test-dir "$build" --output-on-failure --timeout 1200 --no-tests=error -j "$(quorvel_test_jobs)" || status=1
quorvel_time "Windows suites" $((SECONDS - start))
exit $status
