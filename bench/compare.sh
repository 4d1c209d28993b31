#!/usr/bin/env bash
# The program's MD5 side by side with OpenSSL's and coreutils', on this machine.
# Every comparison alternates its contenders round after round and gives its
# ratio as "min X, median Y" of the per-round ratios (time, ours over theirs:
# below 1 is faster), and the fastest round of one over the fastest of the
# other, which a round that disturbed only the other side cannot pull down.
#
#   0. The machine: processor, cores, and the clock it runs at, measured with
#      a chain of dependent additions (the nominal clock the system reports
#      is not the one the core runs at).
#   1. Whole processes on a cached 1 GiB file of random bytes, one hyperfine
#      run of each per round: the benchmark's file mode (the program's own
#      HashFile path, printing only the digest), `openssl dgst -md5`,
#      `md5sum`.
#   1b. Two equal cached 1 GiB files compared by quorvel-check, against
#      md5sum of one of them (whole processes, alternating).
#   2. The in-process comparisons, alternating over the same bytes: HashFile
#      against OpenSSL (libcrypto) over the same reads of that file; HashFile
#      against the same bytes already in memory; the program's path computing
#      SHA-256 in the same read, against MD5 alone and the system's SHA-256
#      alone; a 256 MiB buffer in memory against OpenSSL; and cycles per byte
#      in cache, at the running clock.
#   3. The Windows build under Wine against the Linux build, HashFile on the
#      same cached file, when a MinGW-w64 cross-compiler and Wine are here
#      (cross-built in build/bench-windows).
#   4. Peak resident memory of the program's path for a 4 GiB sparse file and
#      for a 1 MiB file: it must stay flat (within 1 MiB).
#
# Usage: bench/compare.sh [DIR]
#   DIR holds the test files and keeps them for the next run (1 GiB of real
#   data; the 4 GiB file is sparse). Without DIR a temporary folder is used
#   and removed afterwards.
#   QUORVEL_BENCH=/path/to/quorvel_bench uses a benchmark already built (with
#   quorvel_filebench beside it); otherwise both are built in build/bench
#   (Release).
#   RUNS=n sets the rounds of whole processes (default 7).
#   WINE_PAIRS=n sets the Linux/Wine process pairs (default 5, 3 rounds each;
#   0 leaves the Windows build out).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=${RUNS:-7}
winePairs=${WINE_PAIRS:-5}

for tool in hyperfine openssl md5sum cmake; do
  command -v "$tool" >/dev/null || { echo "compare.sh: $tool is missing" >&2; exit 1; }
done

bench=${QUORVEL_BENCH:-}
if [ -z "$bench" ]; then
  cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=ON >/dev/null
  cmake --build build/bench --target quorvel_bench quorvel_filebench quorvel-check --parallel "$(nproc)" >/dev/null
  bench=$root/build/bench/bench/quorvel_bench
fi
filebench=$(dirname "$bench")/quorvel_filebench
# The console verifier of the same build, for two files compared.
check=$(dirname "$(dirname "$bench")")/src/console/quorvel-check

# What the end undoes: the temporary folder, and the Wine server started for
# the Windows build's rounds.
cleanup=()
trap 'for c in "${cleanup[@]}"; do eval "$c"; done' EXIT

if [ $# -ge 1 ]; then
  dir=$1
  mkdir -p "$dir"
else
  dir=$(mktemp -d)
  cleanup+=('rm -rf "$dir"')
fi

big=$dir/random-1GiB.bin
small=$dir/random-1MiB.bin
sparse=$dir/sparse-4GiB.bin
if [ ! -f "$big" ] || [ "$(stat -c %s "$big")" -ne $((1 << 30)) ]; then
  echo "making $big"
  head -c $((1 << 30)) /dev/urandom >"$big.part" && mv "$big.part" "$big"
fi
[ -f "$small" ] || head -c $((1 << 20)) /dev/urandom >"$small"
rm -f "$sparse" && truncate -s 4G "$sparse"
cat "$big" >/dev/null # into the page cache

echo "== machine"
echo "cpu:       $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) cores"
echo "clock:     $("$bench" --clock) running (dependent adds, before the rounds);" \
  "nominal $(sed -n 's/^cpu MHz[[:space:]]*: *\([0-9]*\).*/\1/p' /proc/cpuinfo | head -1) MHz (/proc/cpuinfo)"
echo "compiler:  $(c++ --version | head -1)"
echo "openssl:   $(openssl version)"
echo "md5sum:    $(md5sum --version | head -1)"
echo "benchmark: $bench"
echo "load:      $(cut -d" " -f1-3 /proc/loadavg) (1, 5, 15 min; figures are only as quiet as the machine)"

echo
echo "== digests of the 1 GiB file"
ours=$("$bench" --hash-only "$big")
theirs=$(openssl dgst -md5 -r "$big" | cut -d' ' -f1)
coreutils=$(md5sum "$big" | cut -d' ' -f1)
printf '%-8s %s\n' ours "$ours" openssl "$theirs" md5sum "$coreutils"
if [ "$ours" != "$theirs" ] || [ "$ours" != "$coreutils" ]; then
  echo "compare.sh: the digests differ" >&2
  exit 1
fi

# Times the commands in $commands (named by $names) for $runs rounds into
# the file, a line per timing as ratios.awk reads it: one hyperfine call per
# round, each starting one command further on, so that they alternate under
# the same load. The CSV's columns: command,mean,stddev,median,user,system,
# min,max (one run: all the same).
alternate() {
  local timings=$1 round k i count=${#commands[@]}
  : >"$timings"
  for ((round = 0; round < runs; round++)); do
    local args=()
    for ((k = 0; k < count; k++)); do
      i=$(((k + round) % count))
      args+=(-n "${names[i]}" "${commands[i]}")
    done
    hyperfine --shell=none --runs 1 --style none --export-csv "$dir/round.csv" "${args[@]}" >/dev/null
    awk -F, -v round="$round" 'NR > 1 { printf "%s\t%s\t%s\t%s\n", round, $1, $4, $5 + $6 }' \
      "$dir/round.csv" >>"$timings"
  done
}

echo
echo "== whole process, cached 1 GiB file: $runs rounds, one hyperfine run of each per round"
# The three alternate under the same load as the in-process comparisons do;
# the digests above were their warm-up.
names=(ours "openssl dgst -md5" md5sum)
commands=("$bench --hash-only $big" "openssl dgst -md5 $big" "md5sum $big")
alternate "$dir/whole-process.tsv"
awk -v num=ours -v bytes=$((1 << 30)) -f bench/ratios.awk "$dir/whole-process.tsv"

echo
echo "== two equal cached 1 GiB files compared (quorvel-check FILE COPY), against md5sum of one: $runs rounds"
# The second file is read and compared in the same read as the first is
# hashed: the whole check should take little more than one file's digest.
copy=$dir/random-1GiB-copy.bin
if [ ! -f "$copy" ] || ! cmp -s "$big" "$copy"; then
  cp "$big" "$copy"
fi
cat "$big" "$copy" >/dev/null
if [ -x "$check" ]; then
  "$check" "$big" "$copy" | grep -qx "файлы совпадают" || { echo "compare.sh: quorvel-check finds the copy different" >&2; exit 1; }
  names=("two files" md5sum)
  commands=("$check $big $copy" "md5sum $big")
  alternate "$dir/two-files.tsv"
  awk -v num="two files" -v bytes=$((1 << 30)) -f bench/ratios.awk "$dir/two-files.tsv"
else
  echo "no quorvel-check beside $bench: left out"
fi

echo
echo "== in process, alternating with OpenSSL's MD5 over the same reads: the 1 GiB file"
"$bench" "$big" --rounds 5
echo
echo "== in process: HashFile on the cached 1 GiB file against the same bytes already in memory"
"$bench" --file-vs-memory "$big" --rounds 5
echo
echo "== in process: SHA-256 in the same read, against each digest alone (the 1 GiB file)"
"$bench" --with-sha256 "$big" --rounds 5
echo
echo "== in process, alternating with OpenSSL's MD5: 256 MiB in memory"
"$bench" --memory 256 --rounds 9
echo
echo "== in process: cycles per byte in cache, at the running clock"
"$bench" --cycles

echo
echo "== the Windows build under Wine against the Linux build: HashFile on the cached 1 GiB file"
if [ "$winePairs" -gt 0 ] && command -v x86_64-w64-mingw32-g++-posix >/dev/null && command -v wine >/dev/null \
  && command -v winepath >/dev/null; then
  winBuild=build/bench-windows
  cmake -S . -B "$winBuild" --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=ON >/dev/null
  cmake --build "$winBuild" --target quorvel_filebench --parallel "$(nproc)" >"$winBuild/bench-build.log" 2>&1 \
    || { cat "$winBuild/bench-build.log" >&2; exit 1; }
  cmake/wine-run.sh --prepare "$winBuild"
  # The environment wine-run.sh gives each program, here for winepath and
  # the one server that serves every round (started once, so that no round
  # waits for it; its start-up is outside each process's timings anyway).
  export WINEPREFIX=$root/$winBuild/wineprefix WINEARCH=win64 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
  wineserver -p
  cleanup+=('wineserver -k 2>/dev/null || true')
  winBig=$(winepath -w "$big")
  echo "wine:      $(wine --version 2>/dev/null), $(x86_64-w64-mingw32-g++-posix --version | head -1)"
  echo "file:      $winBig under Wine; $winePairs pairs of processes of 3 rounds each, either first by turns"
  # One process per side and pair; its rounds pair up with the other side's
  # rounds of the same number.
  timings=$dir/windows.tsv
  : >"$timings"
  side() {
    local name=$1 pair=$2
    shift 2
    # Windows' standard output ends its lines with CR LF.
    "$@" --rounds 3 | tr -d '\r' | awk -v name="$name" -v pair="$pair" -v digest="$dir/$name.digest" '
      /^round / { sub(":", "", $2); printf "%s.%s\t%s\t%s\n", pair, $2, name, $3 }
      /^digest / { print $2 >digest }' >>"$timings"
    [ "$(cat "$dir/$name.digest")" = "$ours" ] || { echo "compare.sh: the $name build's digest differs" >&2; exit 1; }
  }
  for ((pair = 0; pair < winePairs; pair++)); do
    if ((pair % 2 == 0)); then
      side linux "$pair" "$filebench" "$big"
      side wine "$pair" cmake/wine-run.sh "$winBuild/bench/quorvel_filebench.exe" "$winBig"
    else
      side wine "$pair" cmake/wine-run.sh "$winBuild/bench/quorvel_filebench.exe" "$winBig"
      side linux "$pair" "$filebench" "$big"
    fi
  done
  awk -v num=wine -v bytes=$((1 << 30)) -f bench/ratios.awk "$timings"
else
  echo "left out: needs x86_64-w64-mingw32-g++-posix, wine and winepath (WINE_PAIRS=$winePairs)"
fi
echo
echo "== peak resident memory of the program's path"
rss() { "$bench" --hash-only "$1" --peak-rss 2>&1 >/dev/null | sed -n 's/^peak resident memory: \([0-9]*\) KiB$/\1/p'; }
rssSmall=$(rss "$small")
rssSparse=$(rss "$sparse")
echo "1 MiB file:        $rssSmall KiB"
echo "4 GiB sparse file: $rssSparse KiB"
delta=$((rssSparse - rssSmall))
echo "difference:        $delta KiB ($([ "${delta#-}" -le 1024 ] && echo "flat, within 1 MiB" || echo "NOT flat"))"
