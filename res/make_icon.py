#!/usr/bin/env python3
"""Writes the tool's icon: one 32x32 image in 256 colours (a steel gear on a
blue slider plate), as the bytes of a .ico file. Plain Python, so the
picture is the same on every machine.

usage: make_icon.py OUTPUT.ico
"""
import math
import struct
import sys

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


def ico_bytes():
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
    dib = header + colours + bytes(xor) + bytes(mask)

    icondir = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 8, len(dib), 6 + 16)
    return icondir + entry + dib


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    with open(sys.argv[1], "wb") as f:
        f.write(ico_bytes())


if __name__ == "__main__":
    main()
