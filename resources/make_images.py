#!/usr/bin/env python3
"""Draws halvorine.ico and capsule.bmp next to this script, or into the folder given.

The icon holds the original 32 x 32 256-colour image and, drawn from the same shapes,
16, 24, 48 and 256 pixel images with 32-bit colour and alpha (the 256 one as PNG).

Standard library only, and no randomness beyond a generator with a fixed start,
so rerunning it reproduces the committed files byte for byte.
"""

import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


# ---------------------------------------------------------------- helpers

def clamp01(v):
    return 0.0 if v < 0.0 else (1.0 if v > 1.0 else v)


def smoothstep(e0, e1, x):
    t = clamp01((x - e0) / (e1 - e0))
    return t * t * (3.0 - 2.0 * t)


def mix(a, b, t):
    return (a[0] + (b[0] - a[0]) * t,
            a[1] + (b[1] - a[1]) * t,
            a[2] + (b[2] - a[2]) * t)


def norm3(x, y, z):
    m = math.sqrt(x * x + y * y + z * z)
    return (x / m, y / m, z / m)


class Lcg:
    """Tiny fixed generator: Python's random may change between versions."""

    def __init__(self, salt):
        self.s = salt & 0xFFFFFFFF

    def next(self):
        self.s = (self.s * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.s / 4294967296.0


def capsule_hit(px, py, ax, ay, bx, by, r):
    """Returns (dist, nx, ny, nz) for a 3D pill lying in the image plane."""
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = clamp01(t)
    qx, qy = ax + dx * t, ay + dy * t
    ex, ey = px - qx, py - qy
    d = math.sqrt(ex * ex + ey * ey)
    if d >= r:
        return d, 0.0, 0.0, 0.0
    nx, ny = ex / r, ey / r
    nz = math.sqrt(max(0.0, 1.0 - nx * nx - ny * ny))
    return d, nx, ny, nz


def metal(n, light, base, gloss_pow, gloss_gain=1.0):
    """Polished metal: bright sky above a sharp horizon, dark ground below."""
    nx, ny, nz = n
    diff = max(0.0, nx * light[0] + ny * light[1] + nz * light[2])
    hx, hy, hz = norm3(light[0], light[1], light[2] + 1.0)
    gloss = max(0.0, nx * hx + ny * hy + nz * hz) ** gloss_pow * gloss_gain
    ry = 2.0 * nz * ny                      # reflected ray, y down
    up = clamp01(0.6 - 0.6 * ry)
    sky_ = mix((0.45, 0.52, 0.62), (0.95, 0.97, 1.0), smoothstep(0.55, 1.0, up))
    ground = mix((0.10, 0.11, 0.15), (0.34, 0.37, 0.44), smoothstep(0.0, 0.5, up))
    env = mix(ground, sky_, smoothstep(0.40, 0.48, up))
    k = 0.25 + 0.75 * diff
    return (clamp01(base[0] * env[0] * (0.6 + 0.55 * k) + gloss),
            clamp01(base[1] * env[1] * (0.6 + 0.55 * k) + gloss),
            clamp01(base[2] * env[2] * (0.6 + 0.55 * k) + gloss))


def ellipse_frame(px, py, cx, cy, ang):
    ca, sa = math.cos(ang), math.sin(ang)
    dx, dy = px - cx, py - cy
    return dx * ca + dy * sa, -dx * sa + dy * ca


def ellipse_dist(u, v, a, b):
    """Signed distance to an ellipse, first order: fine for thin lines."""
    f = (u * u) / (a * a) + (v * v) / (b * b) - 1.0
    gx, gy = 2.0 * u / (a * a), 2.0 * v / (b * b)
    g = math.sqrt(gx * gx + gy * gy) or 1e-9
    return f / g


def ellipse_point(cx, cy, a, b, ang, t):
    u, v = a * math.cos(t), b * math.sin(t)
    ca, sa = math.cos(ang), math.sin(ang)
    return cx + u * ca - v * sa, cy + u * sa + v * ca


# ---------------------------------------------------------------- icon

ICON_SIZE = 32
ICON_SS = 8

# Gold ring against a steel-blue pod: two hues stay apart at 16-32 px.
I_RING_C = (16.0, 15.0)
I_RING_A, I_RING_B, I_RING_ANG = 15.2, 5.6, math.radians(-18)
I_POD_A = (10.5, 21.0)
I_POD_B = (21.5, 11.0)
I_POD_R = 6.6
I_WIN = (19.2, 13.2)
I_WIN_R = 3.7
I_LIGHT = norm3(-0.55, -0.65, 0.55)

OUTLINE = (0.05, 0.07, 0.14)


def icon_sample(x, y):
    """Colour and opacity of one subsample: (r, g, b, covered)."""
    u, v = ellipse_frame(x, y, I_RING_C[0], I_RING_C[1], I_RING_ANG)
    rd = abs(ellipse_dist(u, v, I_RING_A, I_RING_B))
    ring = None
    if rd < 2.05:
        if rd < 1.15:
            # brighter toward the viewer side of the orbit
            t = clamp01(0.5 + v / (2.0 * I_RING_B))
            core = mix((1.00, 0.72, 0.18), (1.00, 0.93, 0.55), t)
            ring = mix(core, (0.85, 0.45, 0.05), smoothstep(0.5, 1.15, rd))
        else:
            ring = OUTLINE
    front = v > 0.0

    d, nx, ny, nz = capsule_hit(x, y, I_POD_A[0], I_POD_A[1],
                                I_POD_B[0], I_POD_B[1], I_POD_R)
    pod = None
    if d < I_POD_R:
        if d > I_POD_R - 1.05:
            pod = OUTLINE
        else:
            wx, wy = x - I_WIN[0], y - I_WIN[1]
            wd = math.sqrt(wx * wx + wy * wy)
            if wd < I_WIN_R - 0.9:
                g = wd / (I_WIN_R - 0.9)
                pod = mix((0.85, 1.00, 1.00), (0.10, 0.75, 0.95), g)
                hx, hy = wx + 0.9, wy + 0.9
                if hx * hx + hy * hy < 0.8:
                    pod = (1.0, 1.0, 1.0)
            elif wd < I_WIN_R:
                pod = OUTLINE
            else:
                # shrink the normal so the outline ring does not eat the shading
                s = I_POD_R / (I_POD_R - 1.05)
                mx, my = nx * s, ny * s
                mz = math.sqrt(max(0.0, 1.0 - mx * mx - my * my))
                pod = metal((mx, my, mz), I_LIGHT, (0.55, 0.66, 0.82), 30)
                # cool rim light keeps the shadow side from merging with the outline
                rim = max(0.0, my) * (1.0 - mz) ** 1.5 * 0.45
                pod = (pod[0] + rim * 0.3, pod[1] + rim * 0.55, pod[2] + rim)
                # a seam ring across the pod reads as "machine"
                ax, ay = I_POD_B[0] - I_POD_A[0], I_POD_B[1] - I_POD_A[1]
                al = math.hypot(ax, ay)
                along = ((x - I_POD_A[0]) * ax + (y - I_POD_A[1]) * ay) / al
                if abs(along - 3.2) < 0.55:
                    pod = mix(pod, OUTLINE, 0.55)

    if ring is not None and (front or pod is None):
        return ring + (1,)
    if pod is not None:
        return pod + (1,)
    return (0.0, 0.0, 0.0, 0)


def icon_coverage(size, n):
    """Rows of (colour, covered) for the shapes scaled to size: of each pixel's n x n subsamples,
    how many the shapes cover and their mean colour (None when none)."""
    scale = ICON_SIZE / size
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            r = g = b = 0.0
            cov = 0
            for sy in range(n):
                for sx in range(n):
                    c = icon_sample((x + (sx + 0.5) / n) * scale, (y + (sy + 0.5) / n) * scale)
                    if c[3]:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        cov += 1
            row.append(((r / cov, g / cov, b / cov) if cov else None, cov))
        rows.append(row)
    return rows


def render_icon():
    """The 32 x 32 image's pixels: a colour where the shapes cover at least half, else None."""
    n = ICON_SS
    # unpremultiplied: the edge is an outline, so it suits any desktop
    return [[colour if cov * 2 >= n * n else None for colour, cov in row]
            for row in icon_coverage(ICON_SIZE, n)]


def median_cut(colours, count):
    boxes = [sorted(colours)]
    while len(boxes) < count:
        best, best_i, best_ch = -1, -1, 0
        for i, box in enumerate(boxes):
            if len(box) < 2:
                continue
            for ch in range(3):
                span = max(c[ch] for c in box) - min(c[ch] for c in box)
                if span > best:
                    best, best_i, best_ch = span, i, ch
        if best <= 0:
            break
        box = sorted(boxes.pop(best_i), key=lambda c: (c[best_ch], c))
        half = len(box) // 2
        boxes[best_i:best_i] = [box[:half], box[half:]]
    out = []
    for box in boxes:
        out.append(tuple(sum(c[ch] for c in box) // len(box) for ch in range(3)))
    return out


def build_palette(pixels):
    # Cube first so index 0 is black, the value transparent pixels must hold.
    pal = []
    for r in range(6):
        for g in range(6):
            for b in range(6):
                pal.append((r * 51, g * 51, b * 51))
    used = [c for row in pixels for c in row if c is not None]
    extra = median_cut(used, 256 - len(pal))
    pal.extend(extra)
    while len(pal) < 256:
        pal.append((0, 0, 0))
    return pal


def nearest(pal, c):
    best, bi = 1 << 30, 0
    for i, p in enumerate(pal):
        dr, dg, db = p[0] - c[0], p[1] - c[1], p[2] - c[2]
        d = 3 * dr * dr + 4 * dg * dg + 2 * db * db
        if d < best:
            best, bi = d, i
    return bi


def to8(c):
    return tuple(int(round(clamp01(v) * 255)) for v in c)


def palette_image():
    """The 32 x 32 256-colour image, kept byte for byte as first drawn."""
    fpx = render_icon()
    pixels = [[None if c is None else to8(c) for c in row] for row in fpx]
    pal = build_palette(pixels)

    xor = bytearray()
    mask = bytearray()
    for y in range(ICON_SIZE - 1, -1, -1):       # bottom-up
        bits = 0
        for x in range(ICON_SIZE):
            c = pixels[y][x]
            if c is None:
                xor.append(0)
                bits |= 1 << (31 - x)
            else:
                xor.append(nearest(pal, c))
        mask += struct.pack(">I", bits)

    header = struct.pack("<IiiHHIIiiII", 40, ICON_SIZE, ICON_SIZE * 2, 1, 8,
                         0, len(xor) + len(mask), 0, 0, 256, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in pal)
    image = header + palette + bytes(xor) + bytes(mask)
    assert len(image) == 2216, len(image)
    return image


def render_alpha_icon(size, n):
    """Rows of (r, g, b, a) bytes, the same shapes scaled to size, edges by coverage."""
    return [[to8(colour) + (round(255 * cov / (n * n)),) if cov else (0, 0, 0, 0)
             for colour, cov in row]
            for row in icon_coverage(size, n)]


def dib_image(size, rows):
    """32-bit BGRA bitmap with the AND mask old systems still read."""
    xor = bytearray()
    mask = bytearray()
    stride = ((size + 31) // 32) * 4
    for y in range(size - 1, -1, -1):            # bottom-up
        bits = bytearray(stride)
        for x, (r, g, b, a) in enumerate(rows[y]):
            xor += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32,
                         0, len(xor) + len(mask), 0, 0, 0, 0)
    return header + bytes(xor) + bytes(mask)


def png_image(size, rows):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in rows)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


# Size and subsamples per side; the 256 one is stored as PNG, as Windows expects.
ALPHA_ICONS = ((16, 8), (24, 8), (48, 6), (256, 2))


def write_icon(path):
    images = [(ICON_SIZE, 8, palette_image())]
    for size, n in ALPHA_ICONS:
        rows = render_alpha_icon(size, n)
        data = png_image(size, rows) if size == 256 else dib_image(size, rows)
        images.append((size, 32, data))
    images.sort(key=lambda image: image[0])

    icondir = struct.pack("<HHH", 0, 1, len(images))
    entries = b""
    offset = 6 + 16 * len(images)
    for size, bits, data in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, bits,
                               len(data), offset)
        offset += len(data)
    data = icondir + entries + b"".join(image[2] for image in images)
    with open(path, "wb") as f:
        f.write(data)
    return len(data)


# ---------------------------------------------------------------- picture

W, H = 153, 115
SS = 4

P_C = (22.0, 136.0)          # planet in the lower-left corner
P_R = 66.0
SUN = norm3(0.75, -0.55, 0.40)  # off-frame sun to the upper right

O_C = P_C
O_A, O_B, O_ANG = 165.0, 58.0, math.radians(-26)
CAP_T = math.radians(-46)    # where the capsule sits on the orbit
CAP_HALF, CAP_R = 9.5, 7.0
TRAIL_LEN = 1.05             # radians of orbit lit behind the capsule


def hash2(ix, iy, salt):
    h = (ix * 374761393 + iy * 668265263 + salt * 2246822519) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return (h ^ (h >> 16)) / 4294967295.0


def value_noise(x, y, salt):
    ix, iy = math.floor(x), math.floor(y)
    fx, fy = x - ix, y - iy
    fx = fx * fx * (3 - 2 * fx)
    fy = fy * fy * (3 - 2 * fy)
    a = hash2(ix, iy, salt)
    b = hash2(ix + 1, iy, salt)
    c = hash2(ix, iy + 1, salt)
    d = hash2(ix + 1, iy + 1, salt)
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy


def fbm(x, y, salt):
    return (value_noise(x, y, salt) * 0.55 + value_noise(x * 2.1, y * 2.1, salt + 1) * 0.3
            + value_noise(x * 4.3, y * 4.3, salt + 2) * 0.15)


def sky(x, y):
    t = clamp01((x * 0.35 + y) / (H + W * 0.35))
    c = mix((0.045, 0.075, 0.20), (0.008, 0.012, 0.04), smoothstep(0.0, 1.0, t))
    # faint glow from the sun just beyond the top-right corner
    dx, dy = x - (W + 20), y + 25
    g = math.exp(-(dx * dx + dy * dy) / (2 * 55.0 ** 2)) * 0.16
    # thin nebula so the sky is not a bare gradient
    n = fbm(x / 34.0, y / 30.0, 7)
    neb = smoothstep(0.45, 0.85, n) * 0.07
    return (c[0] + g * 0.9 + neb * 0.55, c[1] + g * 0.75 + neb * 0.25,
            c[2] + g * 0.6 + neb * 0.9)


def make_stars():
    buf = [[(0.0, 0.0, 0.0)] * W for _ in range(H)]
    rng = Lcg(0x5EED1E)
    stars = []
    for i in range(150):
        x, y = rng.next() * W, rng.next() * H
        b = rng.next() ** 3.2
        tint = rng.next()
        stars.append((x, y, 0.18 + 0.82 * b, tint, False))
    # a few hand-placed bright ones get glints, kept clear of the capsule
    for x, y, b in ((27.5, 14.5, 1.0), (139.5, 21.5, 0.85), (74.5, 8.5, 0.7),
                    (140.5, 99.5, 0.75), (60.5, 27.5, 0.55)):
        stars.append((x, y, b, 0.5, True))
    # sparks shed along the wake, thinning out with distance
    for i in range(9):
        back = 0.06 + i * 0.075 + rng.next() * 0.03
        x, y = ellipse_point(O_C[0], O_C[1], O_A + (rng.next() - 0.5) * 5.0,
                             O_B + (rng.next() - 0.5) * 5.0, O_ANG, CAP_T - back)
        stars.append((x, y, 0.75 * math.exp(-i / 4.0), 0.9, False))
    for x, y, b, tint, glint in stars:
        col = mix((1.0, 0.82, 0.62), (0.70, 0.82, 1.0), tint)
        if 0.35 < tint < 0.65:
            col = (1.0, 0.97, 0.92)
        sig = 0.42 + 0.25 * b
        reach = 7 if glint else 2
        for py in range(int(y) - reach, int(y) + reach + 1):
            for px in range(int(x) - reach, int(x) + reach + 1):
                if not (0 <= px < W and 0 <= py < H):
                    continue
                dx, dy = px + 0.5 - x, py + 0.5 - y
                k = b * math.exp(-(dx * dx + dy * dy) / (2 * sig * sig))
                if glint:
                    k += b * 0.55 * (math.exp(-abs(dx) / 1.9) * math.exp(-dy * dy / 0.12)
                                     + math.exp(-abs(dy) / 1.9) * math.exp(-dx * dx / 0.12))
                    k += b * 0.12 * math.exp(-(dx * dx + dy * dy) / 8.0)
                if k > 0.002:
                    o = buf[py][px]
                    buf[py][px] = (o[0] + col[0] * k, o[1] + col[1] * k, o[2] + col[2] * k)
    return buf


MOON_C = (126.0, 93.0)       # small far moon balances the empty corner
MOON_R = 5.5


def moon_colour(x, y):
    nx, ny = (x - MOON_C[0]) / MOON_R, (y - MOON_C[1]) / MOON_R
    nz = math.sqrt(max(0.0, 1.0 - nx * nx - ny * ny))
    lam = nx * SUN[0] + ny * SUN[1] + nz * SUN[2]
    day = smoothstep(-0.1, 0.35, lam) * (0.3 + 0.7 * max(0.0, lam))
    n = fbm(nx * 2.2 + 4.0, ny * 2.2 + 9.0, 21)
    albedo = 0.55 + 0.35 * smoothstep(0.35, 0.7, n)
    base = mix((0.55, 0.50, 0.48), (0.80, 0.78, 0.74), albedo)
    return (base[0] * (0.03 + day), base[1] * (0.035 + day), base[2] * (0.05 + day))


def planet_colour(x, y):
    nx, ny = (x - P_C[0]) / P_R, (y - P_C[1]) / P_R
    nz = math.sqrt(max(0.0, 1.0 - nx * nx - ny * ny))
    lam = nx * SUN[0] + ny * SUN[1] + nz * SUN[2]
    day = smoothstep(-0.15, 0.45, lam)
    # bands follow latitude, tilted a little, bent by noise
    lat = ny * 0.93 - nx * 0.36
    wob = fbm(nx * 3.0 + 11.0, lat * 9.0, 3) - 0.5
    band = 0.5 + 0.5 * math.sin(lat * 17.0 + wob * 3.5)
    fine = fbm(nx * 6.0, lat * 26.0, 5)
    surf = mix((0.16, 0.30, 0.52), (0.38, 0.58, 0.74), band * 0.75 + fine * 0.25)
    surf = mix(surf, (0.62, 0.50, 0.55), smoothstep(0.72, 0.95, band) * 0.35)
    lit = 0.06 + 1.05 * day * (0.35 + 0.65 * max(0.0, lam))
    c = (surf[0] * lit, surf[1] * lit, surf[2] * lit)
    # limb haze: air thickens toward the edge on the day side
    haze = (1.0 - nz) ** 2.2 * smoothstep(-0.3, 0.6, lam)
    c = mix(c, (0.45, 0.78, 1.0), haze * 0.85)
    # faint night-side rim so the dark limb is still readable
    c = (c[0] + (1.0 - nz) ** 6 * 0.05, c[1] + (1.0 - nz) ** 6 * 0.07,
         c[2] + (1.0 - nz) ** 6 * 0.14)
    return c


def atmosphere(x, y, d):
    nx, ny = (x - P_C[0]) / d, (y - P_C[1]) / d
    lam = nx * SUN[0] + ny * SUN[1]
    k = math.exp(-(d - P_R) / 2.6) * smoothstep(-0.5, 0.7, lam)
    k2 = math.exp(-(d - P_R) / 9.0) * 0.18 * smoothstep(-0.2, 0.9, lam)
    return (0.30 * (k + k2), 0.62 * (k + k2), 1.0 * (k + k2))


def capsule_frame():
    cx, cy = ellipse_point(O_C[0], O_C[1], O_A, O_B, O_ANG, CAP_T)
    # tangent of the orbit in the direction of travel (increasing t)
    ca, sa = math.cos(O_ANG), math.sin(O_ANG)
    du, dv = -O_A * math.sin(CAP_T), O_B * math.cos(CAP_T)
    tx, ty = du * ca - dv * sa, du * sa + dv * ca
    m = math.hypot(tx, ty)
    return cx, cy, tx / m, ty / m


CAP_X, CAP_Y, CAP_TX, CAP_TY = capsule_frame()
CAP_A = (CAP_X - CAP_TX * CAP_HALF, CAP_Y - CAP_TY * CAP_HALF)
CAP_B = (CAP_X + CAP_TX * CAP_HALF, CAP_Y + CAP_TY * CAP_HALF)
# porthole a little toward the nose and to the lit side
WIN_X = CAP_X + CAP_TX * 4.0 + CAP_TY * 0.6
WIN_Y = CAP_Y + CAP_TY * 4.0 - CAP_TX * 0.6
WIN_R = 3.7
# the sun is behind-right; a key light from above gives the pod its highlight streak
CAP_LIGHT = norm3(0.35, -0.8, 0.5)


def orbit_param(u, v):
    return math.atan2(v / O_B, u / O_A)


def capsule_colour(x, y):
    d, nx, ny, nz = capsule_hit(x, y, CAP_A[0], CAP_A[1], CAP_B[0], CAP_B[1], CAP_R)
    if d >= CAP_R:
        return None
    c = metal((nx, ny, nz), CAP_LIGHT, (0.70, 0.75, 0.84), 40, 0.7)
    # planet shine on the side that faces it
    pdx, pdy = P_C[0] - x, P_C[1] - y
    pm = math.hypot(pdx, pdy)
    facing = max(0.0, (nx * pdx + ny * pdy) / pm)
    bounce = facing * 0.12 + facing * (1.0 - nz) ** 2 * 0.55
    c = (c[0] + bounce * 0.35, c[1] + bounce * 0.6, c[2] + bounce)
    along = (x - CAP_X) * CAP_TX + (y - CAP_Y) * CAP_TY
    # a hull seam and a dark engine cap make it read as a machine
    if abs(along + 2.2) < 0.4:
        c = mix(c, (0.05, 0.06, 0.10), 0.5)
    if along < -CAP_HALF - 2.5:
        c = mix(c, (0.10, 0.12, 0.18), 0.6)
    # porthole: metal rim, then glowing glass
    wx, wy = x - WIN_X, y - WIN_Y
    wd = math.hypot(wx, wy)
    if wd < WIN_R:
        if wd > WIN_R - 0.9:
            c = mix((0.20, 0.22, 0.28), (0.75, 0.80, 0.88), clamp01(0.5 - (wx + wy) / 6))
        else:
            g = wd / (WIN_R - 0.9)
            c = mix((0.95, 1.00, 0.95), (0.25, 0.85, 1.0), g ** 0.8)
            sx, sy = wx + 0.9, wy + 0.8
            c = mix(c, (1.0, 1.0, 1.0), math.exp(-(sx * sx + sy * sy) / 0.35) * 0.8)
    # soft edge darkening gives a crisp silhouette against the stars
    edge = smoothstep(CAP_R - 0.9, CAP_R, d)
    return mix(c, (0.03, 0.04, 0.08), edge * 0.35)


def picture_sample(x, y, bg):
    u, v = ellipse_frame(x, y, O_C[0], O_C[1], O_ANG)
    pd = math.hypot(x - P_C[0], y - P_C[1])
    in_planet = pd < P_R
    behind = in_planet and v < 0.0

    md = math.hypot(x - MOON_C[0], y - MOON_C[1])
    if in_planet:
        c = planet_colour(x, y)
    elif md < MOON_R:
        c = moon_colour(x, y)
    else:
        a = atmosphere(x, y, pd)
        c = (bg[0] + a[0], bg[1] + a[1], bg[2] + a[2])

    if not behind:
        od = abs(ellipse_dist(u, v, O_A, O_B))
        t = orbit_param(u, v)
        # the orbit is fainter far from the capsule so it leads the eye
        back = (CAP_T - t) % (2 * math.pi)
        trail = math.exp(-back / (TRAIL_LEN * 0.45)) if back < TRAIL_LEN * 2.5 else 0.0
        ahead = (t - CAP_T) % (2 * math.pi)
        lead = math.exp(-ahead / 0.5) * 0.4
        line = 0.30 + 0.55 * trail
        core = math.exp(-od * od / (2 * 0.38 ** 2)) * line
        glow = math.exp(-od * od / (2 * 1.6 ** 2)) * (0.10 + 0.30 * trail + lead * 0.3)
        wide = math.exp(-od * od / (2 * (2.0 + 2.0 * trail) ** 2)) * 0.32 * trail
        k = core + glow + wide
        tint = mix((0.35, 0.75, 1.0), (0.85, 0.97, 1.0), trail)
        c = (c[0] + tint[0] * k, c[1] + tint[1] * k, c[2] + tint[2] * k)

    cd = math.hypot(x - CAP_X, y - CAP_Y)
    if cd < CAP_HALF + CAP_R + 1.0:
        cc = capsule_colour(x, y)
        if cc is not None:
            return cc
    # halo around the capsule and the engine glow at its tail
    h = math.exp(-cd * cd / (2 * 9.0 ** 2)) * 0.10
    ex, ey = x - (CAP_A[0] - CAP_TX * CAP_R), y - (CAP_A[1] - CAP_TY * CAP_R)
    e = math.exp(-(ex * ex + ey * ey) / (2 * 2.2 ** 2)) * 0.9
    return (c[0] + h * 0.5 + e * 0.55, c[1] + h * 0.7 + e * 0.85, c[2] + h + e)


def render_picture():
    stars = make_stars()
    rows = []
    n = SS
    inv = 1.0 / (n * n)
    for y in range(H):
        row = []
        for x in range(W):
            bgs = sky(x + 0.5, y + 0.5)
            st = stars[y][x]
            bg = (bgs[0] + st[0], bgs[1] + st[1], bgs[2] + st[2])
            r = g = b = 0.0
            for sy in range(n):
                for sx in range(n):
                    c = picture_sample(x + (sx + 0.5) / n, y + (sy + 0.5) / n, bg)
                    r += min(c[0], 1.0)
                    g += min(c[1], 1.0)
                    b += min(c[2], 1.0)
            row.append(to8((r * inv, g * inv, b * inv)))
        rows.append(row)
    return rows


def write_bmp(path):
    rows = render_picture()
    stride = (W * 3 + 3) & ~3
    body = bytearray()
    for y in range(H - 1, -1, -1):               # bottom-up
        line = bytearray()
        for r, g, b in rows[y]:
            line += bytes((b, g, r))
        line += b"\0" * (stride - len(line))
        body += line
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    size = 14 + len(info) + len(body)
    head = struct.pack("<2sIHHI", b"BM", size, 0, 0, 14 + len(info))
    data = head + info + bytes(body)
    assert len(data) == 52954, len(data)
    with open(path, "wb") as f:
        f.write(data)
    return len(data)


if __name__ == "__main__":
    # Into the folder given, or next to this script.
    out = sys.argv[1] if len(sys.argv) > 1 else HERE
    print("halvorine.ico", write_icon(os.path.join(out, "halvorine.ico")))
    print("capsule.bmp", write_bmp(os.path.join(out, "capsule.bmp")))
