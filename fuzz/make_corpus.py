#!/usr/bin/env python3
"""Writes the fuzzers' starting corpus under fuzz/corpus/; the output is committed."""

import os
import struct
import zlib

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

# DOS tail: text room, entries (0: ample), garbage byte, then the 128-byte
# area at PSP 80h (length byte, text, CR), then the listing: flags byte
# (bit 0 ordinary, bits 1-4 which pattern lengths match, bits 5-7 how the
# round trip writes it) and name per line.
def area(text, length=None):
    body = bytes([len(text) if length is None else length]) + text + b"\r"
    return body + b"\0" * (128 - len(body))


listing = b"\x3fB.KCF\n\x1fA.KCF\n\x1eHIDDEN.KCF\n\x7fMY FILE.KCF\n\xa3SUB\\X.KCF"
# Names that begin with "-", and a short one for every pattern of 3 bytes.
dashed = b"\x3f-A.KCF\n\x1fB.KCF\n\x11-.K\n\x11A.K"
dos_tail = {
    "plain": b"\0\0\0" + area(b" A.KCF B.KCF /OALL.KCF"),
    "pattern": b"\0\0\x11" + area(b" *.KCF /oOUT.KCF") + listing,
    "quoted": b"\0\0\x22" + area(b' "MY FILE.KCF" SUB\\*.KCF /o"OUT.KCF"') + listing,
    "switches": b"\0\0\x33" + area(b" /s2 C:*.KCF /b12 /p10 /c16 /oout.kcf") + listing,
    "escaped": b"\0\0\x44" + area(b' \\"odd\\" x"y "a\\"b" ""') + listing,
    "tight": b"\x20\x05\x55" + area(b" *.KCF ?.KCF\tX.KCF") + listing,
    "longbyte": b"\0\0\x66" + area(b" A.KCF", length=200),
    "full": b"\0\0\x77" + bytes([127]) + b" A.KCF" * 21 + b"B",
    "dashes": b"\0\0\x88" + area(b" -O*.KCF /O*.KCF --*.KCF --D\\*.KCF D\\*.KCF *.KCF") + dashed,
    "dash_tight": b"\x0c\0\x99" + area(b" ?.K X") + dashed,
}
for name, data in dos_tail.items():
    write("dos_tail", name, data)

# Win32 line: the raw command line, then after a NUL the listing as above.
win32_line = {
    "plain": b"zova.exe a.kcf b.kcf /oall.kcf",
    "pattern": b'"C:\\Program Files\\zova\\zova.exe" *.kcf /oout.kcf\0' + listing,
    "quoted": b'zova "my file.kcf" sub\\*.kcf x"a b"y\0' + listing,
    "escaped": b'zova \\"q\\" "say \\"hi\\" now" a\\\\"b c"\0' + listing,
    "tabs": b"zova\t/s2\t C:*.kcf  ?.kcf\t\0" + listing,
    "dashes": b"zova -o*.kcf /o*.kcf --*.kcf --d\\*.kcf d\\*.kcf *.kcf ?.k\0" + dashed,
}
for name, data in win32_line.items():
    write("win32_line", name, data)

# Doll configurations, drawn with the fuzzer's own a.cel, b.cel, c.cel and p.kcf.
doll_config = {
    "plain": b"(8,6)\r\n%p.kcf\r\n#0 a.cel\r\n#1 b.cel *0 :0 1\r\n#2 c.cel ;%t128\r\n$0 1,1 2,2 3,3\r\n$0 * 0,0\r\n 4,4\r\n",
    "faults": b"(64,64\n%gone.kcf\n%p.kcf\n#x a.cel\n#1 b.cel :\n#2 c.cel *9\n$0 99,99 -5,-5 x\n\t1,1\n",
    "large": b"(65,64)\n%P.KCF\n#0 A.CEL\n$0 0,0\n",
    "sets": b"(4,4)\n%p.kcf\n" + b"".join(b"#%d a.cel :%d\n" % (i, i) for i in range(10)) +
            b"".join(b"$%d %s\n" % (i, b" ".join(b"%d,%d" % (j % 4, i % 4) for j in range(10))) for i in range(11)),
}
doll_config["outside"] = (b"(4,4)\n%../p.kcf\n%/etc/passwd\n%C:P.KCF\n%sub\\..\\..\\p.kcf\n%p.kcf\n"
                          b"#0 ../a.cel\n#1 \x1b[2Ja.cel\n" + b"#2 a.cel\n#3 A.CEL\n" * 20 + b"$0 0,0\n")
for name, data in doll_config.items():
    write("doll_config", name, data)


# A doll and events to play on it: the configuration, then records of 5
# bytes (kind, x + 16, y + 16, a 16-bit number), then their count.
def play_events(*records):
    return b"".join(struct.pack("<BBBH", k, x + 16, y + 16, n) for k, x, y, n in records) + bytes([len(records)])


doll_play_cnf = (b"(8,6)\n%p.kcf\n#0.2 a.cel\n#1 b.cel :0 1\n#2 c.cel ;%t128\n$0 1,1 4,2 6,3\n$1 0,0 1,1 2,2\n"
                 b";@EventHandler\n;@initialize() unmap(#2) let(n, 1)\n;@begin() timer(1, 100) randomtimer(2, 50, 200)\n"
                 b";@alarm(1) altmap(#2) timer(1, 100)\n;@alarm(2) moverandx(#1, -2, 2) ifequal(n, 1) changecol(1) else() changeset(0) endif()\n"
                 b";@press(\"a.cel\") add(n, n, 1)\n;@catch(#1) changeset(1)\n;@drop(#0) move(#0, 1, 1) gosub(3)\n"
                 b";@label(3) transparent(#2, -10) notify(\"x\")\n;@collide(\"a.cel\", \"b.cel\") setfix(#0, 0)\n"
                 b";@in(#0, #1) nop()\n;@out(#0, #1) map(\"c.cel\")\n;@set(1) changecol(0)\n;@col(1) goto(3)\n")
doll_play = {
    "drag": doll_play_cnf + play_events((0, 1, 1, 0), (1, 3, 3, 0), (2, 3, 3, 0), (0, 2, 2, 0), (1, 5, 5, 0), (2, 9, 9, 0)),
    "time": doll_play_cnf + play_events((5, 0, 0, 250), (3, 0, 0, 1), (4, 0, 0, 1), (5, 0, 0, 4000), (0, 4, 2, 0), (2, 4, 2, 0)),
    "loop": b"(4,4)\n#0 a.cel\n$0 0,0\n;@EventHandler\n;@begin() timer(0,1)\n;@alarm(0) timer(0,1) gosub(1)\n;@label(1) gosub(1)\n"
            + play_events((5, 0, 0, 4999), (5, 0, 0, 4999)),
}
for name, data in doll_play.items():
    write("doll_play", name, data)

def cel(mark, bits, width, height, x, y, pixels):
    return b"KiSS" + struct.pack("<BBHHHhh", mark, bits, 0, width, height, x, y) + b"\0" * 16 + pixels


doll_cel = {
    "four": cel(0x20, 4, 3, 2, 1, -1, b"\x12\x30\x45\x60"),
    "eight": cel(0x20, 8, 2, 2, 0, 0, b"\x01\x02\x03\x00"),
    "true": cel(0x21, 32, 1, 2, 0, 0, b"\x01\x02\x03\x80\x04\x05\x06\xff"),
    "old": struct.pack("<HH", 3, 2) + b"\x12\x30\x45\x60",
    "short": cel(0x20, 8, 4, 4, 0, 0, b"\x01"),
    "palette": header(12, 16, 1) + records(12, 16, 1),
}
for name, data in doll_cel.items():
    write("doll_cel", name, data)


def crc16(data):
    crc = 0
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def lzh_header(name, data, method=b"-lh0-", length=None):
    """A level 0 file header of a stored file, its size and checksum bytes first."""
    body = (method + struct.pack("<III", len(data), len(data) if length is None else length, 0x5A8C6000) +
            b"\x20\0" + bytes([len(name)]) + name + struct.pack("<H", crc16(data)))
    return bytes([len(body), sum(body) & 0xFF]) + body


first = lzh_header(b"a.cnf", b"(1,1)\n") + b"(1,1)\n"
second = lzh_header(b"doll\\b.cel", b"KiSS")
lzh = {
    "cut-in-header.lzh": first + second[:12],
    "bad-header.lzh": first + second[:1] + bytes([second[1] ^ 1]) + second[2:] + b"KiSS\0",
    "unknown-method.lzh": first + lzh_header(b"b.cel", b"KiSS", b"-lh9-") + b"KiSS\0",
    "folder-with-data.lzh": first + lzh_header(b"doll\\", b"KiSS", b"-lhd-") + b"KiSS\0",
    "too-large.lzh": first + lzh_header(b"b.cel", b"KiSS", length=(16 << 20) + 1) + b"KiSS\0",
    "empty-first.lzh": lzh_header(b"empty.txt", b"") + first + b"\0",
}
for name, data in lzh.items():
    write("lzh", name, data)


# Exchange: byte 0 picks the format (0 JASC-PAL, 1 GIMP, 2 RIFF, 3 .act,
# 4 .aco, 5 Paint.NET, 6 hex), the rest is the file.
def aco_rgb(r, g, b):
    return struct.pack(">HHHHH", 0, r * 257, g * 257, b * 257, 0)


exchange = {
    "jasc": b"\0JASC-PAL\r\n0100\r\n3\r\n255 0 0\r\n0 128 255 255\r\n1 2 3\r\n",
    "jasc_count": b"\0JASC-PAL\n0100\n2\n1 2 3\n",
    "gimp": b"\1GIMP Palette\nName: Skin\nColumns: 4\n#\n255   0   0\tRed\n  0 128 255\n",
    "riff": b"\2RIFF" + struct.pack("<I", 20) + b"PAL data" + struct.pack("<IHH", 8, 0x300, 1)
            + b"\x0a\x0b\x0c\0",
    "act": b"\3" + bytes(range(256)) * 3 + struct.pack(">HH", 3, 0xFFFF),
    "aco": b"\4" + struct.pack(">HH", 1, 1) + aco_rgb(255, 0, 0) + struct.pack(">HH", 2, 1)
           + aco_rgb(255, 0, 0) + struct.pack(">I", 4) + "Red\0".encode("utf-16-be"),
    "paintnet": b"\5; comment\r\nFFFF0000\r\n80112233\r\n",
    "hex": b"\6ff0000\n#00FF00\n",
}
for name, data in exchange.items():
    write("exchange", name, data)


# Images and swatch exchange: byte 0 picks the format (% 3: 0 PNG, 1 GIF,
# 2 .ase) and the scale written (/ 3 % 4 + 1), the rest is the file.
def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, depth, color, chunks, raw=None):
    body = png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, color, 0, 0, 0))
    body += b"".join(chunks)
    if raw is not None:
        body += png_chunk(b"IDAT", zlib.compress(raw, 9))
    return b"\x89PNG\r\n\x1a\n" + body + png_chunk(b"IEND", b"")


def strip(colors, side, filters=1):
    rows = b""
    for y in range(side):
        row = b"".join(bytes(c) * side for c in colors)
        rows += bytes([0]) + row if y % filters == 0 else bytes([2]) + bytes(len(row))
    return png(len(colors) * side, side, 8, 2, [], rows)


def ase_name(name):
    return struct.pack(">H", len(name) + 1) + (name + "\0").encode("utf-16-be")


def ase_color(name, model, values):
    body = ase_name(name) + model + b"".join(struct.pack(">f", v) for v in values) + b"\0\2"
    return struct.pack(">HI", 1, len(body)) + body


image = {
    "indexed": b"\0" + png(2, 1, 8, 3, [png_chunk(b"PLTE", bytes([255, 0, 0, 0, 128, 255])),
                                       png_chunk(b"tRNS", b"\0"), png_chunk(b"tEXt", b"Title\0Skin")],
                           b"\0\0\1"),
    "strip8": b"\3" + strip([(255, 0, 0), (0, 128, 255), (1, 2, 3)], 8, 2),
    "grid": b"\6" + png(2, 2, 8, 6, [], b"\0" + bytes([1, 2, 3, 255, 4, 5, 6, 255])
                       + b"\0" + bytes([7, 8, 9, 255, 9, 8, 7, 128])),
    "grey4": b"\0" + png(4, 1, 4, 0, [], b"\0\x01\xf8"),
    "gif": b"\1GIF89a" + struct.pack("<HHBBB", 2, 1, 0x80, 0, 0) + bytes([255, 0, 0, 1, 2, 3])
           + b"\x2c" + struct.pack("<HHHHB", 0, 0, 2, 1, 0) + b"\2\2\x4c\x01\0\x3b",
    "gif_local": b"\4GIF87a" + struct.pack("<HHBBB", 1, 1, 0, 0, 0) + b"\x21\xfe\2hi\0"
                 + b"\x2c" + struct.pack("<HHHHB", 0, 0, 1, 1, 0x80) + bytes([9, 8, 7, 6, 5, 4])
                 + b"\2\2\x44\x01\0\x3b",
    "ase": b"\2ASEF" + struct.pack(">HHI", 1, 0, 5) + struct.pack(">HI", 0xC001, 6) + ase_name("g")
           + ase_color("Red", b"RGB ", [1, 0, 0]) + ase_color("grey", b"Gray", [0.5])
           + ase_color("ink", b"CMYK", [0, 0, 0, 1]) + struct.pack(">HI", 0xC002, 0),
}
for name, data in image.items():
    write("image", name, data)
