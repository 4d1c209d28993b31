#!/usr/bin/env bash
# Builds the test suites with the sanitizers and runs them headless; any
# sanitizer report fails the run.
#
#   AddressSanitizer + UndefinedBehaviorSanitizer (with LeakSanitizer):
#     every suite, built in build/asan.
#   ThreadSanitizer: the suites where threads meet (the thread class, the
#     worker, the main window and the stop/close stress loop), built in
#     build/tsan. Suites named here that do not exist yet run once they do.
#
# Usage: bash scripts/sanitize.sh [asan|tsan]   (no argument: both)
#
# GCC is used: Debian builds Qt with it, so the sanitizer runtimes and the
# C++ library are the ones Qt already works with. Qt itself is not built with
# the sanitizers; where that alone causes a false report, the exact frame is
# suppressed in tests/sanitizers/ with the reason beside it. Our own code is
# never suppressed.
#
# Reports go to files (log_path) as well as failing the process, so that a
# report from a child process whose exit status a test does not look at still
# fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
bash scripts/deps.sh --test

root=$PWD
suppressions=$root/tests/sanitizers
what=${1:-all}
case $what in
  all | asan | tsan) ;;
  *) echo "usage: $0 [asan|tsan]" >&2; exit 2 ;;
esac

export QT_QPA_PLATFORM=offscreen
tsan_suites='^(tst_thread|tst_checksession|tst_worker|tst_worker_linux|tst_mainwindow|tst_hostile|tst_stress|tst_windowcontract|tst_mainscenarios)$'

# -O1 keeps the suites quick and the stacks readable; no NDEBUG, so assertions
# stay on. -g1 gives the reports their files and lines (all they print) at
# three quarters of the compile time of full debug information. With a test
# regex, only the suites it selects are built (each suite's target bears its
# name).
build() {
  local dir=$1 sanitizers=$2 regex=${3:-} name=$4
  local start=$SECONDS
  quorvel_configure "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=g++ \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    -DQUORVEL_SANITIZE="$sanitizers" \
    -DQUORVEL_BUILD_TESTS=ON -DQUORVEL_BUILD_BENCH=OFF -DQUORVEL_BUILD_FUZZ=OFF
  local targets=()
  if [ -n "$regex" ]; then
    mapfile -t targets < <(ctest --test-dir "$dir" -N -R "$regex" | sed -n 's/^ *Test *#[0-9]*: *//p')
    [ ${#targets[@]} -gt 0 ] || { echo "no test suite matches $regex" >&2; return 1; }
    targets=(--target "${targets[@]}")
  fi
  cmake --build "$dir" --parallel "$(nproc)" "${targets[@]}" || return 1
  quorvel_time "$name build" $((SECONDS - start))
}

# Fails when the run left any report file behind, and shows them.
check_reports() {
  local logs=$1 name=$2
  if compgen -G "$logs/*" >/dev/null; then
    echo "$name: sanitizer reports:" >&2
    for f in "$logs"/*; do
      echo "---- $f" >&2
      cat "$f" >&2
    done
    return 1
  fi
}

run_asan() {
  local logs=$root/build/asan/sanitizer-logs
  build build/asan address,undefined "" ASan || return 1
  local start=$SECONDS
  rm -rf "$logs" && mkdir -p "$logs" && chmod 1777 "$logs"  # the unprivileged child writes here too
  export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1:log_path=$logs/asan"
  export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$logs/ubsan"
  local status=0
  ctest --test-dir build/asan --output-on-failure --timeout 1800 -j "$(quorvel_test_jobs)" || status=$?
  check_reports "$logs" "ASan/UBSan" || status=1
  quorvel_time "ASan suites" $((SECONDS - start))
  unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
  return $status
}

run_tsan() {
  local logs=$root/build/tsan/sanitizer-logs
  build build/tsan thread "$tsan_suites" TSan || return 1
  local start=$SECONDS
  rm -rf "$logs" && mkdir -p "$logs" && chmod 1777 "$logs"  # the unprivileged child writes here too
  # die_after_fork=0: once a suite has started a program through QProcess
  # (whose child execs at once), the sanitizer takes the suite itself for the
  # child of a threaded fork and would end it at the next thread it starts
  # (seen with Qt 6.4: the program started, then the file dialog's thread).
  export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1:die_after_fork=0:suppressions=$suppressions/tsan.supp:print_suppressions=0:log_path=$logs/tsan"
  local status=0
  ctest --test-dir build/tsan --output-on-failure --timeout 1800 --no-tests=error -R "$tsan_suites" \
    -j "$(quorvel_test_jobs)" || status=$?
  check_reports "$logs" "TSan" || status=1
  quorvel_time "TSan suites" $((SECONDS - start))
  unset TSAN_OPTIONS
  return $status
}

status=0
start=$SECONDS
if [ "$what" != tsan ]; then run_asan || status=1; fi
if [ "$what" != asan ]; then run_tsan || status=1; fi
echo "sanitize.sh: $([ $status -eq 0 ] && echo passed || echo FAILED) in $((SECONDS - start)) s"
exit $status
