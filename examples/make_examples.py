#!/usr/bin/env python3
"""Writes the example palettes in this folder; their output is committed."""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def header(bits, colors, groups):
    return b"KiSS" + struct.pack("<BBHHHHH16x", 0x10, bits, 0, colors, groups, 0, 0)


def record12(r, g, b):
    return bytes([(r & 15) << 4 | (b & 15), g & 15])


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


# Two groups of 16 colours: a hue wheel and its darker copy.
wheel = [(15, 0, 0), (15, 4, 0), (15, 8, 0), (15, 12, 0), (15, 15, 0), (8, 15, 0),
         (0, 15, 0), (0, 15, 8), (0, 15, 15), (0, 8, 15), (0, 0, 15), (8, 0, 15),
         (15, 0, 15), (15, 0, 8), (15, 15, 15), (0, 0, 0)]
write("wheel12.kcf", header(12, 16, 2)
      + b"".join(record12(*c) for c in wheel)
      + b"".join(record12(r // 2, g // 2, b // 2) for r, g, b in wheel))

# One group of 256 grey levels at 24 bits.
write("grey24.kcf", header(24, 256, 1) + b"".join(bytes([v, v, v]) for v in range(256)))

# A headerless file: 10 groups of 16 colours, each group a ramp of one channel.
write("legacy.kcf", b"".join(record12(c if g % 3 == 0 else 0, c if g % 3 == 1 else 0,
                                      c if g % 3 == 2 else 0)
                             for g in range(10) for c in range(16)))
