#!/usr/bin/env python3
"""Draws the application icon (a page with text lines on a blue tile) and
writes it as resources/icons/AppIcon.ico with PNG-compressed 32 and 256 px
images. Run it again only when the icon's design changes."""
import struct
import sys
import zlib


def render(size):
    px = []
    r = size * 0.18
    for y in range(size):
        row = []
        for x in range(size):
            # Rounded blue tile.
            cx = min(max(x + 0.5, r), size - r)
            cy = min(max(y + 0.5, r), size - r)
            inside = (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r
            if not inside:
                row.append((0, 0, 0, 0))
                continue
            color = (30, 102, 214, 255)
            u, v = x / size, y / size
            if 0.24 <= u <= 0.76 and 0.16 <= v <= 0.84:
                color = (250, 251, 253, 255)
                for line in (0.30, 0.42, 0.54, 0.66):
                    end = 0.66 if line != 0.66 else 0.54
                    if 0.32 <= u <= end and line <= v <= line + 0.05:
                        color = (30, 102, 214, 255)
            row.append(color)
        px.append(row)
    return px


def png(size):
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in render(size))
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main(out):
    sizes = [32, 256]
    images = [png(s) for s in sizes]
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for s, data in zip(sizes, images):
        entries += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(out, "wb") as f:
        f.write(header + entries + b"".join(images))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "icons/AppIcon.ico")
