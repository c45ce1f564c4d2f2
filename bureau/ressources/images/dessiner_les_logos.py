"""Draws the program's brand mark and logos (marque.png, logo-clair.png,
logo-sombre.png) from simple geometry, anti-aliased by 4× supersampling.
Run with numpy available: python3 dessiner_les_logos.py <folder>."""

import struct
import sys
import zlib

import numpy as np

S = 4  # supersampling


def grille(l, h):
    y, x = np.mgrid[0:h * S, 0:l * S].astype(np.float32)
    return (x + 0.5) / S, (y + 0.5) / S


def capsule(x, y, ax, ay, bx, by, r):
    px, py, dx, dy = x - ax, y - ay, bx - ax, by - ay
    t = np.clip((px * dx + py * dy) / (dx * dx + dy * dy), 0, 1)
    return np.hypot(px - dx * t, py - dy * t) - r


def anneau(x, y, cx, cy, r, e):
    return np.abs(np.hypot(x - cx, y - cy) - r) - e / 2


def arc(x, y, cx, cy, r, e, a0, a1):
    # The ring's part between two angles (degrees, y down), round ends.
    a = np.degrees(np.arctan2(y - cy, x - cx)) % 360
    dedans = (a >= a0) & (a <= a1) if a0 <= a1 else (a >= a0) | (a <= a1)
    d = np.where(dedans, anneau(x, y, cx, cy, r, e), np.inf)
    for b in (a0, a1):
        bx, by = cx + r * np.cos(np.radians(b)), cy + r * np.sin(np.radians(b))
        d = np.minimum(d, np.hypot(x - bx, y - by) - e / 2)
    return d


def boite_arrondie(x, y, x0, y0, x1, y1, r):
    qx = np.maximum(np.abs(x - (x0 + x1) / 2) - ((x1 - x0) / 2 - r), 0)
    qy = np.maximum(np.abs(y - (y0 + y1) / 2) - ((y1 - y0) / 2 - r), 0)
    return np.hypot(qx, qy) - r


def couverture(d):
    return np.clip(0.5 - d * S, 0, 1)


def reduire(a):
    h, l = a.shape[0] // S, a.shape[1] // S
    return a.reshape(h, S, l, S, *a.shape[2:]).mean(axis=(1, 3))


def marque(x, y, ox, oy, taille):
    """Colour (premultiplied RGB) and coverage of the mark in a square."""
    k = taille / 480
    u, v = (x - ox) / k, (y - oy) / k
    fond = couverture(boite_arrondie(u, v, 0, 0, 480, 480, 108) * k)
    t = np.clip((u + v) / 960, 0, 1)[..., None]
    haut, bas = np.array([0xF0, 0x62, 0x2A]) / 255, np.array([0x5B, 0x2A, 0x86]) / 255
    couleur = haut * (1 - t) + bas * t
    # A ring open at the top right, a small moon in its gap.
    blanc = np.maximum(couverture(arc(u, v, 240, 240, 120, 44, 338, 282) * k),
                       couverture((np.hypot(u - 240 - 120 * np.cos(np.radians(310)),
                                            v - 240 - 120 * np.sin(np.radians(310))) - 20) * k))
    couleur = couleur * (1 - blanc[..., None]) + blanc[..., None]
    return couleur * fond[..., None], fond


def mot(x, y, ox, base, k=1.0):
    """Coverage of the word "orvath", x-height 200 × k, stroke 44 × k."""
    x, y = ox + (x - ox) / k, base + (y - base) / k
    e, h = 44, 200
    m = base - h / 2
    d = []
    c = ox + 100                                           # o
    d.append(anneau(x, y, c, m, 100 - e / 2, e))
    c += 130                                               # r
    d.append(capsule(x, y, c, base - h + e / 2, c, base - e / 2, e / 2))
    d.append(arc(x, y, c + 90, base - h + e / 2 + 90, 90, e, 180, 292))
    c += 140                                               # v
    d.append(capsule(x, y, c, base - h + e / 2, c + 80, base - e / 2, e / 2))
    d.append(capsule(x, y, c + 160, base - h + e / 2, c + 80, base - e / 2, e / 2))
    c += 180 + 100                                         # a
    d.append(anneau(x, y, c, m, 100 - e / 2, e))
    d.append(capsule(x, y, c + 100 - e / 2, base - h + e / 2, c + 100 - e / 2, base - e / 2, e / 2))
    c += 185                                               # t
    d.append(capsule(x, y, c, base - 270, c, base - e / 2, e / 2))
    d.append(capsule(x, y, c - 50, base - h + e / 2, c + 60, base - h + e / 2, e / 2))
    c += 95                                                # h
    d.append(capsule(x, y, c, base - 290, c, base - e / 2, e / 2))
    d.append(arc(x, y, c + 78, base - h + e / 2 + 78, 78, e, 180, 360))
    d.append(capsule(x, y, c + 156, base - h + e / 2 + 78, c + 156, base - e / 2, e / 2))
    return couverture(np.minimum.reduce(d) * k)


def ecrire(chemin, rgb_premultiplie, alpha):
    rgb_premultiplie, alpha = reduire(rgb_premultiplie), reduire(alpha)
    droit = np.where(alpha[..., None] > 0, rgb_premultiplie / np.maximum(alpha[..., None], 1e-6), 0)
    rgba = np.concatenate([droit, alpha[..., None]], -1)
    octets = np.round(np.clip(rgba, 0, 1) * 255).astype(np.uint8)
    h, l, _ = octets.shape
    brut = b"".join(b"\x00" + octets[i].tobytes() for i in range(h))
    bloc = lambda t, c: struct.pack(">I", len(c)) + t + c + struct.pack(">I", zlib.crc32(t + c) & 0xFFFFFFFF)
    open(chemin, "wb").write(b"\x89PNG\r\n\x1a\n" + bloc(b"IHDR", struct.pack(">IIBBBBB", l, h, 8, 6, 0, 0, 0))
                             + bloc(b"IDAT", zlib.compress(brut, 9)) + bloc(b"IEND", b""))


def principal(dossier):
    x, y = grille(480, 480)
    c, a = marque(x, y, 0, 0, 480)
    ecrire(f"{dossier}/marque.png", c, a)
    x, y = grille(1180, 420)
    for nom, encre in (("logo-clair", 0x10151C), ("logo-sombre", 0xE7EBF1)):
        c, a = marque(x, y, 30, 60, 300)
        m = mot(x, y, 380, 292, 0.62)
        teinte = np.array([(encre >> 16) & 255, (encre >> 8) & 255, encre & 255]) / 255
        c = c * (1 - m[..., None]) + teinte * m[..., None]
        a = a + m * (1 - a)
        ecrire(f"{dossier}/{nom}.png", c, a)


if __name__ == "__main__":
    principal(sys.argv[1])
