#!/usr/bin/python3
"""Builds the decode tables and encode indexes of the engine's single-byte code pages.

Sources: python3's codecs for most pages, glibc iconv for VISCII and DEC MCS, and the Apple vendor
mappings that perl's Encode module carries for Mac Thai, Mac Symbol and Mac Dingbats. The tweaks
below (controls, undefined positions, the "(old)" and variant pages) are the engine's own rules.
Writes engine/src/charset/sbcs_tables.cpp; run it with /usr/bin/python3 and commit the output.
"""

import argparse
import os
import platform
import subprocess
import sys

UNDEFINED = 0xFFFF
REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_OUTPUT = os.path.join(REPO, 'engine', 'src', 'charset', 'sbcs_tables.cpp')

# Apple marks presentation variants with a tag from U+F870-U+F87F after the base character; a
# single-byte table keeps the base character.
APPLE_VARIANT_TAGS = range(0xF870, 0xF880)


def ranges(*spans):
    """Byte set from single values and (first, last) pairs."""
    out = set()
    for s in spans:
        if isinstance(s, tuple):
            out.update(range(s[0], s[1] + 1))
        else:
            out.add(s)
    return out


C0 = ranges((0x00, 0x1F), 0x7F)
C0_C1 = ranges((0x00, 0x1F), (0x7F, 0x9F))

X11_LINE_DRAWING = [
    0x0020, 0x2666, 0x2592, 0x2409, 0x240C, 0x240D, 0x240A, 0x00B0, 0x00B1, 0x2424, 0x240B,
    0x2518, 0x2510, 0x250C, 0x2514, 0x253C, 0x23BA, 0x23BB, 0x2500, 0x23BC, 0x23BD, 0x251C,
    0x2524, 0x2534, 0x252C, 0x2502, 0x2264, 0x2265, 0x03C0, 0x2260, 0x00A3, 0x00B7,
]

MAC_VT100 = {
    **{b: 0x2400 + b for b in range(0x20)},
    0x7F: 0x2421, 0xA0: 0x00DD, 0xA5: 0x00B8, 0xB0: 0x00D7, 0xB6: 0x00B9, 0xB7: 0x00B2,
    0xB8: 0x00B3, 0xBA: 0x00A6, 0xBD: 0x2592, 0xC3: 0x00BD, 0xC5: 0x00BC, 0xC6: 0x00BE,
    0xD2: 0x2518, 0xD3: 0x2510, 0xD4: 0x250C, 0xD5: 0x2514, 0xD7: 0x2022, 0xDA: 0x253C,
    0xDC: 0x00D0, 0xDD: 0x00F0, 0xDE: 0x00FE, 0xDF: 0x00DE, 0xE0: 0x00FD, 0xE2: 0x23BA,
    0xE3: 0x23BB, 0xE4: 0x2500, 0xF5: 0x23BC, 0xF6: 0x23BD, 0xF7: 0x251C, 0xF8: 0x2524,
    0xF9: 0x2534, 0xFA: 0x252C, 0xFB: 0x2502,
    **{b: UNDEFINED for b in ranges(0xCA, 0xF0, (0xFC, 0xFF))},
}


class Page:
    """One code page: where its mapping comes from and how the engine changes it.

    source: ('python', codec) | ('iconv', name) | ('perl', encoding) | ('page', charset id)
    controls: bytes that decode to themselves whatever the source says
    changes: byte -> code point (or UNDEFINED), applied last
    undefined: the bytes that must end up undefined (checked, not applied)
    keep: which byte the encode index keeps when several decode alike ('high' or 'low')
    """

    def __init__(self, ident, name, source, controls=frozenset(), changes=None, undefined=(),
                 keep=None):
        self.ident, self.name, self.source = ident, name, source
        self.controls, self.changes = controls, changes or {}
        self.undefined, self.keep = set(undefined), keep


def iso(ident, part, undefined=(), changes=None):
    return Page(ident, 'ISO-8859-%d' % part, ('python', 'iso8859_%d' % part), C0_C1, changes,
                undefined)


def windows(ident, number, undefined):
    return Page(ident, 'CP%d' % number, ('python', 'cp%d' % number), undefined=undefined)


def mac(ident, name, source, undefined=(), changes=None, keep=None):
    return Page(ident, name, source, C0, changes, undefined, keep)


MAC_OLD_CURRENCY = {0xDB: 0x00A4}

PAGES = [
    iso(1, 1),
    Page(2, 'ISO-8859-1 with X11 line drawing', ('page', 1),
         changes=dict(enumerate(X11_LINE_DRAWING)), keep='high'),
    iso(3, 2),
    iso(4, 3, ranges(0xA5, 0xAE, 0xBE, 0xC3, 0xD0, 0xE3, 0xF0)),
    iso(5, 4),
    iso(6, 5),
    iso(7, 6, ranges((0xA1, 0xA3), (0xA5, 0xAB), (0xAE, 0xBA), (0xBC, 0xBE), 0xC0,
                     (0xDB, 0xDF), (0xF3, 0xFF))),
    # The 1987 edition: no euro, drachma or ypogegrammeni.
    iso(8, 7, ranges(0xA4, 0xA5, 0xAA, 0xAE, 0xD2, 0xFF),
        {0xA4: UNDEFINED, 0xA5: UNDEFINED, 0xAA: UNDEFINED}),
    iso(9, 8, ranges(0xA1, (0xBF, 0xDE), 0xFB, 0xFC, 0xFF)),
    iso(10, 9),
    iso(11, 10),
    iso(12, 11, ranges((0xDB, 0xDE), (0xFC, 0xFF))),
    iso(13, 13),
    iso(14, 14),
    iso(15, 15),
    iso(16, 16),
    Page(17, 'CP437', ('python', 'cp437'), C0),
    Page(18, 'CP850', ('python', 'cp850'), C0),
    Page(19, 'CP852', ('python', 'cp852'), C0),
    Page(20, 'CP866', ('python', 'cp866'), C0),
    windows(21, 1250, ranges(0x81, 0x83, 0x88, 0x90, 0x98)),
    windows(22, 1251, ranges(0x98)),
    windows(23, 1252, ranges(0x81, 0x8D, 0x8F, 0x90, 0x9D)),
    windows(24, 1253, ranges(0x81, 0x88, 0x8A, (0x8C, 0x90), 0x98, 0x9A, (0x9C, 0x9F), 0xAA,
                             0xD2, 0xFF)),
    windows(25, 1254, ranges(0x81, (0x8D, 0x90), 0x9D, 0x9E)),
    windows(26, 1255, ranges(0x81, 0x8A, (0x8C, 0x90), 0x9A, (0x9C, 0x9F), 0xCA, (0xD9, 0xDF),
                             0xFB, 0xFC, 0xFF)),
    windows(27, 1256, ()),
    windows(28, 1257, ranges(0x81, 0x83, 0x88, 0x8A, 0x8C, 0x90, 0x98, 0x9A, 0x9C, 0x9F, 0xA1,
                             0xA5)),
    windows(29, 1258, ranges(0x81, 0x8A, (0x8D, 0x90), 0x9A, 0x9D, 0x9E)),
    Page(30, 'KOI8-R', ('python', 'koi8_r')),
    Page(31, 'KOI8-U', ('python', 'koi8_u')),
    mac(32, 'Mac Roman', ('python', 'mac_roman')),
    mac(33, 'Mac Turkish', ('python', 'mac_turkish'), ranges(0xF5), {0xF5: UNDEFINED}),
    mac(34, 'Mac Croatian', ('python', 'mac_croatian')),
    mac(35, 'Mac Iceland', ('python', 'mac_iceland')),
    mac(36, 'Mac Romanian', ('python', 'mac_romanian')),
    mac(37, 'Mac Greek', ('python', 'mac_greek')),
    mac(38, 'Mac Cyrillic', ('python', 'mac_cyrillic')),
    mac(39, 'Mac Thai', ('perl', 'MacThai'), ranges(0x90, 0x9F, (0xFC, 0xFF)), keep='high'),
    mac(40, 'Mac Centeuro', ('python', 'mac_latin2')),
    mac(41, 'Mac Symbol', ('perl', 'MacSymbol'), ranges((0x80, 0x9F), 0xFF), keep='low'),
    mac(42, 'Mac Dingbats', ('perl', 'MacDingbats'), ranges((0x8E, 0xA0), 0xF0, 0xFF)),
    mac(43, 'Mac Roman (old)', ('page', 32), changes=MAC_OLD_CURRENCY),
    mac(44, 'Mac Croatian (old)', ('page', 34), changes=MAC_OLD_CURRENCY),
    mac(45, 'Mac Iceland (old)', ('page', 35), changes=MAC_OLD_CURRENCY),
    mac(46, 'Mac Romanian (old)', ('page', 36), changes=MAC_OLD_CURRENCY),
    mac(47, 'Mac Greek (old)', ('page', 37), ranges(0xFF), {0x9C: 0x00AD, 0xFF: UNDEFINED}),
    # 0xB6 is the bullet here (it repeats 0xA5), as the engine has always decoded it.
    mac(48, 'Mac Cyrillic (old)', ('page', 38), changes={0xA2: 0x00A2, 0xB6: 0x2022,
                                                         0xFF: 0x00A4}, keep='low'),
    mac(49, 'Mac Ukraine', ('page', 38), changes={0xFF: 0x00A4}),
    Page(50, 'Mac VT100', ('page', 32), changes=MAC_VT100,
         undefined=ranges(0xCA, 0xF0, (0xFC, 0xFF))),
    Page(51, 'Mac VT100 (old)', ('page', 50), changes=MAC_OLD_CURRENCY,
         undefined=ranges(0xCA, 0xF0, (0xFC, 0xFF))),
    Page(52, 'VISCII', ('iconv', 'VISCII'), keep='low'),
    Page(53, 'HP ROMAN8', ('python', 'hp_roman8'), C0_C1, undefined=ranges(0xFF)),
    Page(54, 'DEC MCS', ('iconv', 'DEC-MCS'), C0_C1,
         undefined=ranges(0xA0, 0xA4, 0xA6, (0xAC, 0xAF), 0xB4, 0xB8, 0xBE, 0xD0, 0xDE, 0xF0,
                          0xFE, 0xFF)),
]


def from_python(codec):
    table = []
    for b in range(256):
        try:
            table.append(ord(bytes([b]).decode(codec)))
        except UnicodeDecodeError:
            table.append(UNDEFINED)
    return table


def from_iconv(name):
    table = []
    for b in range(256):
        r = subprocess.run(['iconv', '-f', name, '-t', 'UTF-32BE'], input=bytes([b]),
                           capture_output=True, check=False)
        ok = r.returncode == 0 and len(r.stdout) == 4
        table.append(int.from_bytes(r.stdout, 'big') if ok else UNDEFINED)
    return table


PERL_DUMP = r'''
use Encode;
my $e = shift;
for my $b (0 .. 255) {
    my $u = decode($e, chr($b), sub { "" });
    print join(" ", map { sprintf "%X", ord } split //, $u), "\n";
}
'''


def from_perl(encoding):
    lines = subprocess.run(['perl', '-e', PERL_DUMP, encoding], capture_output=True, text=True,
                           check=True).stdout.split('\n')[:256]
    table = []
    for line in lines:
        points = [int(p, 16) for p in line.split()]
        if len(points) == 2 and points[1] in APPLE_VARIANT_TAGS:
            points = points[:1]
        if len(points) > 1:
            sys.exit('%s: a byte decodes to %s' % (encoding, line))
        table.append(points[0] if points else UNDEFINED)
    return table


def build(page, built):
    kind, arg = page.source
    if kind == 'page':
        table = list(built[arg])
    else:
        table = {'python': from_python, 'iconv': from_iconv, 'perl': from_perl}[kind](arg)
    for b in page.controls:
        table[b] = b
    for b, cp in page.changes.items():
        table[b] = cp
    undefined = {b for b in range(256) if table[b] == UNDEFINED}
    if undefined != page.undefined:
        sys.exit('%s: undefined bytes %s, expected %s' % (
            page.name, sorted(map(hex, undefined)), sorted(map(hex, page.undefined))))
    return table


def encode_index(page, table):
    """The defined bytes sorted by code point, one byte per code point."""
    chosen = {}
    for b in range(256):
        cp = table[b]
        if cp == UNDEFINED:
            continue
        if cp in chosen:
            if page.keep is None:
                sys.exit('%s: bytes %#x and %#x both decode to U+%04X' % (page.name,
                                                                          chosen[cp], b, cp))
            if page.keep == 'high':
                chosen[cp] = b
        else:
            chosen[cp] = b
    return [chosen[cp] for cp in sorted(chosen)]


def rows(values, per_row, fmt):
    for i in range(0, len(values), per_row):
        yield '        ' + ', '.join(fmt % v for v in values[i:i + per_row]) + ','


def source_versions():
    perl = subprocess.run(['perl', '-MEncode', '-e', 'print $Encode::VERSION'],
                          capture_output=True, text=True, check=True).stdout
    return 'python %s codecs, glibc %s iconv, perl Encode %s' % (platform.python_version(),
                                                                  platform.libc_ver()[1], perl)


def render(tables):
    out = [
        '/*',
        ' * Decode tables and encode indexes of the single-byte code pages, in charset-id order.',
        ' * Generated by tools/charset/generate_sbcs.py; do not edit.',
        ' * Sources: %s.' % source_versions(),
        ' * Read by the single-byte reader and writer in sbcs.cpp.',
        ' */',
        '#include "charset/sbcs.h"',
        '',
        'static_assert(CS_DEC_MCS == %d, "the pages below are in charset-id order");' % len(PAGES),
        '',
        'const sbcs_data sbcs_pages[SBCS_PAGE_COUNT] = {',
    ]
    for page, table, index in tables:
        out.append('    /* %d: %s */' % (page.ident, page.name))
        out.append('    {{')
        out.extend(rows(table, 8, '0x%04X'))
        out.append('    }, {')
        out.extend(rows(index, 12, '0x%02X'))
        out.append('    }, %d},' % len(index))
    out.append('};')
    return '\n'.join(out) + '\n'


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--output', default=DEFAULT_OUTPUT)
    args = parser.parse_args()
    built, tables = {}, []
    for expected, page in enumerate(PAGES, start=1):
        assert page.ident == expected, page.name
        table = build(page, built)
        built[page.ident] = table
        tables.append((page, table, encode_index(page, table)))
    with open(args.output, 'w', encoding='ascii') as f:
        f.write(render(tables))


if __name__ == '__main__':
    main()
