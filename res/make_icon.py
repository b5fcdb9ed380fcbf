#!/usr/bin/env python3
"""Writes the tool's icon, a steel gear on a blue slider plate, as the bytes
of a .ico file: first the 32x32 image in 256 colours, drawn pixel by pixel,
then the same picture in 32 bits per pixel (alpha) at 16, 20, 24, 40, 48,
64 and 256 px for captions, taskbars and Alt-Tab at 100 % to 250 % (20 and
40 px are what Windows asks for at 125 % and 250 %). The 256 px
image is stored as PNG, as the system's own icons store it (Vista and later
read it), which keeps the exe small: about 11 KB where the bitmap would take
264 KB. Plain Python and no time stamps, so every run gives the same
bytes and every machine the same pixels (the PNG's compressed bytes follow
the machine's zlib).

usage: make_icon.py OUTPUT.ico
"""
import math
import struct
import sys
import zlib

SIZE = 32
SAMPLES = 4  # per axis, for the coverage of each pixel


def gear_distance(x, y):
    """True inside the gear: eight teeth round a hub with a hole."""
    cx, cy = 15.5, 15.5
    dx, dy = x - cx, y - cy
    r = math.hypot(dx, dy)
    a = math.atan2(dy, dx)
    teeth = 8
    # Trapezoid-ish teeth: the outer radius where the tooth wave is high.
    wave = math.cos(teeth * a)
    outer = 12.5 if wave > 0.25 else (10.0 if wave < -0.25 else 10.0 + (wave + 0.25) / 0.5 * 2.5)
    hole = 4.0
    return r <= outer and r >= hole


def gear_shade(x, y):
    """Light from the upper left on a brushed-steel gear."""
    cx, cy = 15.5, 15.5
    dx, dy = x - cx, y - cy
    r = math.hypot(dx, dy) or 1.0
    light = (-dx - dy) / (r * math.sqrt(2))  # -1..1
    ring = 1.0 if 6.5 <= r <= 8.0 else 0.0   # the raised hub ring
    base = 150 + 60 * light - 35 * ring
    return max(60, min(235, int(base)))


def pixel(px, py):
    """RGB of one gear pixel, or None (transparent) when mostly outside."""
    inside = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            if gear_distance(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES):
                inside += 1
    if inside * 2 < SAMPLES * SAMPLES:
        return None
    v = gear_shade(px + 0.5, py + 0.5)
    return (v, v + 4 if v < 251 else 255, min(255, v + 14))


def slider_overlay(px, py, rgb):
    """Two slider knobs on a blue plate over the gear's lower right."""
    x0, y0, x1, y1 = 17, 19, 31, 31
    if not (x0 <= px <= x1 and y0 <= py <= y1):
        return rgb
    if px in (x0, x1) or py in (y0, y1):
        return (16, 40, 96)
    # Two tracks with knobs at different places.
    for track_y, knob_x in ((22, 21), (27, 27)):
        if abs(px - knob_x) <= 1 and abs(py - track_y) <= 2:
            return (255, 214, 64) if py < track_y + 1 else (214, 160, 24)
        if py == track_y and x0 + 2 <= px <= x1 - 2:
            return (230, 236, 248)
    t = (py - y0) / (y1 - y0)
    return (int(40 + 20 * (1 - t)), int(90 + 40 * (1 - t)), int(190 + 40 * (1 - t)))


def outlined(rows):
    """A dark rim on every gear pixel that touches a transparent one."""
    def clear(x, y):
        return not (0 <= x < SIZE and 0 <= y < SIZE) or rows[y][x] is None
    out = [list(row) for row in rows]
    for y in range(SIZE):
        for x in range(SIZE):
            if rows[y][x] is not None and any(
                    clear(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                out[y][x] = (52, 58, 68)
    return out


def image():
    gear = outlined([[pixel(px, py) for px in range(SIZE)] for py in range(SIZE)])
    return [[slider_overlay(px, py, gear[py][px]) for px in range(SIZE)] for py in range(SIZE)]


def palette_of(rows):
    colours = sorted({c for row in rows for c in row if c is not None})
    if len(colours) > 255:
        raise SystemExit("make_icon: more than 255 colours")
    return [(0, 0, 0)] + colours  # index 0: the transparent pixels


def dib_256_colours():
    """The 32x32 image as a 256-colour DIB with its AND mask."""
    rows = image()
    palette = palette_of(rows)
    index = {c: i for i, c in enumerate(palette)}
    palette += [(0, 0, 0)] * (256 - len(palette))

    xor = bytearray()
    mask = bytearray()
    for row in reversed(rows):  # DIB rows run bottom-up
        xor += bytes(index[c] if c is not None else 0 for c in row)
        bits = 0
        for px, c in enumerate(row):
            if c is None:
                bits |= 1 << (31 - px)
        mask += struct.pack(">I", bits)  # 32 pixels = one 4-byte row

    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 8, 0,
                         len(xor) + len(mask), 0, 0, 256, 0)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    return header + colours + bytes(xor) + bytes(mask)


# The true-colour images: the same picture described in the 32x32 image's
# coordinates (one unit = one of its pixels) and sampled at any size.
CENTRE = 16.0
PLATE = (17.0, 19.0, 32.0, 32.0)  # left, top, right, bottom
TRACKS = ((22.0, 21.0), (27.0, 27.0))  # (track row, knob column)
RIM_COLOUR = (52, 58, 68)
PLATE_EDGE_COLOUR = (16, 40, 96)


def in_gear(u, v):
    """Inside the gear: eight teeth round a hub with a hole (cos 8a taken
    from the eighth power of the direction, which is cheaper than atan2)."""
    dx, dy = u - CENTRE, v - CENTRE
    r2 = dx * dx + dy * dy
    if r2 < 16.0 or r2 > 156.25:  # inside the hole (4) or beyond the teeth (12.5)
        return False
    if r2 <= 100.0:
        return True
    z = complex(dx, dy) ** 8
    wave = z.real / (r2 ** 4)
    outer = 12.5 if wave > 0.25 else (10.0 if wave < -0.25 else 10.0 + (wave + 0.25) / 0.5 * 2.5)
    return r2 <= outer * outer


def shade(u, v):
    dx, dy = u - CENTRE, v - CENTRE
    r = math.hypot(dx, dy) or 1.0
    light = (-dx - dy) / (r * math.sqrt(2))
    ring = 1.0 if 6.5 <= r <= 8.0 else 0.0
    g = max(60, min(235, int(150 + 60 * light - 35 * ring)))
    return (g, g + 4 if g < 251 else 255, min(255, g + 14))


def colour_at(u, v, line):
    """RGB at a point, or None where the picture is transparent; line is the
    width of the rims in units (one pixel at least)."""
    x0, y0, x1, y1 = PLATE
    if x0 <= u < x1 and y0 <= v < y1:
        if u < x0 + line or u >= x1 - line or v < y0 + line or v >= y1 - line:
            return PLATE_EDGE_COLOUR
        for track, knob in TRACKS:
            if knob - 1 <= u < knob + 2 and track - 2 <= v < track + 3:
                return (255, 214, 64) if v < track + 1 else (214, 160, 24)
            if track <= v < track + 1 and x0 + 2 <= u < x1 - 2:
                return (230, 236, 248)
        t = min(1.0, (v - y0) / (y1 - 1 - y0))
        return (int(40 + 20 * (1 - t)), int(90 + 40 * (1 - t)), int(190 + 40 * (1 - t)))
    if not in_gear(u, v):
        return None
    if not (in_gear(u + line, v) and in_gear(u - line, v) and
            in_gear(u, v + line) and in_gear(u, v - line)):
        return RIM_COLOUR
    return shade(u, v)


def true_colour_rows(size):
    """size x size pixels as (r, g, b, a), top row first, each pixel the mean
    of a grid of samples (alpha: the share of them that is opaque)."""
    unit = SIZE / size  # units per pixel
    line = max(unit, 0.6)
    samples = max(3, -(-96 // size))
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = n = 0
            for sy in range(samples):
                v = (py + (sy + 0.5) / samples) * unit
                for sx in range(samples):
                    c = colour_at((px + (sx + 0.5) / samples) * unit, v, line)
                    if c is not None:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        n += 1
            if n == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(((r + n // 2) // n, (g + n // 2) // n, (b + n // 2) // n,
                            (255 * n + samples * samples // 2) // (samples * samples)))
        rows.append(row)
    return rows


def dib_true_colour(rows):
    """A 32-bpp DIB (BGRA, straight alpha) with the AND mask set where the
    picture is fully transparent, for systems that ignore alpha."""
    size = len(rows)
    xor = bytearray()
    mask = bytearray()
    stride = ((size + 31) // 32) * 4
    for row in reversed(rows):
        for (r, g, b, a) in row:
            xor += bytes((b, g, r, a))
        bits = bytearray(stride)
        for px, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[px // 8] |= 0x80 >> (px % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                         len(xor) + len(mask), 0, 0, 0, 0)
    return header + bytes(xor) + bytes(mask)


def png_bytes(rows):
    """An RGBA PNG with no time or text chunks."""
    size = len(rows)
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


# The sizes after the 256-colour 32x32 image, in the order of the file.
TRUE_COLOUR_SIZES = (16, 20, 24, 40, 48, 64, 256)
PNG_FROM = 256  # this size and larger are stored as PNG


def ico_bytes():
    images = [(SIZE, 8, dib_256_colours())]
    for size in TRUE_COLOUR_SIZES:
        rows = true_colour_rows(size)
        images.append((size, 32, png_bytes(rows) if size >= PNG_FROM else dib_true_colour(rows)))

    icondir = struct.pack("<HHH", 0, 1, len(images))
    entries = b""
    offset = 6 + 16 * len(images)
    for size, bits, data in images:
        side = size if size < 256 else 0  # 0 stands for 256
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, bits, len(data), offset)
        offset += len(data)
    return icondir + entries + b"".join(data for _, _, data in images)


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    with open(sys.argv[1], "wb") as f:
        f.write(ico_bytes())


if __name__ == "__main__":
    main()
