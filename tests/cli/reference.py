#!/usr/bin/env python3
"""Straightforward reference for quorlin-cli, written apart from the engine.

    reference.py [--numeric] [--cp1252 | --utf8] [--pipe] FILE > OUT
    reference.py --text [--cp1252 | --utf8] [--pipe] [--sample=BYTES] FILE > TEXT
    reference.py --decode [--cp1252 | --utf8] [--pipe] FILE > OUT

Reads FILE as the window does (--pipe: as quorlin-cli reads the same bytes
from a pipe). The encoding, unless forced:
- a UTF-8 or UTF-16 byte-order mark (left out); text not valid in it is refused;
- UTF-16 without a mark: an even length, and over the units of the first
  64 KB before the first zero unit, zero bytes at one parity in at least two
  units and a quarter of them, at the other parity in at most one for sixteen
  of those, and no unpaired surrogate (Python's strict codec); then strict;
- UTF-8 when its valid characters of two bytes or more outnumber its bytes
  that are part of no valid sequence (Python's UTF-8 codec with
  surrogateescape marks exactly those), each such byte read as its
  Windows-1252 character; a file is counted whole, a pipe on its first MiB;
- else Windows-1252.
The text ends at the first zero character. CR LF, CR, LF (and in Unicode text
U+2028, U+2029) each end a line; each line is converted with a fresh full-stop
run and ends with CR LF. A character that Windows-1252 holds is written as its
byte is; any other by its HTML 4.01 name in named mode (if browsers still read
the name as that character: not "lang" and "rang"), else as its code point;
U+FDD0 and U+FDD1 are read as U+FFFD. --sample sets the MiB above
to another size, as the engine's tests do. --text prints the text instead,
UTF-8 with CR LF breaks, as the window's line lists hold it. Exit status 1 for
text that is not valid in the encoding it must be read in.

With --decode, the text read the same way goes through Python's html.unescape,
which reads character references as browsers do once its filter of control
and noncharacter code points is emptied, and is written in UTF-8 with its line
breaks as they were.
"""
import html
import html.entities
import re
import sys

NAMES = {34: "quot", 38: "amp", 60: "lt", 62: "gt", 128: "euro", 130: "sbquo", 131: "fnof",
         132: "bdquo", 133: "hellip", 134: "dagger", 135: "Dagger", 136: "circ", 137: "permil",
         138: "Scaron", 139: "lsaquo", 140: "OElig", 145: "lsquo", 146: "rsquo", 147: "ldquo",
         148: "rdquo", 149: "bull", 150: "ndash", 151: "mdash", 152: "tilde", 153: "trade",
         154: "scaron", 155: "rsaquo", 156: "oelig", 159: "Yuml"}
LATIN1 = ("nbsp iexcl cent pound curren yen brvbar sect uml copy ordf laquo not shy reg macr "
          "deg plusmn sup2 sup3 acute micro para middot cedil sup1 ordm raquo frac14 frac12 "
          "frac34 iquest Agrave Aacute Acirc Atilde Auml Aring AElig Ccedil Egrave Eacute Ecirc "
          "Euml Igrave Iacute Icirc Iuml ETH Ntilde Ograve Oacute Ocirc Otilde Ouml times Oslash "
          "Ugrave Uacute Ucirc Uuml Yacute THORN szlig agrave aacute acirc atilde auml aring aelig "
          "ccedil egrave eacute ecirc euml igrave iacute icirc iuml eth ntilde ograve oacute ocirc "
          "otilde ouml divide oslash ugrave uacute ucirc uuml yacute thorn yuml").split()
for i, name in enumerate(LATIN1):
    NAMES[160 + i] = name
assert len(NAMES) == 125
UNASSIGNED = (0x81, 0x8D, 0x8F, 0x90, 0x9D)  # Windows-1252 bytes read as their C1 code points


def cp1252_char(b):
    return chr(b) if b in UNASSIGNED else bytes([b]).decode("cp1252")


CP1252_FROM_LATIN1 = {b: cp1252_char(b) for b in range(128, 160)}
# HTML 4.01 names that browsers read as their HTML 4.01 character.
BROWSER_NAMES = {cp: name for cp, name in html.entities.codepoint2name.items()
                 if html.entities.html5[name + ";"] == chr(cp)}


def cp1252_byte(cp):
    if cp in UNASSIGNED:
        return cp
    try:
        return chr(cp).encode("cp1252")[0]
    except UnicodeEncodeError:
        return None


# The byte rows are the HTML 4.01 names of the Windows-1252 characters.
assert NAMES == {b: html.entities.codepoint2name[ord(cp1252_char(b))] for b in range(256)
                 if ord(cp1252_char(b)) in html.entities.codepoint2name}


def encode_byte(b, numeric):
    if b in NAMES:
        return "&#%d;" % b if numeric else "&%s;" % NAMES[b]
    if b < 128:
        return chr(b)
    return "&#%d;" % b


class Replacements(dict):
    """What each character of a line becomes, worked out on first sight."""

    def __init__(self, numeric):
        super().__init__()
        self.numeric = numeric

    def __missing__(self, cp):
        if cp in (0xFDD0, 0xFDD1):  # Qt's document keeps these for itself
            cp = 0xFFFD
        b = cp1252_byte(cp)
        if b is not None:
            value = encode_byte(b, self.numeric)
        elif not self.numeric and cp in BROWSER_NAMES:
            value = "&%s;" % BROWSER_NAMES[cp]
        else:
            value = "&#%d;" % cp
        self[cp] = value
        return value


SAMPLE = 1 << 20  # what a pipe is decided on
UTF16_WINDOW = 1 << 16  # what UTF-16 without a mark is recognised on


def stray_to_cp1252(text):
    """Python's surrogateescape gives each stray byte as U+DC80 + its value."""
    return "".join(cp1252_char(ord(c) - 0xDC00) if 0xDC80 <= ord(c) <= 0xDCFF else c for c in text)


def utf8_counts(data):
    text = data.decode("utf-8", "surrogateescape")
    strays = sum(1 for c in text if 0xDC80 <= ord(c) <= 0xDCFF)
    return sum(1 for c in text if ord(c) >= 0x80) - strays, strays


def whole_characters(data):
    """data less a character that its end cuts, as a sample is counted."""
    for back in range(1, min(3, len(data)) + 1):
        b = data[-back]
        if 0x80 <= b < 0xC0:
            continue
        need = 4 if 0xF0 <= b <= 0xF4 else 3 if 0xE0 <= b <= 0xEF else 2 if 0xC2 <= b <= 0xDF else 1
        return data[:-back] if need > back else data
    return data


def utf16_without_mark(data, pipe):
    window = min(SAMPLE, UTF16_WINDOW)
    sample = data[:window]
    # A pipe is read a sample ahead; ended within it, its length is known.
    known = not pipe or len(data) < SAMPLE
    whole = known and len(data) <= window
    if b"\0" not in sample or (known and len(data) % 2):
        return None
    units = [sample[i:i + 2] for i in range(0, len(sample) - 1, 2)]
    ended = b"\0\0" in units
    units = units[:units.index(b"\0\0")] if ended else units
    at_even = sum(1 for u in units if u[0] == 0)
    at_odd = sum(1 for u in units if u[1] == 0)
    for codec, zeros, others in (("utf-16-le", at_odd, at_even), ("utf-16-be", at_even, at_odd)):
        if zeros >= 2 and 4 * zeros >= len(units) and 16 * others <= zeros:
            body = b"".join(units)
            high = body[-1] if codec == "utf-16-le" else body[-2]
            if not (ended or whole) and 0xD8 <= high <= 0xDB:
                body = body[:-2]  # a pair cut by the sample's end
            try:
                body.decode(codec)
                return codec
            except UnicodeDecodeError:
                pass
    return None


def read_text(data, forced, pipe=False):
    """The text (str) and whether it is Unicode."""
    encoding = forced
    if forced == "utf8" and data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]
    elif forced is None:
        if data.startswith(b"\xef\xbb\xbf"):
            encoding, data = "utf8", data[3:]
        elif data.startswith(b"\xff\xfe"):
            encoding, data = "utf-16-le", data[2:]
        elif data.startswith(b"\xfe\xff"):
            encoding, data = "utf-16-be", data[2:]
        else:
            encoding = utf16_without_mark(data, pipe)
    if encoding in ("utf-16-le", "utf-16-be"):
        end = data.find(b"\0\0")
        while end >= 0 and end % 2:  # a zero code unit starts at an even offset
            end = data.find(b"\0\0", end + 1)
        return data[:end if end >= 0 else len(data)].decode(encoding), True
    cut = data.find(b"\0")
    text = data[:cut] if cut >= 0 else data
    if encoding is None:
        counted = text
        if pipe and len(data) >= SAMPLE:
            counted = data[:SAMPLE]
            counted = counted[:counted.index(b"\0")] if b"\0" in counted else whole_characters(counted)
        multi, strays = utf8_counts(counted)
        encoding = "mixed" if multi > strays else "cp1252"
    if encoding == "cp1252":
        return text.decode("latin-1").translate(CP1252_FROM_LATIN1), False
    if encoding == "mixed":
        return stray_to_cp1252(text.decode("utf-8", "surrogateescape")), True
    return text.decode("utf-8"), True


def main():
    global SAMPLE
    args = sys.argv[1:]
    for a in args:
        if a.startswith("--sample="):
            SAMPLE = int(a.split("=")[1])
    numeric = "--numeric" in args
    forced = "utf8" if "--utf8" in args else "cp1252" if "--cp1252" in args else None
    path = [a for a in args if not a.startswith("--")][0]
    try:
        text, unicode = read_text(open(path, "rb").read(), forced, "--pipe" in args)
    except UnicodeDecodeError as e:
        sys.stderr.write("invalide : %s\n" % e)
        return 1
    if "--decode" in args:
        html._invalid_codepoints.clear()  # browsers keep these characters
        sys.stdout.buffer.write(html.unescape(text).encode("utf-8"))
        return 0
    lines = re.split("\r\n|\r|\n|\u2028|\u2029" if unicode else "\r\n|\r|\n", text)
    if "--text" in args:
        lines = [line.replace("\ufdd0", "\ufffd").replace("\ufdd1", "\ufffd") for line in lines]
        sys.stdout.buffer.write("\r\n".join(lines).encode("utf-8"))
        return 0
    if lines[-1] == "":
        lines.pop()  # the text ended with a break, or was empty
    # Full stops become "." and nothing else does, and a line break ends a run, so each "..."
    # of a run, from its start, is one ellipsis.
    ellipsis = "&#133;" if numeric else "&hellip;"
    replacements = Replacements(numeric)
    out = "".join(line.translate(replacements).replace("...", ellipsis) + "\r\n" for line in lines)
    # Every character of the output is ASCII.
    sys.stdout.buffer.write(out.encode("ascii"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
