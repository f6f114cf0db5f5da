#!/usr/bin/env python3
"""Draws the application's icon and writes every icon file of this folder.

The artwork: a square tile with a diagonal teal-to-indigo gradient and a white "M" of two peaks.
Run it from anywhere; the output is deterministic, so the committed files only change with the art.
Python standard library only.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

TOP_LEFT = (0x2B, 0xB3, 0xA3)
BOTTOM_RIGHT = (0x3B, 0x2A, 0x8C)
MARK = (0xFF, 0xFF, 0xFF)

# The "M", in unit coordinates (x right, y down).
M_SHAPE = [(0.20, 0.76), (0.20, 0.26), (0.50, 0.54), (0.80, 0.26), (0.80, 0.76), (0.67, 0.76),
           (0.67, 0.51), (0.50, 0.68), (0.33, 0.51), (0.33, 0.76)]

SUPERSAMPLE = 4


def inside(poly, x, y):
    """Even-odd rule."""
    hit = False
    j = len(poly) - 1
    for i, (xi, yi) in enumerate(poly):
        xj, yj = poly[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def render(size):
    """Rows top to bottom, RGBA bytes."""
    rows = []
    n = SUPERSAMPLE
    for py in range(size):
        row = bytearray()
        for px in range(size):
            t = (px + py) / (2 * (size - 1)) if size > 1 else 0.0
            bg = [a + (b - a) * t for a, b in zip(TOP_LEFT, BOTTOM_RIGHT)]
            cover = 0
            for sy in range(n):
                for sx in range(n):
                    if inside(M_SHAPE, (px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size):
                        cover += 1
            k = cover / (n * n)
            row += bytes(round(c * (1 - k) + m * k) for c, m in zip(bg, MARK)) + b"\xff"
        rows.append(bytes(row))
    return rows


def png(rows, size):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\x00" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def bmp(rows, size):
    """A 32-bit icon bitmap: header with doubled height, bottom-up BGRA rows, then the AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = bytearray()
    for r in reversed(rows):
        for i in range(0, len(r), 4):
            red, green, blue, alpha = r[i:i + 4]
            colour += bytes((blue, green, red, alpha))
    stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for r in reversed(rows):
        bits = bytearray(stride)
        for x in range(size):
            if r[x * 4 + 3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(colour) + bytes(mask)


def ico(images):
    """images: list of (size, bytes)."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for size, data in images:
        dim = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
        body += data
    return out + body


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main():
    cache = {}

    def rows(size):
        if size not in cache:
            cache[size] = render(size)
        return cache[size]

    write("32x32.png", png(rows(32), 32))
    write("128x128.png", png(rows(128), 128))
    write("128x128@2x.png", png(rows(256), 256))
    write("icon.png", png(rows(512), 512))
    images = [(s, bmp(rows(s), s)) for s in (16, 24, 32, 48, 64, 128)]
    images.append((256, png(rows(256), 256)))
    write("icon.ico", ico(images))


if __name__ == "__main__":
    main()
