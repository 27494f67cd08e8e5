#!/usr/bin/env python3
"""Writes the fuzzers' starting corpus under fuzz/corpus/; the output is committed."""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def header(bits, colors, groups, mark=0x10, reserved=b"\0" * 16):
    return b"KiSS" + struct.pack("<BBHHHHH", mark, bits, 0, colors, groups, 0, 0) + reserved


def records(bits, colors, groups):
    size = 3 if bits == 24 else 2
    return bytes((i * 37 + 11) & 0xFF for i in range(colors * groups * size))


def write(folder, name, data):
    path = os.path.join(HERE, "corpus", folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), "wb") as f:
        f.write(data)


# Reader: byte 0 groups already merged, byte 1 skip count, then the file.
reader = {
    "12bit": b"\0\0" + header(12, 16, 2) + records(12, 16, 2),
    "24bit": b"\x03\x01" + header(24, 256, 1) + records(24, 256, 1),
    "legacy": b"\x05\x02" + records(12, 16, 10),
    "skipped": b"\0\x0a" + header(24, 4, 3) + records(24, 4, 3),
    "full": b"\x1e\0" + header(12, 1, 3) + records(12, 1, 3),
    "reserved": b"\x01\0" + header(12, 2, 1, reserved=b"\x01" + b"\0" * 15) + records(12, 2, 1),
    "short": b"\0\0" + header(24, 16, 1) + records(24, 16, 1)[:-1],
    "badmark": b"\0\0" + header(12, 16, 1, mark=0x20) + records(12, 16, 1),
    "colors257": b"\0\0" + header(12, 257, 1),
    "headeronly": b"\0\0" + header(12, 16, 0),
    "kiss31": b"\0\0" + header(12, 16, 1)[:31],
}
for name, data in reader.items():
    write("reader", name, data)

for name, text in {"plain": b"12", "blanks": b" \t+256x", "negative": b"-1",
                   "wrap": b"4294967306", "empty": b"", "huge": b"99999999999999999999"}.items():
    write("number", name, text)

# Writer: depth and forced depth, groups, colours (two bytes), forced groups
# and colours, then the colours.
writer = {
    "12to24": bytes([1 | 2 << 2, 2, 16, 0, 0, 0]) + records(24, 16, 2),
    "24to12": bytes([2 | 1 << 2, 1, 0, 1, 0, 0]) + records(24, 256, 1),
    "nodepth": bytes([0, 0, 0, 0, 2, 4]),
    "padded": bytes([1, 5, 16, 0, 10, 20]) + records(24, 16, 5),
}
for name, data in writer.items():
    write("writer", name, data)
