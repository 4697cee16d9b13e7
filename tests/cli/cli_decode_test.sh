#!/bin/bash
# quorlin-cli --decode against Python's html.unescape (reference.py --decode) in
# each encoding, from a file and through a pipe, with references cut at every
# place of the reader's pieces; a page's text; -o left as it was on
# failure.
#   cli_decode_test.sh PATH-TO-QUORLIN-CLI
# shellcheck source=harness.sh
. "$(dirname "$0")/harness.sh"

python3 - <<'PY'
import html.entities, random
r = random.Random(20)
def w(name, data): open(name, 'wb').write(data)
names = sorted(html.entities.html5)
pieces = ['&' + n for n in names] + ['&#%d;' % v for v in (0, 9, 13, 128, 133, 150, 159, 233, 0xD800, 0x110000)]
pieces += ['&#x%X' % v for v in (0x80, 0x2026, 0x1F600)] + ['&', '&;', '&#', '&#x;', '&unknown;', '<p>', ' ', 'texte']
breaks = ['\r\n', '\r', '\n', '\n\r']
refs = ''.join(r.choice(pieces) + (r.choice(breaks) if r.random() < 0.1 else '') for _ in range(400_000))
w('refs.txt', refs.encode('ascii'))  # some 3 MB: references across the reader's 64 KB pieces
text = 'Caf\u00e9 &laquo;&nbsp;d&eacute;j&agrave;&nbsp;&raquo; &#8239;&rarr; \u20ac\u0152 &#128;\r'
w('refs.cp1252', (text * 2000).encode('cp1252'))
unicode = text + '\u2028\u2192&rarr;\ufdd0\U0001F600&#x1F600;\n'
w('refs.utf8', (unicode * 2000).encode('utf-8'))
w('refs.utf16le', b'\xff\xfe' + (unicode * 2000).encode('utf-16-le'))
w('refs.utf16be', b'\xfe\xff' + (unicode * 2000).encode('utf-16-be'))
w('refs.utf16', (unicode * 2000).encode('utf-16-le'))  # no mark
# UTF-8 in its first 64 KB, yet more Windows-1252 bytes than UTF-8 letters in all.
w('overturned.txt', b'caf\xc3\xa9 &eacute;\n' * 8000 + b'caf\xe9 &amp; ' * 20000)
w('nul.txt', b'&eacute;\0&amp;')
w('example.txt', b'Caf&eacute; &laquo;&nbsp;d&eacute;j&agrave;&nbsp;&raquo; &#8239;&rarr;')
PY

# decode NAME ARGS...: --decode of a file and through a pipe, against the reference.
decode() {
  local name=$1
  shift
  python3 "$ref" --decode "$@" >ref.out
  "$cli" --decode "$@" >cli.out 2>cli.err
  local status=$?
  if [ "$status" -ne 0 ]; then
    fail "$name: exit status $status ($(head -c 200 cli.err))"
  elif ! cmp -s cli.out ref.out; then
    fail "$name: $(cmp cli.out ref.out 2>&1 | head -1)"
  else
    pass "$name"
  fi
  local file=${*: -1}
  "$cli" --decode "${@:1:$#-1}" - <"$file" 2>/dev/null | cat >pipe.out
  cmp -s pipe.out ref.out && pass "$name, through a pipe" || fail "$name, through a pipe: $(cmp pipe.out ref.out 2>&1 | head -1)"
}
decode "references of every name" refs.txt
decode "Windows-1252" refs.cp1252
decode "UTF-8" refs.utf8
decode "UTF-16 LE" refs.utf16le
decode "UTF-16 BE" refs.utf16be
decode "UTF-16 without a mark" refs.utf16
decode "UTF-8 overturned after the first 64 KB: Windows-1252" overturned.txt
decode "UTF-8 read as Windows-1252" --cp1252 refs.utf8
printf '&eacute;\n\xc3\xa9&amp;\xff\n' >late.txt
decode "as many stray bytes as UTF-8 letters: Windows-1252" late.txt
printf '&eacute;\n\xc3\xa9\xc3\xa8 d\xe9j\xc3\xa0 &amp;\n' >mixed.txt
decode "mixed UTF-8" mixed.txt
grep -qF "mixed.txt : 1 octet n'est pas de l'UTF-8 : il a été lu en Windows-1252 (à la ligne 2, colonne 5)." cli.err \
  && pass "stray byte reported" || fail "stray byte not reported: $(cat cli.err)"
decode "cut at the zero byte" nul.txt
grep -q "octet nul" cli.err && pass "zero byte reported" || fail "zero byte not reported: $(cat cli.err)"

printf 'Caf\xc3\xa9 \xc2\xab\xc2\xa0d\xc3\xa9j\xc3\xa0\xc2\xa0\xc2\xbb \xe2\x80\xaf\xe2\x86\x92' >example.want
"$cli" --decode example.txt | cmp -s - example.want && pass "a page's text" || fail "a page's text"

printf 'earlier\r\n' >earlier.txt
cp earlier.txt earlier.orig
"$cli" --decode -o out.txt refs.utf16le && "$cli" --decode refs.utf16le | cmp -s - out.txt && pass "-o" || fail "-o"
printf 'ok\n\xc3\xa9\xff\n' >bad.utf8
"$cli" --decode --utf8 -o earlier.txt bad.utf8 2>err.txt
[ $? -eq 1 ] && grep -qF "bad.utf8 : UTF-8 invalide à la ligne 2, colonne 2" err.txt \
  && cmp -s earlier.txt earlier.orig && pass "invalid UTF-8: error, -o left as it was" \
  || fail "invalid UTF-8: $(cat err.txt)"
"$cli" --decode --numeric refs.txt >/dev/null 2>err.txt
[ $? -eq 2 ] && grep -q "s'excluent" err.txt && pass "--numeric with --decode" || fail "--numeric with --decode"
cp example.txt same.txt
"$cli" --decode same.txt >>same.txt 2>err.txt
[ $? -eq 1 ] && grep -q "la sortie standard est ce même fichier" err.txt && cmp -s same.txt example.txt \
  && pass "standard output onto the input: refused" || fail "standard output onto the input: $(cat err.txt)"
"$cli" --help | grep -q -- "--decode" && pass "--help" || fail "--help lacks --decode"
[ "$(ls -A | grep -c '^\.')" -eq 0 ] || fail "temporary files left: $(ls -A | grep '^\.')"

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
