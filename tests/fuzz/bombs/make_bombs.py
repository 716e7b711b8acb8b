#!/usr/bin/env python3
"""Writes the small files that claim huge images (the bombs) next to itself.

Each holds too little data for the size it declares, or needs more working
memory than the decoder cap allows. Rerun after changing a recipe; the JPEG
recipes start from an 8 x 8 file made by ImageMagick.
"""
import os
import struct
import subprocess
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def riff(chunks):
    body = b"WEBP" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def chunk(tag, data):
    pad = b"\0" if len(data) % 2 else b""
    return tag + struct.pack("<I", len(data)) + data + pad


class Bits:
    """LSB-first bit writer, as VP8L reads."""

    def __init__(self):
        self.value, self.count = 0, 0

    def put(self, value, n):
        self.value |= value << self.count
        self.count += n

    def bytes(self):
        return self.value.to_bytes((self.count + 7) // 8, "little")


def vp8l_single_colour(width, height):
    """A valid lossless image of one colour: five one-symbol prefix codes
    cost no bits per pixel, so any size fits in a few bytes."""
    b = Bits()
    b.put(0x2F, 8)
    b.put(width - 1, 14)
    b.put(height - 1, 14)
    b.put(1, 1)  # alpha used
    b.put(0, 3)  # version
    b.put(0, 1)  # no transform
    b.put(0, 1)  # no colour cache
    b.put(0, 1)  # no meta prefix codes
    for symbol in (0x80, 0x20, 0x40, 0xFF, 0):  # green, red, blue, alpha, distance
        b.put(1, 1)  # simple code
        b.put(0, 1)  # one symbol
        b.put(1, 1)  # eight-bit symbol
        b.put(symbol, 8)
    return b.bytes()


def vp8l_header_only(width, height):
    b = Bits()
    b.put(0x2F, 8)
    b.put(width - 1, 14)
    b.put(height - 1, 14)
    b.put(0, 4)
    return b.bytes()


def vp8_keyframe(width, height, payload=b"\0" * 8):
    # frame tag: key frame, version 0, shown, first partition size
    size = len(payload)
    tag = (0 | (0 << 1) | (1 << 4) | (size << 5)).to_bytes(3, "little")
    return tag + b"\x9d\x01\x2a" + struct.pack("<HH", width, height) + payload


def vp8x(flags, width, height):
    return chunk(b"VP8X", bytes([flags, 0, 0, 0]) + (width - 1).to_bytes(3, "little")
                 + (height - 1).to_bytes(3, "little"))


def anmf(x, y, width, height, frame_chunks):
    head = ((x // 2).to_bytes(3, "little") + (y // 2).to_bytes(3, "little")
            + (width - 1).to_bytes(3, "little") + (height - 1).to_bytes(3, "little")
            + (100).to_bytes(3, "little") + b"\0")
    return chunk(b"ANMF", head + b"".join(frame_chunks))


def animation(canvas, frame):
    return riff([vp8x(0x12, canvas, canvas), chunk(b"ANIM", b"\0\0\0\0\0\0"), frame])


def gif(width, height):
    return (b"GIF89a" + struct.pack("<HHBBB", width, height, 0x80, 0, 0) + b"\0\0\0\xff\xff\xff"
            + b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0)
            + b"\x02\x02\x4c\x01\x00" + b"\x3b")


def png(width, height):
    def pchunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + pchunk(b"IHDR", ihdr) + pchunk(b"IDAT", zlib.compress(b"\0" * 64))
            + pchunk(b"IEND", b""))


def bmp(width, height):
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 32, 0, 0, 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + 40 + 16, 0, 0, 54) + info + b"\0" * 16


def jpeg(width, height, progressive):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "small.jpg")
        args = ["convert", "-size", "8x8", "xc:#3080c0", "-strip", "-quality", "90"]
        if progressive:
            args += ["-interlace", "JPEG"]
        subprocess.run(args + [path], check=True)
        data = bytearray(open(path, "rb").read())
    for i in range(2, len(data) - 9):
        if data[i] == 0xFF and data[i + 1] in (0xC0, 0xC2):
            data[i + 5:i + 9] = struct.pack(">HH", height, width)
            return bytes(data)
    raise SystemExit("no frame header in the ImageMagick JPEG")


def main():
    write("gif-frame-16384.gif", gif(16384, 16384))
    write("png-idat-16384.png", png(16384, 16384))
    write("bmp-header-16384.bmp", bmp(16384, 16384))
    write("jpeg-baseline-16384.jpg", jpeg(16384, 16384, False))
    write("jpeg-progressive-16384.jpg", jpeg(16384, 16384, True))
    write("webp-lossless-header-16384.webp", riff([chunk(b"VP8L", vp8l_header_only(16384, 16384))]))
    write("webp-lossless-one-colour-16384.webp", riff([chunk(b"VP8L", vp8l_single_colour(16384, 16384))]))
    write("webp-lossy-16383.webp", riff([chunk(b"VP8 ", vp8_keyframe(16383, 16383))]))
    write("webp-animated-16384.webp",
          animation(16384, anmf(0, 0, 16384, 16384, [chunk(b"VP8L", vp8l_single_colour(16384, 16384))])))
    write("webp-animated-lossy-16383.webp",
          animation(16384, anmf(0, 0, 16383, 16383, [chunk(b"VP8 ", vp8_keyframe(16383, 16383))])))


if __name__ == "__main__":
    main()
