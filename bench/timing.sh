# Shared by the benchmark scripts (sourced): timing of whole commands, one table row.
# times COMMAND...: the best wall time of $runs runs and the median of their
# processor time (user and system), in seconds, then the peak resident set in KB
# ("-" without /usr/bin/time). On a busy machine the processor time is the
# steadier figure (the kernel counts it in clock ticks: coarse on short runs).
times() {
  local TIMEFORMAT='%3U %3S' walls= user_log peak=-
  user_log=$(mktemp)
  for _ in $(seq "$runs"); do
    local t0 t1
    t0=$EPOCHREALTIME
    { time "$@" >/dev/null; } 2>>"$user_log"
    t1=$EPOCHREALTIME
    walls="$walls $(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }')"
  done
  if [ -x /usr/bin/time ]; then
    peak=$(/usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1)
  fi
  local wall user
  wall=$(echo $walls | tr ' ' '\n' | sort -g | head -1)
  user=$(awk '{ print $1 + $2 }' "$user_log" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  rm -f "$user_log"
  echo "$wall $user $peak"
}
# row LABEL SIZE CAT-TIMES TIMES GOAL-MB/S MAX-TIMES-CAT [PEER-TIMES MIN-TIMES-PEER]: one line
# of the table; with a peer, the goal also asks for at least MIN-TIMES-PEER its speed.
row() {
  awk -v label="$1" -v n="$2" -v c="$3" -v t="$4" -v goal="$5" -v ratio="$6" -v p="${7:-}" \
    -v peer="${8:-}" 'BEGIN {
    split(c, ct, " "); split(t, tt, " "); split(p, pt, " ")
    mbs = n / 1e6 / tt[1]; x = tt[1] / ct[1]
    text = ""
    if (goal != "") {
      text = sprintf(">= %d MB/s", goal); ok = mbs >= goal
      if (ratio != "") { text = text sprintf(", <= %.1fx cat", ratio); ok = ok && x <= ratio }
      if (peer != "") {
        text = text sprintf(", >= %dx peer (%.1fx)", peer, pt[1] / tt[1]); ok = ok && pt[1] / tt[1] >= peer
      }
      text = text (ok ? ": met" : ": NOT MET")
    }
    cpu = tt[2] > 0 ? sprintf("%8.0f", n / 1e6 / tt[2]) : "       -"
    printf "  %-28s %7.0f %s %7.3f %6.2f %8s  %s\n", label, mbs, cpu, tt[2], x, tt[3], text
  }'
}
