"""A metafile with links: two application structures (grobjects), each a filled
rectangle with a label, carrying a WebCGM linkuri, a screentip and a region
(a rectangle hotspot). VDC 0..1000 both ways, direct colour, 16-bit integers.

HOTSPOTS lists, for each link, its target and the centre of its region as a
fraction of the picture (x from the left, y from the top), which is where a
browser showing the picture finds the link.
"""
import struct

EXTENT = 1000
LINKS = [  # uri, label, region (x1, y1, x2, y2) in VDC, colour
    ('https://example.org/parts/pump', 'PUMP', (100, 550, 450, 900), (40, 90, 200)),
    ('#valve', 'VALVE', (550, 100, 900, 450), (200, 60, 40)),
]
HOTSPOTS = [(uri, (x1 + x2) / 2 / EXTENT, 1 - (y1 + y2) / 2 / EXTENT)
            for uri, _, (x1, y1, x2, y2), _ in LINKS]
LABELS = [label for _, label, _, _ in LINKS] + ['LINKED PARTS']


def element(group, ident, params=b''):
    """One element: the short form up to 30 bytes, the long form beyond; even length."""
    length = len(params)
    if length < 31:
        head = struct.pack('>H', group << 12 | ident << 5 | length)
    else:
        head = struct.pack('>HH', group << 12 | ident << 5 | 31, length)
    return head + params + (b'\0' if length % 2 else b'')


def string(text):
    data = text.encode('latin-1')
    return bytes([len(data)]) + data


def words(*values):
    return struct.pack('>%dh' % len(values), *values)


def record(*members):
    """A structured data record: each member (type, values packed)."""
    return b''.join(words(kind, count) + data for kind, count, data in members)


STRING_TYPE, ENUM_TYPE, VDC_TYPE = 14, 5, 16


def attribute(name, data):
    return element(9, 1, string(name) + bytes([len(data)]) + data)


def linked_part(index, uri, label, region, colour):
    x1, y1, x2, y2 = region
    link = record((STRING_TYPE, 3, string(uri) + string(label) + string('_replace')))
    hotspot = record((ENUM_TYPE, 1, words(1)), (VDC_TYPE, 4, words(x1, y1, x2, y2)))
    return b''.join([
        element(0, 21, string('part%d' % index) + string('grobject') + words(1)),
        attribute('name', record((STRING_TYPE, 1, string(label.lower())))),
        attribute('linkuri', link),
        attribute('screentip', record((STRING_TYPE, 1, string(label + ' details')))),
        attribute('region', hotspot),
        element(0, 22),
        element(5, 22, words(1)),                 # INTERIOR STYLE solid
        element(5, 23, bytes(colour)),            # FILL COLOUR
        element(4, 11, words(x1, y1, x2, y2)),    # RECTANGLE
        element(5, 14, bytes((255, 255, 255))),   # TEXT COLOUR
        element(4, 4, words(x1 + 30, y1 + 30, 1) + string(label)),
        element(0, 23),
    ])


def metafile():
    return b''.join([
        element(0, 1, string('LINKS')),
        element(1, 1, words(4)),                       # METAFILE VERSION
        element(1, 13, string('Arial')),               # FONT LIST
        element(0, 3, string('LINKS')),
        element(2, 2, words(1)),                       # COLOUR SELECTION MODE direct
        element(2, 6, words(0, 0, EXTENT, EXTENT)),    # VDC EXTENT
        element(2, 7, bytes((255, 255, 255))),         # BACKGROUND COLOUR
        element(0, 4),
        element(5, 15, words(40)),                     # CHARACTER HEIGHT
        element(5, 14, bytes((0, 0, 0))),
        element(4, 4, words(100, 30, 1) + string('LINKED PARTS')),
        b''.join(linked_part(i + 1, *link) for i, link in enumerate(LINKS)),
        element(0, 5),
        element(0, 2),
    ])


def write(path):
    with open(path, 'wb') as out:
        out.write(metafile())
