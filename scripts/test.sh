#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test suite headless: the
# Linux build's suites, then the Windows build's under Wine (scripts/windows.sh).
# Both run even when the first fails; ctest's summary of each stays in view.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --test
export QT_QPA_PLATFORM=offscreen
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test --parallel "$(nproc)"
status=0
echo "== Linux build"
ctest --test-dir build/test --output-on-failure --timeout 600 || status=1
echo "== Windows build, under Wine"
bash scripts/windows.sh || status=1
exit $status
