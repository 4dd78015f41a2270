#!/usr/bin/env python3
"""A contact sheet of 100 levels: kelvo-course preview of each, tiled 10 x 10 into one PNG.

Usage: contact-sheet.py FIRST_LEVEL OUT.png [--build build] [--size 120]
Reads the previews back through `convert FILE.png ppm:-` and writes the sheet with zlib only.
"""
import argparse, os, struct, subprocess, sys, tempfile, zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

def read_ppm(path):
    d = subprocess.run(["convert", path, "ppm:-"], capture_output=True, check=True).stdout
    magic, w, h, maxval, rest = d.split(maxsplit=4)
    w, h = int(w), int(h)
    return w, h, rest[:w * h * 3]

def write_png(path, w, h, rgb):
    raw = b"".join(b"\x00" + rgb[y * w * 3:(y + 1) * w * 3] for y in range(h))
    def chunk(t, b):
        return struct.pack(">I", len(b)) + t + b + struct.pack(">I", zlib.crc32(t + b) & 0xffffffff)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("first", type=int)
    ap.add_argument("out")
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--size", type=int, default=120)
    a = ap.parse_args()
    tool = os.path.join(a.build, "tools", "kelvo-course", "kelvo-course")
    cell = a.size + 4
    W = H = cell * 10
    canvas = bytearray(b"\x20" * (W * H * 3))
    with tempfile.TemporaryDirectory() as tmp:
        for i in range(100):
            n = a.first + i
            p = os.path.join(tmp, "%04d.png" % n)
            subprocess.run([tool, "--content-dir", os.path.join(ROOT, "content"), "preview", "--level", str(n),
                            "-o", p, "--size", str(a.size)], check=True, stdout=subprocess.DEVNULL)
            w, h, px = read_ppm(p)
            ox, oy = (i % 10) * cell + (cell - w) // 2, (i // 10) * cell + (cell - h) // 2
            for y in range(h):
                o = ((oy + y) * W + ox) * 3
                canvas[o:o + w * 3] = px[y * w * 3:(y + 1) * w * 3]
            print("\rlevel %d" % n, end="", file=sys.stderr, flush=True)
    print(file=sys.stderr)
    write_png(a.out, W, H, bytes(canvas))
    print("wrote", a.out)

if __name__ == "__main__":
    main()
