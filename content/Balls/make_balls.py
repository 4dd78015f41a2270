#!/usr/bin/env python3
"""Gives the 40 ball templates (Ball01.json ... Ball40.json, next to this script) their looks.

Only the ball's MeshRenderer changes: every ball keeps the colliders, rigid body and BallBase
values it has, so every ball rolls the same and a proof holds whichever ball is selected.
A look is a surface picture (textures/ballNN.png, 256 x 128, longitude across, latitude
down, wrapped round the sphere primitive), a highlight strength and a see-through colour; a
glowing ball adds a second, unlit pass (textures/ballNN_glow.png) whose alpha says where it
glows. The look names are listed in README.md. Deterministic: the same script writes the
same files.

Usage: make_balls.py            (writes templates and textures)
       make_balls.py --list     (prints the looks)
"""
import json, math, os, re, struct, sys, zlib

HERE = os.path.dirname(os.path.abspath(__file__))
TEX = os.path.join(HERE, "textures")
W, H = 256, 128


def write_png(path, w, h, rgba):
    raw = b"".join(b"\x00" + bytes(rgba[y * w * 4:(y + 1) * w * 4]) for y in range(h))
    def chunk(t, b):
        return struct.pack(">I", len(b)) + t + b + struct.pack(">I", zlib.crc32(t + b) & 0xffffffff)
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


# --- small helpers on the unit sphere -------------------------------------------------------

def direction(u, v):
    """Point of the unit sphere for texture coordinates (u around, v from the bottom pole)."""
    lon = 2 * math.pi * u
    lat = math.pi * (v - 0.5)
    return (math.cos(lat) * math.cos(lon), math.sin(lat), math.cos(lat) * math.sin(lon))


def hash3(ix, iy, iz, seed):
    h = (ix * 374761393 + iy * 668265263 + iz * 2147483647 + seed * 1274126177) & 0xffffffff
    h = ((h ^ (h >> 13)) * 1274126177) & 0xffffffff
    return ((h ^ (h >> 16)) & 0xffff) / 65535.0


def noise3(p, seed=0):
    """Smooth value noise in [0, 1]."""
    x, y, z = p
    ix, iy, iz = math.floor(x), math.floor(y), math.floor(z)
    fx, fy, fz = x - ix, y - iy, z - iz
    sx, sy, sz = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy), fz * fz * (3 - 2 * fz)
    def l(a, b, t):
        return a + (b - a) * t
    c = [[[hash3(ix + i, iy + j, iz + k, seed) for k in (0, 1)] for j in (0, 1)] for i in (0, 1)]
    return l(l(l(c[0][0][0], c[0][0][1], sz), l(c[0][1][0], c[0][1][1], sz), sy),
             l(l(c[1][0][0], c[1][0][1], sz), l(c[1][1][0], c[1][1][1], sz), sy), sx)


def fbm(p, scale, seed=0, octaves=4):
    total, amp, norm = 0.0, 1.0, 0.0
    for o in range(octaves):
        s = scale * (2 ** o)
        total += amp * noise3((p[0] * s, p[1] * s, p[2] * s), seed + o)
        norm += amp
        amp *= 0.5
    return total / norm


def fibonacci(n):
    pts = []
    for i in range(n):
        y = 1 - 2 * (i + 0.5) / n
        r = math.sqrt(max(0.0, 1 - y * y))
        a = i * math.pi * (3 - math.sqrt(5))
        pts.append((r * math.cos(a), y, r * math.sin(a)))
    return pts


ICOSA = [tuple(c / math.sqrt(1 + 1.618034 ** 2) for c in p) for p in
         [(0, 1, 1.618034), (0, -1, 1.618034), (0, 1, -1.618034), (0, -1, -1.618034),
          (1, 1.618034, 0), (-1, 1.618034, 0), (1, -1.618034, 0), (-1, -1.618034, 0),
          (1.618034, 0, 1), (-1.618034, 0, 1), (1.618034, 0, -1), (-1.618034, 0, -1)]]


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def nearest(p, pts):
    """Angle to the nearest point and to the second nearest, and the nearest index."""
    best, second, bi = -2.0, -2.0, 0
    for i, q in enumerate(pts):
        d = dot(p, q)
        if d > best:
            best, second, bi = d, best, i
        elif d > second:
            second = d
    return math.acos(max(-1.0, min(1.0, best))), math.acos(max(-1.0, min(1.0, second))), bi


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def smooth(e0, e1, x):
    t = max(0.0, min(1.0, (x - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


def front(p):
    """How far p lies towards the side of the ball the thumbnail camera sees."""
    return p[0]


def hexc(s):
    return tuple(int(s[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


# --- the looks ---------------------------------------------------------------------------------
# Each look: (name, surface(u, v, p) -> rgb, glow(u, v, p) -> (rgb, alpha) or None, specular,
# see-through colour). p is the point of the unit sphere.

DIMPLES = fibonacci(260)
SPOTS = fibonacci(46)
STARS = fibonacci(90)
CELLS = fibonacci(60)
HONEY = fibonacci(120)


def classic(u, v, p):
    a, _, _ = nearest(p, DIMPLES)
    return mix((0.97, 0.97, 0.96), (0.80, 0.80, 0.82), 1 - smooth(0.05, 0.11, a))


def solid(c):
    return lambda u, v, p: c


def equator(base, band, width=0.18):
    return lambda u, v, p: band if abs(p[1]) < width else base


def bands(base, band, n=2):
    def f(u, v, p):
        y = p[1]
        return band if abs(abs(y) - 0.5) < 0.1 else base
    return f


def polka(base, dot_c, pts, size):
    def f(u, v, p):
        a, _, _ = nearest(p, pts)
        return mix(dot_c, base, smooth(size - 0.02, size + 0.02, a))
    return f


def basketball(u, v, p):
    line = min(abs(p[1]), abs(p[0]), abs(p[2] * 0.9 - 0.45 * p[1] ** 2))
    return mix((0.12, 0.08, 0.05), (0.93, 0.48, 0.16), smooth(0.025, 0.05, line)) if True else None


def galaxy(u, v, p):
    n = fbm(p, 1.6, 7)
    base = mix((0.08, 0.03, 0.20), (0.45, 0.18, 0.70), smooth(0.35, 0.75, n))
    return base


def galaxy_glow(u, v, p):
    a, _, _ = nearest(p, STARS)
    s = 1 - smooth(0.02, 0.06, a)
    return ((1.0, 0.95, 1.0), 0.9 * s)


def checker(a, b, n=8):
    def f(u, v, p):
        return a if (int(u * n * 2) + int(v * n)) % 2 == 0 else b
    return f


def beach(u, v, p):
    cols = [(0.92, 0.16, 0.16), (1, 1, 1), (0.15, 0.45, 0.95), (1, 1, 1), (1.0, 0.82, 0.12), (1, 1, 1)]
    if abs(p[1]) > 0.93:
        return (1, 1, 1)
    return cols[int(u * 6) % 6]


def soccer(u, v, p):
    a, _, _ = nearest(p, ICOSA)
    b, c, _ = nearest(p, CELLS)
    seam = 1 - smooth(0.0, 0.025, c - b)
    base = (0.08, 0.08, 0.1) if a < 0.36 else (0.97, 0.97, 0.97)
    return mix(base, (0.45, 0.45, 0.48), seam * 0.6)


def smiley(u, v, p):
    face = (1.0, 0.84, 0.1)
    x, y, z = p
    x, z = -p[2], front(p)  # the face looks along FRONT: the side the thumbnail camera sees
    if z > 0:
        for ex in (-0.3, 0.3):
            if (x - ex) ** 2 + (y - 0.3) ** 2 < 0.012:
                return (0.1, 0.08, 0.05)
        r = math.sqrt(x * x + (y + 0.05) ** 2)
        if y < -0.05 and abs(r - 0.45) < 0.05:
            return (0.1, 0.08, 0.05)
    return face


def seam_curve(p):
    # A tennis or baseball seam: the curve where z = 0.6 sin(2 * longitude around y) in a
    # rotated frame; distance to it in angle-ish units.
    x, y, z = p
    lon = math.atan2(z, x)
    target = 0.62 * math.sin(2 * lon)
    return abs(y - target * math.sqrt(max(0.0, 1 - y * y)) * 1.1)


def tennis(u, v, p):
    fuzz = fbm(p, 9, 3, 2) * 0.12
    base = (0.80 - fuzz, 0.92 - fuzz, 0.22)
    return mix((0.98, 0.98, 0.95), base, smooth(0.03, 0.06, seam_curve(p)))


def baseball(u, v, p):
    d = seam_curve(p)
    base = (0.97, 0.96, 0.92)
    stitches = 0.5 + 0.5 * math.sin(math.atan2(p[2], p[0]) * 60)
    if d < 0.035:
        return mix(base, (0.85, 0.1, 0.12), 0.35)
    if d < 0.09 and stitches > 0.6:
        return (0.85, 0.1, 0.12)
    return base


def eightball(u, v, p):
    x, y, z = p
    x, z = -p[2], front(p)  # the white disc on the side the thumbnail camera sees
    if z > 0.82:
        r = math.sqrt(x * x + y * y)
        # An "8": two rings stacked.
        if abs(math.sqrt(x * x + (y - 0.09) ** 2) - 0.075) < 0.03 or abs(math.sqrt(x * x + (y + 0.09) ** 2) - 0.085) < 0.032:
            return (0.05, 0.05, 0.05)
        return (0.98, 0.98, 0.98)
    return (0.05, 0.05, 0.07)


def marble(a, b, seed):
    def f(u, v, p):
        n = fbm(p, 2.2, seed)
        t = 0.5 + 0.5 * math.sin((p[0] * 3 + n * 9))
        return mix(a, b, t)
    return f


def watermelon(u, v, p):
    w = math.sin(u * 2 * math.pi * 9 + 1.8 * math.sin(v * 14)) * 0.5 + 0.5
    return mix((0.55, 0.80, 0.35), (0.12, 0.42, 0.15), smooth(0.35, 0.6, w))


def earth(u, v, p):
    n = fbm(p, 1.8, 11)
    if abs(p[1]) > 0.88:
        return (0.95, 0.97, 1.0)
    if n > 0.55:
        return mix((0.25, 0.62, 0.22), (0.62, 0.52, 0.30), smooth(0.62, 0.75, n))
    return mix((0.05, 0.22, 0.60), (0.15, 0.45, 0.85), smooth(0.2, 0.55, n))


CRATERS = fibonacci(28)


def moon(u, v, p):
    n = fbm(p, 3.0, 5)
    base = mix((0.45, 0.45, 0.47), (0.78, 0.78, 0.76), n)
    a, _, i = nearest(p, CRATERS)
    size = 0.10 + 0.12 * hash3(i, 1, 2, 9)
    if a < size:
        return mix(base, (0.35, 0.35, 0.37), 0.6 if a < size * 0.8 else 0.2)
    return base


def sun(u, v, p):
    n = fbm(p, 3.0, 21)
    return mix((1.0, 0.55, 0.05), (1.0, 0.95, 0.45), n)


def sun_glow(u, v, p):
    return (sun(u, v, p), 0.75)


def lava(u, v, p):
    n = fbm(p, 2.6, 31)
    return mix((0.10, 0.04, 0.03), (0.30, 0.08, 0.04), n)


def lava_glow(u, v, p):
    n = fbm(p, 2.6, 31)
    crack = 1 - smooth(0.0, 0.06, abs(n - 0.5))
    return ((1.0, 0.45, 0.05), crack)


def spiral(a, b, turns=3):
    def f(u, v, p):
        t = (u * turns + v * 4) % 1.0
        return a if t < 0.5 else b
    return f


def rainbow(u, v, p):
    cols = [(0.90, 0.15, 0.15), (1.0, 0.55, 0.1), (1.0, 0.9, 0.15), (0.2, 0.75, 0.25), (0.15, 0.5, 0.95),
            (0.35, 0.25, 0.8), (0.65, 0.25, 0.8)]
    return cols[min(6, int(v * 7))]


def zebra(u, v, p):
    w = math.sin(p[1] * 18 + 2.5 * math.sin(u * 2 * math.pi * 3) + fbm(p, 2, 41) * 4)
    return (0.05, 0.05, 0.05) if w > 0.2 else (0.97, 0.97, 0.95)


LEO = fibonacci(70)


def leopard(u, v, p):
    a, _, i = nearest(p, LEO)
    size = 0.12 + 0.05 * hash3(i, 3, 5, 2)
    if a < size * 0.55:
        return (0.72, 0.45, 0.15)
    if a < size:
        return (0.18, 0.10, 0.04)
    return (0.95, 0.74, 0.30)


LADY = fibonacci(14)


def ladybug(u, v, p):
    if abs(p[0]) < 0.04 and p[1] > -0.2:
        return (0.05, 0.05, 0.05)
    if p[1] < -0.55:
        return (0.05, 0.05, 0.05)
    a, _, _ = nearest(p, LADY)
    return (0.05, 0.05, 0.05) if a < 0.22 else (0.88, 0.10, 0.08)


def jupiter(u, v, p):
    n = fbm(p, 2.0, 51, 3)
    band = 0.5 + 0.5 * math.sin(p[1] * 14 + n * 3)
    c = mix((0.93, 0.85, 0.72), (0.75, 0.48, 0.30), band)
    dx, dy = math.atan2(p[2], p[0]) - 0.6, p[1] + 0.35
    if dx * dx / 0.09 + dy * dy / 0.012 < 1:
        c = mix(c, (0.78, 0.25, 0.15), 0.85)
    return c


def grid_base(u, v, p):
    return (0.03, 0.05, 0.04)


def grid_glow(u, v, p):
    gu = abs((u * 16) % 1 - 0.5)
    gv = abs((v * 8) % 1 - 0.5)
    t = 1 - smooth(0.40, 0.47, max(gu, gv))
    return ((0.2, 1.0, 0.35), t)


def pumpkin(u, v, p):
    w = abs(math.sin(u * math.pi * 8))
    c = mix((0.70, 0.30, 0.03), (0.98, 0.55, 0.10), smooth(0.0, 0.5, w))
    if p[1] > 0.93:
        return (0.30, 0.45, 0.12)
    return c


SNOW = fibonacci(140)


def snowball(u, v, p):
    n = fbm(p, 6, 61, 2)
    a, _, _ = nearest(p, SNOW)
    base = mix((0.90, 0.93, 0.98), (1.0, 1.0, 1.0), n)
    return mix((0.55, 0.72, 0.95), base, smooth(0.03, 0.05, a))


def camo(u, v, p):
    n1, n2 = fbm(p, 2.4, 71, 3), fbm(p, 2.4, 72, 3)
    if n1 > 0.58:
        return (0.20, 0.25, 0.12)
    if n2 > 0.56:
        return (0.45, 0.33, 0.18)
    return (0.42, 0.50, 0.28) if n1 > 0.45 else (0.62, 0.62, 0.42)


def honeycomb(u, v, p):
    a, b, _ = nearest(p, HONEY)
    edge = 1 - smooth(0.0, 0.03, b - a)
    return mix((1.0, 0.78, 0.12), (0.45, 0.25, 0.02), edge)


def gem(u, v, p):
    a, b, i = nearest(p, CELLS)
    shade = 0.55 + 0.45 * hash3(i, 7, 7, 3)
    c = (0.85 * shade, 0.15 * shade, 0.55 * shade + 0.1)
    edge = 1 - smooth(0.0, 0.02, b - a)
    return mix(c, (1.0, 0.75, 0.95), edge)


def peppermint(u, v, p):
    return (0.88, 0.08, 0.12) if int(u * 16) % 2 == 0 and abs(p[1]) < 0.97 else (0.98, 0.98, 0.98)


def target(u, v, p):
    r = math.acos(max(-1, min(1, front(p))))
    return (0.88, 0.12, 0.12) if int(r / 0.35) % 2 == 0 else (0.98, 0.98, 0.98)


def starry_base(u, v, p):
    return mix((0.04, 0.06, 0.22), (0.10, 0.14, 0.40), fbm(p, 1.5, 81))


def starry_glow(u, v, p):
    a, _, _ = nearest(p, SPOTS)
    # Five-pointed stars: radius shaped by the angle round the star's centre.
    return ((1.0, 0.85, 0.25), 1 - smooth(0.07, 0.10, a))


def plasma(u, v, p):
    n = fbm(p, 2.0, 91)
    return mix((0.10, 0.55, 0.95), (0.75, 0.98, 1.0), smooth(0.3, 0.8, n))


def plasma_glow(u, v, p):
    return (plasma(u, v, p), 0.65)


def disco(u, v, p):
    iu, iv = int(u * 32), int(v * 16)
    s = 0.45 + 0.55 * hash3(iu, iv, 1, 5)
    edge = min(abs((u * 32) % 1 - 0.5), abs((v * 16) % 1 - 0.5))
    if edge > 0.42:
        return (0.25, 0.25, 0.28)
    return (s * 0.92, s * 0.93, s)


def gold(u, v, p):
    return mix((0.72, 0.52, 0.12), (1.0, 0.86, 0.35), 0.5 + 0.5 * p[1])


def chrome(u, v, p):
    return mix((0.45, 0.47, 0.52), (0.93, 0.94, 0.97), 0.5 + 0.5 * p[1])


def ice(u, v, p):
    n = fbm(p, 3.5, 101)
    return mix((0.70, 0.90, 0.98), (0.95, 0.99, 1.0), n)


def ice_glow(u, v, p):
    return ((0.75, 0.95, 1.0), 0.25)


def halves(a, b):
    return lambda u, v, p: a if p[0] > 0 else b


def tiger(u, v, p):
    w = math.sin(u * 2 * math.pi * 7 + 3 * fbm(p, 2.5, 111))
    return (0.08, 0.05, 0.03) if w > 0.55 else (0.98, 0.58, 0.12)


SEE = (1.0, 1.0, 1.0)

LOOKS = [
    ("Classic", classic, None, 0.45, SEE),
    ("Sky", solid((0.40, 0.62, 0.98)), None, 0.7, (0.6, 0.8, 1.0)),
    ("Lime stripe", equator((0.55, 0.88, 0.22), (0.98, 0.98, 0.98)), None, 0.5, (0.8, 1.0, 0.6)),
    ("Pink polka", polka((0.98, 0.96, 0.97), (0.95, 0.35, 0.65), fibonacci(24), 0.2), None, 0.4, (1.0, 0.7, 0.85)),
    ("Mint bands", bands((0.35, 0.85, 0.72), (0.98, 0.98, 0.98)), None, 0.5, (0.6, 1.0, 0.9)),
    ("Hoops", basketball, None, 0.2, (1.0, 0.7, 0.4)),
    ("Galaxy", galaxy, galaxy_glow, 0.6, (0.8, 0.6, 1.0)),
    ("Checker", checker((0.15, 0.65, 0.25), (0.98, 0.98, 0.98)), None, 0.4, (0.6, 1.0, 0.6)),
    ("Beach", beach, None, 0.5, SEE),
    ("Football", soccer, None, 0.35, SEE),
    ("Smiley", smiley, None, 0.5, (1.0, 0.95, 0.5)),
    ("Tennis", tennis, None, 0.05, (0.9, 1.0, 0.5)),
    ("Baseball", baseball, None, 0.2, SEE),
    ("Eight", eightball, None, 0.9, (0.7, 0.7, 0.8)),
    ("Blue marble", marble((0.12, 0.30, 0.75), (0.85, 0.92, 1.0), 13), None, 0.85, (0.6, 0.75, 1.0)),
    ("Watermelon", watermelon, None, 0.5, (0.6, 1.0, 0.6)),
    ("Earth", earth, None, 0.4, (0.6, 0.85, 1.0)),
    ("Moon", moon, None, 0.05, (0.85, 0.85, 0.9)),
    ("Sun", sun, sun_glow, 0.0, (1.0, 0.85, 0.4)),
    ("Lava", lava, lava_glow, 0.3, (1.0, 0.5, 0.2)),
    ("Candy swirl", spiral((0.92, 0.12, 0.20), (0.98, 0.98, 0.98)), None, 0.8, (1.0, 0.6, 0.7)),
    ("Ice", ice, ice_glow, 1.0, (0.75, 0.95, 1.0)),
    ("Gold", gold, None, 1.0, (1.0, 0.85, 0.4)),
    ("Chrome", chrome, None, 1.0, (0.85, 0.88, 0.95)),
    ("Rainbow", rainbow, None, 0.5, SEE),
    ("Zebra", zebra, None, 0.3, SEE),
    ("Leopard", leopard, None, 0.2, (1.0, 0.8, 0.4)),
    ("Ladybug", ladybug, None, 0.8, (1.0, 0.4, 0.35)),
    ("Jupiter", jupiter, None, 0.2, (1.0, 0.85, 0.7)),
    ("Neon grid", grid_base, grid_glow, 0.3, (0.4, 1.0, 0.5)),
    ("Pumpkin", pumpkin, None, 0.3, (1.0, 0.65, 0.3)),
    ("Snowball", snowball, None, 0.1, (0.8, 0.9, 1.0)),
    ("Camouflage", camo, None, 0.1, (0.7, 0.8, 0.5)),
    ("Honeycomb", honeycomb, None, 0.6, (1.0, 0.85, 0.3)),
    ("Ruby", gem, None, 1.0, (1.0, 0.5, 0.8)),
    ("Peppermint", peppermint, None, 0.8, (1.0, 0.6, 0.6)),
    ("Bullseye", target, None, 0.4, (1.0, 0.6, 0.6)),
    ("Starry night", starry_base, starry_glow, 0.6, (1.0, 0.9, 0.5)),
    ("Plasma", plasma, plasma_glow, 0.2, (0.6, 0.95, 1.0)),
    ("Disco", disco, None, 1.0, SEE),
]
assert len(LOOKS) == 40


def render(fn, glow=False):
    px = bytearray(W * H * 4)
    for y in range(H):
        v = 1.0 - (y + 0.5) / H  # the first row is the top (north pole)
        for x in range(W):
            u = (x + 0.5) / W
            p = direction(u, v)
            if glow:
                c, a = fn(u, v, p)
            else:
                c, a = fn(u, v, p), 1.0
            o = (y * W + x) * 4
            px[o:o + 4] = bytes([int(max(0, min(1, c[0])) * 255 + 0.5), int(max(0, min(1, c[1])) * 255 + 0.5),
                                 int(max(0, min(1, c[2])) * 255 + 0.5), int(max(0, min(1, a)) * 255 + 0.5)])
    return px


def read_template(path):
    text = open(path).read()
    lines = text.splitlines()
    comment = [l for l in lines if l.startswith("//")]
    body = "\n".join(l for l in lines if not l.startswith("//"))
    return comment, json.loads(body)


def main():
    if "--list" in sys.argv:
        for i, look in enumerate(LOOKS, 1):
            print("%02d %s%s" % (i, look[0], " (glows)" if look[2] else ""))
        return
    os.makedirs(TEX, exist_ok=True)
    for i, (name, surface, glow, shine, see) in enumerate(LOOKS, 1):
        tex = "ball%02d.png" % i
        write_png(os.path.join(TEX, tex), W, H, render(surface))
        materials = [{"color": [1, 1, 1, 1], "texture": "Balls/textures/" + tex, "specular": shine}]
        if glow:
            gtex = "ball%02d_glow.png" % i
            write_png(os.path.join(TEX, gtex), W, H, render(glow, glow=True))
            materials.append({"color": [1, 1, 1, 1], "texture": "Balls/textures/" + gtex, "unlit": True,
                              "transparent": True})
        path = os.path.join(HERE, "Ball%02d.json" % i)
        comment, doc = read_template(path)
        comment = [c for c in comment if not c.startswith("// Look:")]
        for comp in doc["components"]:
            if comp["type"] == "MeshRenderer":
                comp["fields"] = {"primitive": "sphere", "materials": materials, "seeThrough": True,
                                  "seeThroughColor": [see[0], see[1], see[2], 0.55]}
        with open(path, "w") as f:
            f.write("\n".join(comment + ["// Look: %s%s." % (name, ", glowing" if glow else "")]) + "\n")
            f.write(json.dumps(doc, indent=2) + "\n")
        print("\rball %d/40" % i, end="", file=sys.stderr, flush=True)
    print(file=sys.stderr)


if __name__ == "__main__":
    main()
