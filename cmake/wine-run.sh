#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine, for ctest (CMake's
# cross-compiling emulator) and by hand:
#   cmake/wine-run.sh PROGRAM.exe [ARGS...]
#   cmake/wine-run.sh --prepare BUILD_DIR    (make the build's prefix, if missing)
#   cmake/wine-run.sh --log-pixels DPI PROGRAM.exe [ARGS...]
#       runs it on a screen of DPI pixels per inch: the prefix's LogPixels,
#       which each program reads as it starts, set for the run and taken back
#       after it, so no other program with windows may run in the prefix
#       meanwhile (ctest's RESOURCE_LOCK "desktop");
#
# Each build has a Wine prefix of its own, BUILD_DIR/wineprefix, found from the
# program's path (the folder above it that holds CMakeCache.txt). The
# environment is what keeps Wine quiet and honest in CI:
#   WINEDEBUG=-all                 no debug channels on standard error;
#   mscoree,mshtml=                no offer to install .NET or Gecko;
#   winemenubuilder.exe=d          no menu entries written into the home folder;
#   winedbg.exe=d                  a crash ends the program with a failing exit
#                                  code instead of exit code 0 or a crash dialog.
# The prefix uses Wine's null graphics driver, so windows can be created and
# driven without an X server.
set -euo pipefail

export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"

prepare() {
  export WINEPREFIX=$1/wineprefix
  [ -f "$WINEPREFIX/.quorvel-ready" ] && return 0
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.quorvel-ready" ]; then
      wine wineboot --init </dev/null >/dev/null 2>&1
      wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /t REG_SZ /d null /f </dev/null >/dev/null 2>&1
      wineserver -w
      touch "$WINEPREFIX/.quorvel-ready"
    fi
  ) 9>"$WINEPREFIX.lock"
}

if [ "${1:-}" = "--prepare" ]; then
  prepare "$(cd "$2" && pwd)"
  exit 0
fi

dpi=
if [ "${1:-}" = "--log-pixels" ]; then
  dpi=$2
  shift 2
fi

program=$1
build=$(cd "$(dirname "$program")" && pwd)
while [ "$build" != / ] && [ ! -f "$build/CMakeCache.txt" ]; do build=$(dirname "$build"); done
[ -f "$build/CMakeCache.txt" ] || { echo "wine-run.sh: $program is not inside a build folder" >&2; exit 2; }
prepare "$build"

# The first program of a Wine session starts Wine's background services, which
# inherit its standard output; whoever reads that output to its end (ctest)
# would then wait for them. Start them here with nothing to inherit; when they
# already run this costs a fraction of a second.
wine cmd /c exit 0 </dev/null >/dev/null 2>&1
if [ -z "$dpi" ]; then
  exec wine "$@"
fi
key='HKCU\Control Panel\Desktop'
trap 'wine reg delete "$key" /v LogPixels /f </dev/null >/dev/null 2>&1 || true' EXIT
wine reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f </dev/null >/dev/null 2>&1
wine "$@"
