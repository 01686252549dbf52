#!/usr/bin/env python3
"""Writes the application icon: six 32-bit images of 256 to 16 pixels.

The artwork, an orange rounded tile with a white ring (an oven's window),
is drawn here so that no binary file is kept in the repository.
"""
import struct
import sys

SIZES = [256, 128, 64, 48, 32, 16]


def coverage(size, x, y):
    """Share (0..1) of pixel (x, y) inside the tile and inside the ring, 4x4 samples."""
    tile = ring = 0
    for sy in range(4):
        for sx in range(4):
            px = (x + (sx + 0.5) / 4) / size
            py = (y + (sy + 0.5) / 4) / size
            # Rounded square from 0.04 to 0.96 with corner radius 0.22.
            cx = min(max(px, 0.04 + 0.22), 0.96 - 0.22)
            cy = min(max(py, 0.04 + 0.22), 0.96 - 0.22)
            if (px - cx) ** 2 + (py - cy) ** 2 <= 0.22 ** 2 and 0.04 <= px <= 0.96 and 0.04 <= py <= 0.96:
                tile += 1
                d = ((px - 0.5) ** 2 + (py - 0.52) ** 2) ** 0.5
                if 0.20 <= d <= 0.31:
                    ring += 1
    return tile / 16.0, ring / 16.0


def image(size):
    rows = []
    for y in range(size - 1, -1, -1):  # bottom-up rows
        row = bytearray()
        for x in range(size):
            tile, ring = coverage(size, x, y)
            r, g, b = 0xE8, 0x6A, 0x1F
            if tile > 0:
                share = ring / tile
                r = round(r + (255 - r) * share)
                g = round(g + (255 - g) * share)
                b = round(b + (255 - b) * share)
            row += bytes((b, g, r, round(255 * tile)))
        rows.append(bytes(row))
    pixels = b"".join(rows)
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    return header + pixels + mask


def main(path):
    images = [image(s) for s in SIZES]
    out = struct.pack("<HHH", 0, 1, len(SIZES))
    offset = 6 + 16 * len(SIZES)
    for size, data in zip(SIZES, images):
        dim = 0 if size == 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1])
