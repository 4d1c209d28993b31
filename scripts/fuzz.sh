#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build/fuzz, and runs each for a bounded time
# from its checked-in seed corpus. Any crash, sanitizer report, failed check,
# leak, slow input or memory blow-up fails the run.
#
# Usage: bash scripts/fuzz.sh [seconds per target, default 60]
#
#   fuzz_decode  DecodeString on arbitrary bytes; seeds in tests/fuzz/corpus/decode
#   fuzz_digest  MD5Update/MD5UpdateBuffer in arbitrary pieces, through every
#                MD5 block kernel the build has, against OpenSSL's
#                MD5; seeds in tests/fuzz/corpus/digest
#   fuzz_checksumfile  the checksum list's reader (whole and in pieces),
#                DigestsFor, the verdict's rules (red only for a digest of
#                the name tried under every kind it may be) and FindDigest on
#                arbitrary bytes, entries written back and read again; seeds
#                in tests/fuzz/corpus/checksumfile, among them every form the
#                corpus's real tools write (form-*)
#
# The seed corpus is copied to a temporary folder first: libFuzzer adds the
# inputs it finds interesting to the corpus folder it runs on, and a run must
# never write into the repository. An input that fails is saved in
# build/fuzz/crashes/<target>/ (crash-*, leak-*, timeout-*, oom-*).
#
# A failing input, found here or in a longer run of your own, joins the corpus
# as a regression case:
#   1. Reproduce it (libFuzzer runs a file given instead of a folder once):
#        build/fuzz/tests/fuzz/fuzz_decode build/fuzz/crashes/decode/crash-<sha1>
#   2. Fix the fault; the same command must then pass.
#   3. Copy the input into the target's seed corpus under a name that says what
#      it exercises, e.g. tests/fuzz/corpus/decode/regress-nul-after-padding,
#      and commit it with the fix. Every run replays each seed before it
#      mutates anything, so the case is checked on every CI run from then on.
# A longer local run: bash scripts/fuzz.sh 3600
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
bash scripts/deps.sh --test

seconds=${1:-60}
targets=(decode digest checksumfile)
build=build/fuzz

# The libraries the targets link are built with the same compiler and the
# same sanitizers; tests/fuzz/CMakeLists.txt adds libFuzzer's coverage
# instrumentation to the code under test. Only the targets are built.
build_start=$SECONDS
quorvel_configure "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DQUORVEL_SANITIZE=address,undefined \
  -DQUORVEL_BUILD_FUZZ=ON -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=OFF
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]/#/fuzz_}"
quorvel_time "fuzz build" $((SECONDS - build_start))

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

# One target's run; its exit status is the run's.
fuzz_one() {
  local t=$1
  local crashes=$build/crashes/$t
  mkdir -p "$crashes"
  cp -R "tests/fuzz/corpus/$t" "$work/$t"
  # -timeout: one input taking seconds means a hang (each input is small).
  "$build/tests/fuzz/fuzz_$t" "$work/$t" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$crashes/" -print_final_stats=1 2>"$work/$t.log"
}

# Where there are cores enough, the targets run side by side, each with a
# core of its own for its whole time; on fewer, one after the other, so that
# none gets less than its time's worth of a core.
parallel=0
[ "$(nproc)" -ge $((${#targets[@]} + 1)) ] && parallel=1
status=0
start=$SECONDS
declare -A running
for t in "${targets[@]}"; do
  echo "== fuzz_$t: ${seconds} s from $(ls "tests/fuzz/corpus/$t" | wc -l) seeds"
  if [ $parallel -eq 1 ]; then
    fuzz_one "$t" &
    running[$t]=$!
  else
    fuzz_one "$t" && running[$t]=ok || running[$t]=failed
  fi
done
for t in "${targets[@]}"; do
  result=${running[$t]}
  if [ "$result" != ok ] && [ "$result" != failed ]; then
    wait "$result" && result=ok || result=failed
  fi
  if [ "$result" = failed ]; then
    status=1
    tail -n 80 "$work/$t.log" >&2
    echo "fuzz_$t FAILED; the failing input is in $build/crashes/$t/" >&2
  else
    echo "fuzz_$t:"
    grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added|stat::peak_rss_mb)' "$work/$t.log" || true
    echo "fuzz_$t: corpus grew from $(ls "tests/fuzz/corpus/$t" | wc -l) to $(ls "$work/$t" | wc -l) inputs"
  fi
done
quorvel_time "fuzz runs" $((SECONDS - start))
echo "fuzz.sh: $([ $status -eq 0 ] && echo passed || echo FAILED) in $((SECONDS - start)) s of fuzzing"
exit $status
