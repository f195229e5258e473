"""PNG pictures read with the standard library, and the screen layout's boxes counted in them.

The boxes are the ones tests/kit/screen_layout.h gives, in overlay units (0..1 over the picture,
y down)."""

import struct
import zlib


class Picture:
    """Rows top first; px is a flat list of (r, g, b), transparency seen as over black."""

    def __init__(self, w, h, px):
        self.w, self.h, self.px = w, h, px

    def pixel(self, x, y):
        return self.px[y * self.w + x]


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
    px = []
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
            px.extend(zip(line[0::3], line[1::3], line[2::3]))
        else:
            for i in range(0, stride, 4):
                a = line[i + 3]
                px.append((line[i] * a // 255, line[i + 1] * a // 255, line[i + 2] * a // 255))
        prev = line
    return Picture(w, h, px)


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
HUD_SCORE = (0.0, 0.0, 0.16 + 3 * DIGIT, DIGIT)
HUD_WAVE = (0.35, 0.0, 0.51 + 3 * DIGIT, DIGIT)
HUD_SHIPS = (0.7, 0.0, 0.86 + 3 * DIGIT, DIGIT)
SHIP_COLUMN_ABOVE = (0.48, 0.065, 0.52, 0.46)
FIELD = (0.184, 0.075, 0.816, 0.925)


def shown(p):
    """Lit: any channel above the background's black, as the desktop screen tests count."""
    return max(p) > 24


def lit_in(pic, box, test=shown):
    """Lit pixels whose centres lie in the box, as the desktop tests count them."""
    x0, y0, x1, y1 = box
    n = 0
    for y in range(pic.h):
        if not y0 <= (y + 0.5) / pic.h < y1:
            continue
        row = pic.px[y * pic.w:(y + 1) * pic.w]
        n += sum(1 for x, p in enumerate(row) if x0 <= (x + 0.5) / pic.w < x1 and test(p))
    return n


def lit_outside(pic, boxes, test=shown):
    """Lit pixels outside all the boxes."""
    def covered(x, y):
        fx, fy = (x + 0.5) / pic.w, (y + 0.5) / pic.h
        return any(b[0] <= fx < b[2] and b[1] <= fy < b[3] for b in boxes)
    return sum(1 for y in range(pic.h) for x in range(pic.w)
               if test(pic.pixel(x, y)) and not covered(x, y))


def is_title(pic):
    return lit_in(pic, CONTINUE) > 0 and lit_outside(pic, [LOGO, CONTINUE]) == 0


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
    n = 0
    for p, q in zip(a.px, b.px):
        if p != q and (abs(p[0] - q[0]) > slack or abs(p[1] - q[1]) > slack or abs(p[2] - q[2]) > slack):
            n += 1
    return n


def lit_count(pic):
    return sum(1 for p in pic.px if shown(p))
