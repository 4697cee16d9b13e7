#!/bin/bash
# Whole-process speed of quorlin-cli --decode on Coder's output of fr-50m.txt, named and
# numeric, next to a plain copy (cat) and Python's html.unescape, in one run, with each row's
# goal; first it checks that the decoded text is the corpus text back. Output to /dev/null.
#   bench/decode_bench.sh PATH-TO-QUORLIN-CLI [CORPUS-DIR]   CORPUS-DIR defaults to corpus
# Environment: RUNS (default 10; Python runs max(RUNS / 5, 1) times); QUORLIN_BENCH_DIR
# (default a temporary folder) keeps the two coded files.
set -eu
cli=$1
corpus=${2:-corpus}
source_file=$corpus/fr-50m.txt
if [ ! -f "$source_file" ]; then
  echo "decode_bench.sh: building the corpus in $corpus" >&2
  "$(dirname "$0")/make_corpus.sh" "$corpus" >/dev/null
fi
runs=${RUNS:-10}
python=/usr/bin/python3
[ -x "$python" ] || python=python3
# shellcheck source=timing.sh
. "$(dirname "$0")/timing.sh"
dir=${QUORLIN_BENCH_DIR:-$(mktemp -d)}
[ -n "${QUORLIN_BENCH_DIR:-}" ] || trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir"
"$cli" "$source_file" >"$dir/fr-50m.named.htm"
"$cli" --numeric "$source_file" >"$dir/fr-50m.numeric.htm"

# The text decoding must give back: the corpus (Windows-1252) up to its first zero byte, each
# line ended by CR LF, each "..." of a line as U+2026.
"$python" - "$source_file" "$dir/fr-50m.back" <<'PY'
import re, sys
data = open(sys.argv[1], 'rb').read().split(b'\0')[0]
unassigned = {b: chr(b) for b in (0x81, 0x8D, 0x8F, 0x90, 0x9D)}
text = ''.join(unassigned.get(b) or bytes([b]).decode('cp1252') for b in range(256))
lines = re.split('\r\n|\r|\n', data.decode('latin-1').translate(dict(enumerate(text))))
if lines[-1] == '':
    lines.pop()
open(sys.argv[2], 'wb').write(''.join(l.replace('...', '\u2026') + '\r\n' for l in lines).encode())
PY
for mode in named numeric; do
  if "$cli" --decode "$dir/fr-50m.$mode.htm" | cmp -s - "$dir/fr-50m.back"; then
    echo "fr-50m.$mode.htm decodes to the corpus text"
  else
    echo "decode_bench.sh: fr-50m.$mode.htm does NOT decode to the corpus text" >&2
    exit 1
  fi
done

unescape='import html, sys; sys.stdout.write(html.unescape(open(sys.argv[1], encoding="utf-8").read()))'
echo "load average $(cut -d' ' -f1-3 /proc/loadavg) at the start. MB/s: input bytes over the" \
  "best wall time of $runs runs; cpu MB/s and cpu s: of the median processor time (user +" \
  "system); x cat: best wall time over cat's; peak KB: resident set; x peer: Python's best wall" \
  "time over quorlin-cli's"
for mode in named numeric; do
  path=$dir/fr-50m.$mode.htm
  size=$(stat -c %s "$path")
  printf "%-30s    MB/s cpu MB/s   cpu s  x cat  peak KB  goal\n" \
    "fr-50m.$mode.htm ($(awk -v n="$size" 'BEGIN { printf "%.1f", n / 1e6 }') MB)"
  cat_t=$(times cat "$path")
  row "cat" "$size" "$cat_t" "$cat_t" "" ""
  py_t=$(runs=$(( runs / 5 > 0 ? runs / 5 : 1 )) times "$python" -c "$unescape" "$path")
  row "python html.unescape" "$size" "$cat_t" "$py_t" "" ""
  row "quorlin-cli --decode" "$size" "$cat_t" "$(times "$cli" --decode "$path")" 1000 "" "$py_t" 10
done
echo "load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"
