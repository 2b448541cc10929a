#!/usr/bin/env python3
"""Draws the program icon (32x32, 16 colours) and the two glyphs (33x33: apply
in 16 colours, help in 256 colours) and writes them as .ico and .bmp."""
import struct

VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
       (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
       (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
SILVER, RED, GREEN, BLUE, WHITE, BLACK, NAVY, YELLOW = 7, 9, 10, 12, 15, 0, 4, 11


def canvas(size, colour):
    return [[colour] * size for _ in range(size)]


def ring(img, cx, cy, outer, inner, colour):
    for y, row in enumerate(img):
        for x in range(len(row)):
            d = (x - cx) ** 2 + (y - cy) ** 2
            if inner ** 2 <= d <= outer ** 2:
                row[x] = colour


def cross(img, x0, y0, size, width, colour):
    for i in range(size):
        for w in range(width):
            for x, y in ((x0 + i + w, y0 + i), (x0 + size - 1 - i + w, y0 + i)):
                if 0 <= y < len(img) and 0 <= x < len(img):
                    img[y][x] = colour


def triangle(img, x0, y0, height, colour):
    for dy in range(height):
        reach = min(dy, height - 1 - dy)
        for dx in range(reach + 1):
            img[y0 + dy][x0 + dx] = colour


QUESTION = ["01110", "10001", "00001", "00010", "00100", "00100", "00000", "00100"]


def glyph_text(img, pattern, x0, y0, scale, colour):
    for y, line in enumerate(pattern):
        for x, bit in enumerate(line):
            if bit == "1":
                for sy in range(scale):
                    for sx in range(scale):
                        img[y0 + y * scale + sy][x0 + x * scale + sx] = colour


def dib(img, bits, palette, height_factor=1):
    """BITMAPINFOHEADER, palette and bottom-up rows padded to 4 bytes."""
    size = len(img)
    rows = b""
    for row in reversed(img):
        if bits == 4:
            padded = row + [0] * (len(row) % 2)
            data = bytes(padded[i] << 4 | padded[i + 1] for i in range(0, len(padded), 2))
        else:
            data = bytes(row)
        rows += data + b"\0" * (-len(data) % 4)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * height_factor, 1, bits, 0, len(rows),
                         3780, 3780, len(palette), 0)
    colours = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in palette)
    return header + colours + rows


def write_bmp(path, img, bits, palette):
    body = dib(img, bits, palette)
    offset = 14 + 40 + 4 * len(palette)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 14 + len(body), 0, 0, offset) + body)


def write_ico(path, img, transparent):
    size = len(img)
    mask = b""
    for row in reversed(img):
        bits = "".join("1" if c == transparent else "0" for c in row)
        data = int(bits, 2).to_bytes(size // 8, "big")
        mask += data + b"\0" * (-len(data) % 4)
    image = dib(img, 4, VGA, height_factor=2) + mask
    entry = struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, 1) + entry + image)


def icon():
    img = canvas(32, SILVER)
    ring(img, 11, 11, 10, 6, RED)
    cross(img, 15, 15, 16, 4, BLUE)
    return img


def apply_glyph():
    img = canvas(33, SILVER)
    ring(img, 16, 16, 15, 0, GREEN)
    triangle(img, 12, 8, 17, WHITE)
    return img


def help_glyph():
    palette = VGA + [(i, i, i) for i in range(0, 240, 1)][:240]
    img = canvas(33, SILVER)
    for shade in range(16):
        ring(img, 16, 16, 16 - shade, 15 - shade, 16 + 40 + shade * 12)
    ring(img, 16, 16, 13, 0, NAVY)
    glyph_text(img, QUESTION, 11, 8, 2, YELLOW)
    return img, palette


write_ico("efxtune.ico", icon(), SILVER)
write_bmp("apply_glyph.bmp", apply_glyph(), 4, VGA)
help_img, help_palette = help_glyph()
write_bmp("help_glyph.bmp", help_img, 8, help_palette)
