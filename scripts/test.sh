#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test suite headless: the
# Linux build's suites, the Linux build without a toolkit (the null windows,
# in build/null), then the Windows build's under Wine (scripts/windows.sh).
# Each runs even when an earlier one fails; ctest's summary of each stays in
# view. Suites run side by side (scripts/common.sh), save those that share a
# desktop or an X server.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
bash scripts/deps.sh --test
export QT_QPA_PLATFORM=offscreen

# Builds and runs one build's suites; NAME names it in the account of time.
build_and_run() {
  local name=$1 dir=$2
  shift 2
  local start=$SECONDS
  quorvel_configure "$dir" "$@" && cmake --build "$dir" --parallel "$(nproc)" || return 1
  quorvel_time "$name build" $((SECONDS - start))
  start=$SECONDS
  local status=0
  ctest --test-dir "$dir" --output-on-failure --timeout 1200 -j "$(quorvel_test_jobs)" || status=1
  quorvel_time "$name suites" $((SECONDS - start))
  return $status
}

# Optimised as released, with the files and lines a debugger or a crash's
# backtrace shows (-g1: a quarter less compile time than full debug
# information).
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
status=0
echo "== Linux build"
build_and_run Linux build/test "${flags[@]}" || status=1
echo "== Linux build without a toolkit"
build_and_run "No toolkit" build/null -DQUORVEL_TOOLKIT=null "${flags[@]}" || status=1
echo "== Windows build, under Wine"
bash scripts/windows.sh || status=1
exit $status
