#!/usr/bin/env bash
# The program's MD5 side by side with OpenSSL's and coreutils', on this machine.
#
#   1. Whole processes on a cached 1 GiB file of random bytes, timed by
#      hyperfine: the benchmark's file mode (the program's own HashFile path,
#      printing only the digest), `openssl dgst -md5`, `md5sum`. Ratios of the
#      medians, ours over theirs (time; below 1 is faster).
#   2. The in-process comparison with OpenSSL (libcrypto), alternating over
#      the same bytes: that file, and a 256 MiB buffer in memory.
#      And the program's path computing SHA-256 in the same read, against
#      MD5 alone and the system's SHA-256 alone over the same reads.
#   3. Peak resident memory of the program's path for a 4 GiB sparse file and
#      for a 1 MiB file: it must stay flat (within 1 MiB).
#
# Usage: bench/compare.sh [DIR]
#   DIR holds the test files and keeps them for the next run (1 GiB of real
#   data; the 4 GiB file is sparse). Without DIR a temporary folder is used
#   and removed afterwards.
#   QUORVEL_BENCH=/path/to/quorvel_bench uses a benchmark already built;
#   otherwise it is built in build/bench (Release).
#   RUNS=n sets hyperfine's runs per command (default 5).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=${RUNS:-5}

for tool in hyperfine openssl md5sum cmake; do
  command -v "$tool" >/dev/null || { echo "compare.sh: $tool is missing" >&2; exit 1; }
done

bench=${QUORVEL_BENCH:-}
if [ -z "$bench" ]; then
  cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=ON >/dev/null
  cmake --build build/bench --target quorvel_bench --parallel "$(nproc)" >/dev/null
  bench=$root/build/bench/bench/quorvel_bench
fi

if [ $# -ge 1 ]; then
  dir=$1
  mkdir -p "$dir"
else
  dir=$(mktemp -d)
  trap 'rm -rf "$dir"' EXIT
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

echo
echo "== whole process, cached 1 GiB file (hyperfine, $runs runs each)"
csv=$dir/hyperfine.csv
hyperfine --shell=none --warmup 1 --runs "$runs" --style basic --export-csv "$csv" \
  -n ours "$bench --hash-only $big" \
  -n "openssl dgst -md5" "openssl dgst -md5 $big" \
  -n md5sum "md5sum $big"
# The CSV's columns: command,mean,stddev,median,user,system,min,max. Besides
# the wall-clock medians, the mean processor time (user + system), which
# leaves out the time a process waited for a processor on a busy machine.
awk -F, -v gib=1073741824 '
  NR > 1 { median[$1] = $4; cpu[$1] = $5 + $6; order[n++] = $1 }
  END {
    print ""
    for (i = 0; i < n; i++)
      printf "%-18s median %.3f s  %7.1f MB/s   processor %.3f s\n", order[i], median[order[i]],
             gib / median[order[i]] / 1e6, cpu[order[i]]
    printf "ratio ours / openssl dgst -md5 (time): %.3f   (processor time: %.3f)\n",
           median["ours"] / median["openssl dgst -md5"], cpu["ours"] / cpu["openssl dgst -md5"]
    printf "ratio ours / md5sum (time):            %.3f   (processor time: %.3f)\n",
           median["ours"] / median["md5sum"], cpu["ours"] / cpu["md5sum"]
  }' "$csv"

echo
echo "== in process, alternating with OpenSSL's MD5: the 1 GiB file"
"$bench" "$big" --rounds 5
echo
echo "== in process: SHA-256 in the same read, against each digest alone (the 1 GiB file)"
"$bench" --with-sha256 "$big" --rounds 5
echo
echo "== in process, alternating with OpenSSL's MD5: 256 MiB in memory"
"$bench" --memory 256 --rounds 9

echo
echo "== peak resident memory of the program's path"
rss() { "$bench" --hash-only "$1" --peak-rss 2>&1 >/dev/null | sed -n 's/^peak resident memory: \([0-9]*\) KiB$/\1/p'; }
rssSmall=$(rss "$small")
rssSparse=$(rss "$sparse")
echo "1 MiB file:        $rssSmall KiB"
echo "4 GiB sparse file: $rssSparse KiB"
delta=$((rssSparse - rssSmall))
echo "difference:        $delta KiB ($([ "${delta#-}" -le 1024 ] && echo "flat, within 1 MiB" || echo "NOT flat"))"
