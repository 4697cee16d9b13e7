#!/usr/bin/env bash
# Lists the functions of src/ longer than a limit (default 60 lines), longest
# first, from universal-ctags' start and end lines; exit status 1 when there is
# one. Tables are data, not functions, and are not counted.
#   scripts/function_lengths.sh [LIMIT]
set -euo pipefail
cd "$(dirname "$0")/.."
limit=${1:-60}
command -v ctags >/dev/null || { echo "function_lengths.sh: apt-get install universal-ctags" >&2; exit 2; }
ctags -R --languages=C++ --map-C++=+.h --kinds-C++=f --fields=+ne --extras=-F -o - src |
  awk -F'\t' -v limit="$limit" '
    { line = ""; end = ""
      for (i = 4; i <= NF; i++) {
        if ($i ~ /^line:/) line = substr($i, 6)
        if ($i ~ /^end:/) end = substr($i, 5)
      }
      if (end != "" && end - line + 1 > limit) print end - line + 1, $2 ":" line, $1 }' |
  sort -rn | awk '{ print } END { exit NR > 0 }'
