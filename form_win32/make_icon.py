#!/usr/bin/env python3
"""Writes the programs' icon: the instrument of the form's emblem (its case, its green display,
three keys and the cable) at 16, 32 and 48 pixels, as a Windows .ico of 32-bit images."""
import struct
import sys

CASE = (176, 184, 200, 255)
EDGE = (0, 0, 96, 255)
DISPLAY = (24, 48, 40, 255)
DIGITS = (134, 255, 198, 255)
KEY = (0, 0, 128, 255)
CABLE = (40, 40, 40, 255)
PLUG = (128, 128, 255, 255)
CLEAR = (0, 0, 0, 0)


def pixel_at(x, y):
    """The colour at (x, y) of the emblem drawn on a 64-pixel square, top left at 0, 0."""
    inside_case = 6 <= x < 58 and 6 <= y < 44
    if inside_case:
        corner = 6
        cx = min(max(x, 6 + corner), 57 - corner)
        cy = min(max(y, 6 + corner), 43 - corner)
        if (x - cx) ** 2 + (y - cy) ** 2 > corner ** 2:
            inside_case = False
    if 12 <= x < 52 and 12 <= y < 28:
        # The display with three bars standing for the model number.
        if 16 <= y < 24 and any(18 + 10 * i <= x < 24 + 10 * i for i in range(3)):
            return DIGITS
        return DISPLAY
    for i in range(3):
        if (x - (19.5 + 12 * i)) ** 2 + (y - 35.5) ** 2 <= 16:
            return KEY
    if inside_case:
        on_edge = x < 8 or x >= 56 or y < 8 or y >= 42
        return EDGE if on_edge else CASE
    if 45 <= x < 56 and 56 <= y < 63:
        return PLUG
    if 44 <= y < 57:
        # The cable falls from the case's bottom to the plug.
        t = (y - 44) / 12
        centre = 32 + (50 - 32) * t * t
        if abs(x - centre) <= 1.5:
            return CABLE
    return CLEAR


def image(size):
    """One icon image: a BITMAPINFOHEADER, the BGRA rows bottom up, then the AND mask."""
    rows = []
    for row in range(size - 1, -1, -1):
        line = bytearray()
        for column in range(size):
            # Each icon pixel takes the colour most of its square of the 64-pixel drawing has.
            scale = 64 / size
            samples = [pixel_at(int(column * scale + dx * scale / 3), int(row * scale + dy * scale / 3))
                       for dx in range(3) for dy in range(3)]
            opaque = [s for s in samples if s[3]]
            if len(opaque) * 2 < len(samples):
                colour = CLEAR
            else:
                colour = max(set(opaque), key=opaque.count)
            red, green, blue, alpha = colour
            line += bytes((blue, green, red, alpha))
        rows.append(bytes(line))
    mask_row = ((size + 31) // 32) * 4
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    return header + b"".join(rows) + bytes(mask_row * size)


def main():
    sizes = (16, 32, 48)
    images = [image(size) for size in sizes]
    out = bytearray(struct.pack("<HHH", 0, 1, len(sizes)))
    offset = 6 + 16 * len(sizes)
    for size, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for data in images:
        out += data
    with open(sys.argv[1], "wb") as icon:
        icon.write(out)


if __name__ == "__main__":
    main()
