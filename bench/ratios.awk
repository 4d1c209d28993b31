# compare.sh's summary of timings taken in alternating rounds, for the
# comparisons timed outside the benchmark's own process.
#
# Input, one line per timing, fields separated by tabs:
#   ROUND  NAME  SECONDS  [PROCESSOR_SECONDS]
# each NAME timed once per ROUND. Variables (awk -v):
#   num    the name set against each of the others: the ratios are
#          num / other, round by round (below 1: num is faster)
#   bytes  the bytes each timing covered, for MB/s (optional)
# Prints each name's minimum and median, then each ratio as the minimum and
# the median of the per-round ratios (the two ran back to back, under the same
# load), and the fastest round over the fastest, which a round that disturbed
# only the other side does not lean towards num as the minimum does.
BEGIN { FS = "\t" }

{
  if (!(($2) in seen)) { seen[$2] = 1; names[n++] = $2 }
  if (!(($1) in isRound)) { isRound[$1] = 1; rounds[r++] = $1 }
  t[$1, $2] = $3
  if (NF >= 4) cpu[$1, $2] = $4; else noCpu = 1
  if (length($2) > width) width = length($2)
}

function sorted(a, k,   i, j, x) {
  for (i = 1; i < k; i++) {
    x = a[i]
    for (j = i - 1; j >= 0 && a[j] > x; j--) a[j + 1] = a[j]
    a[j + 1] = x
  }
}
function median(a, k) {
  sorted(a, k)
  return k % 2 ? a[int(k / 2)] : (a[k / 2 - 1] + a[k / 2]) / 2
}
function minimum(a, k,   i, m) {
  m = a[0]
  for (i = 1; i < k; i++) if (a[i] < m) m = a[i]
  return m
}

END {
  for (i = 0; i < n; i++) {
    k = 0
    for (j = 0; j < r; j++) if ((rounds[j], names[i]) in t) v[k++] = t[rounds[j], names[i]]
    lo = minimum(v, k); mid = median(v, k)
    printf "%-*s  min %.4f s, median %.4f s", width, names[i], lo, mid
    if (bytes) printf " (%7.1f MB/s)", bytes / mid / 1e6
    if (!noCpu) {
      k = 0
      for (j = 0; j < r; j++) if ((rounds[j], names[i]) in cpu) v[k++] = cpu[rounds[j], names[i]]
      printf "   processor: median %.4f s", median(v, k)
    }
    printf "   (%d rounds)\n", k
  }
  for (i = 0; i < n; i++) {
    if (names[i] == num) continue
    k = 0
    for (j = 0; j < r; j++)
      if (((rounds[j], num) in t) && ((rounds[j], names[i]) in t)) {
        v[k] = t[rounds[j], num] / t[rounds[j], names[i]]
        if (!noCpu) c[k] = cpu[rounds[j], num] / cpu[rounds[j], names[i]]
        k++
      }
    lo = minimum(v, k); mid = median(v, k)
    k2 = 0
    for (j = 0; j < r; j++) if ((rounds[j], num) in t) a[k2++] = t[rounds[j], num]
    fastNum = minimum(a, k2)
    k2 = 0
    for (j = 0; j < r; j++) if ((rounds[j], names[i]) in t) a[k2++] = t[rounds[j], names[i]]
    printf "ratio %s / %s (time): min %.3f, median %.3f, fastest / fastest %.3f", num, names[i], lo, mid,
           fastNum / minimum(a, k2)
    if (!noCpu) printf "   (processor time: min %.3f, median %.3f)", minimum(c, k), median(c, k)
    printf "\n"
  }
}
