#!/bin/bash
# Whole-process speed of quorlin-cli next to a plain copy (cat) and, when given,
# PHP's htmlentities, in one run, with each row's goal. Output goes to /dev/null.
#   bench/cli_bench.sh PATH-TO-QUORLIN-CLI [CORPUS-DIR]      CORPUS-DIR defaults to corpus
# A missing corpus is built first with bench/make_corpus.sh (./dev.sh corpus installs
# the packages it needs).
# Environment: RUNS (default 10); PHP_PEER=bench/htmlentities.php adds the PHP row
#   (Debian package php-cli); QUORLIN_KERNEL=scalar|sse2|avx2|avx512 picks the
#   byte kernel (default: the fastest the processor runs).
# Peak memory (resident set, KB) comes from /usr/bin/time (Debian package time).
set -eu
cli=$1
corpus=${2:-corpus}
files=(fr-50m.txt high.txt fr-50m.utf8.txt)
for file in "${files[@]}"; do
  if [ ! -f "$corpus/$file" ]; then
    echo "cli_bench.sh: building the corpus in $corpus" >&2
    "$(dirname "$0")/make_corpus.sh" "$corpus" >/dev/null
    break
  fi
done
if [ -n "${PHP_PEER:-}" ] && ! command -v php >/dev/null; then
  echo "cli_bench.sh: PHP_PEER needs php (apt-get install php-cli)" >&2
  exit 1
fi
runs=${RUNS:-10}
# shellcheck source=timing.sh
. "$(dirname "$0")/timing.sh"
echo "load average $(cut -d' ' -f1-3 /proc/loadavg) at the start. MB/s: of the best wall time of" \
  "$runs runs; cpu MB/s and cpu s: of the median processor time (user + system); x cat: best" \
  "wall time over cat's; peak KB: resident set"
echo "kernel: ${QUORLIN_KERNEL:-the fastest this processor runs}"
for file in "${files[@]}"; do
  path=$corpus/$file
  size=$(stat -c %s "$path")
  printf "%-30s    MB/s cpu MB/s   cpu s  x cat  peak KB  goal\n" \
    "$file ($(awk -v n="$size" 'BEGIN { printf "%.1f", n / 1e6 }') MB)"
  cat_t=$(times cat "$path")
  row "cat" "$size" "$cat_t" "$cat_t" "" ""
  if [ -n "${PHP_PEER:-}" ] && [ "$file" != fr-50m.utf8.txt ]; then
    row "php htmlentities" "$size" "$cat_t" "$(times php "$PHP_PEER" "$path")" "" ""
  fi
  case $file in
    fr-50m.txt)
      row "quorlin-cli named" "$size" "$cat_t" "$(times "$cli" "$path")" 3000 2.5
      row "quorlin-cli --numeric" "$size" "$cat_t" "$(times "$cli" --numeric "$path")" 3000 ""
      ;;
    high.txt)
      row "quorlin-cli named" "$size" "$cat_t" "$(times "$cli" "$path")" 1000 ""
      row "quorlin-cli --numeric" "$size" "$cat_t" "$(times "$cli" --numeric "$path")" "" ""
      ;;
    fr-50m.utf8.txt)
      row "quorlin-cli --utf8 named" "$size" "$cat_t" "$(times "$cli" --utf8 "$path")" 2000 ""
      # The default detection reads the file once and checks it while encoding.
      row "quorlin-cli named (default)" "$size" "$cat_t" "$(times "$cli" "$path")" 2000 ""
      ;;
  esac
done
echo "load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"
