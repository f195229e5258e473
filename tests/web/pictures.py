"""PNG pictures read with the standard library, and the screen layout's boxes counted in them.

The boxes are the ones tests/kit/screen_layout.h gives, in overlay units (0..1 over the picture,
y down)."""

import os
import re
import struct
import zlib


class Picture:
    """Rows top first; rgb holds three bytes a pixel, transparency seen as over black."""

    def __init__(self, w, h, rgb):
        self.w, self.h, self.rgb = w, h, bytes(rgb)
        self._lit = None

    def pixel(self, x, y):
        i = 3 * (y * self.w + x)
        return tuple(self.rgb[i:i + 3])

    def lit_mask(self):
        """One byte a pixel: 1 where lit (any channel above 24, the background's black, as the
        desktop screen tests count), else 0."""
        if self._lit is None:
            table = bytes(1 if v > 24 else 0 for v in range(256))
            n = self.w * self.h
            r, g, b = (int.from_bytes(self.rgb[c::3].translate(table), "big") for c in range(3))
            self._lit = (r | g | b).to_bytes(n, "big")
        return self._lit


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(data):
    """A Picture from PNG bytes: 8-bit RGB or RGBA, not interlaced (what SDL_image and the
    browser write)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError(f"PNG of depth {depth}, colour type {colour}: not read here")
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    raw = zlib.decompress(idat)
    stride = w * bpp
    prev = bytearray(stride)
    rgb = bytearray()
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if f == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 255
        elif f == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 255
        elif f == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif f == 4:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                up_left = prev[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + _paeth(left, prev[i], up_left)) & 255
        if bpp == 3:
            rgb += line
        else:
            for i in range(0, stride, 4):
                a = line[i + 3]
                rgb += bytes((line[i] * a // 255, line[i + 1] * a // 255, line[i + 2] * a // 255))
        prev = line
    return Picture(w, h, rgb)


def write_png(pic):
    """PNG bytes of a Picture (8-bit RGB)."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    row = 3 * pic.w
    raw = b"".join(b"\0" + pic.rgb[y * row:(y + 1) * row] for y in range(pic.h))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", pic.w, pic.h, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 1)) + chunk(b"IEND", b""))


def load(path):
    with open(path, "rb") as f:
        return read_png(f.read())


# The boxes of tests/kit/screen_layout.h that these tests read.
DIGIT = 0.04
LOGO = (0.385, 0.425, 0.625, 0.485)
CONTINUE = (0.385, 0.48, 0.625, 0.54)
GAMEOVER = (0.385, 0.425, 0.625, 0.485)
SCORE_LABEL = (0.36, 0.47, 0.52, 0.51)
FINAL_SCORE = (0.52, 0.47, 0.52 + 3 * DIGIT, 0.47 + DIGIT)
RESTART = (0.385, 0.5, 0.625, 0.56)
# The engine's line about the controls, under the title for its first seconds (its letters grow
# with the screen's pixels).
CONTROLS_HINT = (0.2, 0.84, 0.8, 0.97)
# On a touch screen it names "?", right under the prompt.
TOUCH_HINT = (0.3, 0.55, 0.7, 0.61)
HUD_SCORE = (0.0, 0.0, 0.16 + 3 * DIGIT, DIGIT)
HUD_WAVE = (0.35, 0.0, 0.51 + 3 * DIGIT, DIGIT)
HUD_SHIPS = (0.7, 0.0, 0.86 + 3 * DIGIT, DIGIT)
SHIP_COLUMN_ABOVE = (0.48, 0.065, 0.52, 0.46)
FIELD = (0.184, 0.075, 0.816, 0.925)


def _columns(pic, x0, x1):
    """The pixel columns whose centres lie in [x0, x1) of the width."""
    lo = next((x for x in range(pic.w) if (x + 0.5) / pic.w >= x0), pic.w)
    hi = next((x for x in range(pic.w) if (x + 0.5) / pic.w >= x1), pic.w)
    return lo, hi


def _rows(pic, y0, y1):
    lo = next((y for y in range(pic.h) if (y + 0.5) / pic.h >= y0), pic.h)
    hi = next((y for y in range(pic.h) if (y + 0.5) / pic.h >= y1), pic.h)
    return lo, hi


def lit_in(pic, box):
    """Lit pixels whose centres lie in the box, as the desktop tests count them."""
    mask = pic.lit_mask()
    (c0, c1), (r0, r1) = _columns(pic, box[0], box[2]), _rows(pic, box[1], box[3])
    return sum(mask[y * pic.w + c0:y * pic.w + c1].count(1) for y in range(r0, r1))


def lit_outside(pic, boxes):
    """Lit pixels outside all the boxes."""
    mask = bytearray(pic.lit_mask())
    for box in boxes:
        (c0, c1), (r0, r1) = _columns(pic, box[0], box[2]), _rows(pic, box[1], box[3])
        for y in range(r0, r1):
            mask[y * pic.w + c0:y * pic.w + c1] = bytes(c1 - c0)
    return mask.count(1)


def lit_count(pic):
    return pic.lit_mask().count(1)


def is_title(pic):
    return lit_in(pic, CONTINUE) > 0 and lit_outside(pic, [LOGO, CONTINUE, CONTROLS_HINT, TOUCH_HINT]) == 0


def lit_rows(pic, box):
    """How many rows of the box hold lit pixels, from the first to the last."""
    mask = pic.lit_mask()
    (c0, c1), (r0, r1) = _columns(pic, box[0], box[2]), _rows(pic, box[1], box[3])
    rows = [y for y in range(r0, r1) if 1 in mask[y * pic.w + c0:y * pic.w + c1]]
    return rows[-1] - rows[0] + 1 if rows else 0


def _engine_font():
    """The engine's font as its source holds it: 95 glyphs, space to '~', eight rows of five
    columns each, bit 4 the leftmost."""
    source = os.path.join(os.path.dirname(__file__), "..", "..", "qe", "src", "console.cpp")
    with open(source) as f:
        rows = re.findall(r"^\s*\{((?:0x[0-9a-f]{2},\s*){7}0x[0-9a-f]{2})\},\s*//", f.read(), re.M)
    assert len(rows) == 95, f"{len(rows)} glyphs in the engine's font"
    return [[int(v, 16) for v in r.split(",")] for r in rows]


_FONT = None


def shows_text(pic, text, scale):
    return find_text(pic, text, scale) is not None


def find_text(pic, text, scale):
    """Where text shows in the picture in the engine's font at that scale, in the bright ink of
    its notices (white, a light grey or the console's green): ink at every font pixel the glyphs
    set and none at those they leave, as tests/kit/console_text.h reads it. The top left corner
    of its first cell, (x, y); None where it shows nowhere."""
    global _FONT
    if _FONT is None:
        _FONT = _engine_font()
    ink = getattr(pic, "_ink", None)
    if ink is None:
        ink = pic._ink = bytes(1 if min(pic.rgb[i:i + 3]) > 120 and pic.rgb[i + 1] > 200 else 0
                               for i in range(0, len(pic.rgb), 3))
    cells = []  # (dx, dy, set): the set pixels first, so a wrong place fails at once
    for i, ch in enumerate(text):
        glyph = _FONT[ord(ch) - 32] if 32 <= ord(ch) < 127 else [0] * 8
        for r in range(8):
            for c in range(5):
                cells.append(((6 * i + c) * scale, r * scale, 1 if glyph[r] & (0x10 >> c) else 0))
    cells.sort(key=lambda cell: -cell[2])
    w, h = len(text) * 6 * scale, 8 * scale
    first_dx, first_dy, _ = cells[0]
    for y in range(pic.h - h + 1):
        row = (y + first_dy) * pic.w + first_dx
        for x in range(pic.w - w + 1):
            if not ink[row + x]:
                continue
            if all(ink[(y + dy) * pic.w + x + dx] == s for dx, dy, s in cells):
                return x, y
    return None


def is_game_over(pic):
    boxes = [GAMEOVER, SCORE_LABEL, FINAL_SCORE, RESTART]
    return lit_outside(pic, boxes) == 0 and all(lit_in(pic, b) > 0 for b in boxes)


def is_play(pic):
    return (lit_in(pic, FIELD) > 0 and lit_in(pic, HUD_SCORE) > 0 and lit_in(pic, HUD_WAVE) > 0
            and lit_in(pic, HUD_SHIPS) > 0)


def differences(a, b, slack=0):
    """How many pixels differ by more than slack in any channel."""
    if (a.w, a.h) != (b.w, b.h):
        raise ValueError(f"sizes differ: {a.w}x{a.h} and {b.w}x{b.h}")
    n, row = 0, 3 * a.w
    for y in range(a.h):
        p, q = a.rgb[y * row:(y + 1) * row], b.rgb[y * row:(y + 1) * row]
        if p == q:
            continue
        for i in range(0, row, 3):
            if (abs(p[i] - q[i]) > slack or abs(p[i + 1] - q[i + 1]) > slack
                    or abs(p[i + 2] - q[i + 2]) > slack):
                n += 1
    return n


def red_in(pic, box):
    """Pixels in the box of the ship's and the shots' red, as the desktop tests see it."""
    (c0, c1), (r0, r1) = _columns(pic, box[0], box[2]), _rows(pic, box[1], box[3])
    n = 0
    for y in range(r0, r1):
        for x in range(c0, c1):
            r, g, b = pic.pixel(x, y)
            n += r > 150 and g < 60 and b < 60
    return n


def differing_share(a, b, slack):
    """The share of the pixels that differ by more than slack in any channel."""
    return differences(a, b, slack) / (a.w * a.h)


def crop(pic, box):
    """The part of the picture in the box, as a picture of its own."""
    (c0, c1), (r0, r1) = _columns(pic, box[0], box[2]), _rows(pic, box[1], box[3])
    return Picture(c1 - c0, r1 - r0, region(pic, box))


def region(pic, box):
    """The bytes of the pixels in the box, row by row: to tell whether a part of the picture
    changed."""
    (c0, c1), (r0, r1) = _columns(pic, box[0], box[2]), _rows(pic, box[1], box[3])
    return b"".join(pic.rgb[3 * (y * pic.w + c0):3 * (y * pic.w + c1)] for y in range(r0, r1))
