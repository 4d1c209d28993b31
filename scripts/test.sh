#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test suite headless: the
# Linux build's suites, the Linux build without a toolkit (the null windows,
# in build/null), then the Windows build's under Wine (scripts/windows.sh).
# Each runs even when an earlier one fails; ctest's summary of each stays in
# view.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --test
export QT_QPA_PLATFORM=offscreen
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test --parallel "$(nproc)"
status=0
echo "== Linux build"
ctest --test-dir build/test --output-on-failure --timeout 600 || status=1
echo "== Linux build without a toolkit"
if cmake -S . -B build/null -DQUORVEL_TOOLKIT=null -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null \
    && cmake --build build/null --parallel "$(nproc)"; then
  ctest --test-dir build/null --output-on-failure --timeout 600 || status=1
else
  status=1
fi
echo "== Windows build, under Wine"
bash scripts/windows.sh || status=1
exit $status
