"""Independent peer of the kit's colour tests, in numpy float32 and CPython.

    pair.py empreintes <entree> <sortie>   ground fingerprints: CPython's own
        SipHash-1-3 (hash() of bytes, run with PYTHONHASHSEED=0) over the
        byte sequence built here from each paint's fields
    pair.py hsl <entree> <sortie>          HSL to RGB and RGB to HSL in float32
    pair.py sol <entree> <sortie>          the ground image in float32

Inputs and outputs are files; see each function for their layout. Written
from the colour and ground descriptions alone, sharing no code with the
program."""

import math
import struct
import sys

import numpy as np

F = np.float32


def empreintes(entree, sortie):
    # One paint a line, fields separated by spaces, floats as the hex of
    # their 32-bit patterns: name (hex of its UTF-8 bytes, "-" when empty),
    # angle, number of stops, each stop's red green blue alpha, the glow's
    # four channels, its centre x and y, radius, strength, then the base's
    # red green blue and the veil. Answers one unsigned decimal a line.
    if sys.flags.hash_randomization:
        raise SystemExit("PYTHONHASHSEED=0 attendu")
    lignes = []
    for ligne in open(entree):
        champs = ligne.split()
        if not champs:
            continue
        nom = b"" if champs[0] == "-" else bytes.fromhex(champs[0])
        valeurs = [int(c, 16) for c in champs[1:]]
        angle, n = valeurs[0], valeurs[1]
        reste = valeurs[2:]
        octets = nom + b"\xff" + struct.pack("<I", angle)
        octets += b"".join(struct.pack("<I", v) for v in reste[: 4 * n])
        octets += b"".join(struct.pack("<I", v) for v in reste[4 * n : 4 * n + 12])
        h = hash(octets)
        # hash() never gives -1 (it becomes -2); the paints tested avoid it.
        lignes.append(str(h & 0xFFFFFFFFFFFFFFFF))
    open(sortie, "w").write("\n".join(lignes) + "\n")


def hsl_vers_rgb(h, s, l):
    c = (F(1) - np.abs(F(2) * l - F(1))) * s
    six = F(6) * h
    x = c * (F(1) - np.abs(np.fmod(six, F(2)) - F(1)))
    m = l - c / F(2)
    plancher = np.floor(six).astype(np.float64)
    secteur = np.where(np.isnan(plancher), 0, np.clip(plancher, -(2.0**31), 2.0**31 - 1)).astype(np.int64)
    zero = np.zeros_like(c)
    r = np.select([np.isin(secteur, [0, 6]), secteur == 1, secteur == 2, secteur == 3, secteur == 4], [c, x, zero, zero, x], c)
    g = np.select([np.isin(secteur, [0, 6]), secteur == 1, secteur == 2, secteur == 3, secteur == 4], [x, c, c, x, zero], zero)
    b = np.select([np.isin(secteur, [0, 6]), secteur == 1, secteur == 2, secteur == 3, secteur == 4], [zero, zero, x, c, c], x)
    return r + m, g + m, b + m


def rgb_vers_hsl(r, g, b):
    hi = np.fmax(np.fmax(r, g), b)
    lo = np.fmin(np.fmin(r, g), b)
    l = (hi + lo) * F(0.5)
    d = hi - lo
    s = np.where((l == F(0)) | (l == F(1)), F(0), np.where(l < F(0.5), d / (F(2) * l), d / (F(2) - F(2) * l)))
    t = np.fmod((g - b) / d, F(6))
    t = np.where(t < F(0), t + F(6), t)
    h = np.where(
        d == F(0),
        F(0),
        np.where(hi == r, t / F(6), np.where(hi == g, ((b - r) / d + F(2)) / F(6), ((r - g) / d + F(4)) / F(6))),
    )
    return h.astype(F), s.astype(F), l


def hsl(entree, sortie):
    # Input: float32 quadruples (h, s, l, alpha) then, as many, (r, g, b,
    # alpha). Output: the RGB of the first half, then the HSL of the second.
    v = np.fromfile(entree, dtype=F).reshape(-1, 4)
    moitie = len(v) // 2
    a, b = v[:moitie], v[moitie:]
    with np.errstate(all="ignore"):
        r, g, bl = hsl_vers_rgb(a[:, 0], a[:, 1], a[:, 2])
        h, s, l = rgb_vers_hsl(b[:, 0], b[:, 1], b[:, 2])
    np.concatenate([np.stack([r, g, bl, a[:, 3]], 1), np.stack([h, s, l, b[:, 3]], 1)]).astype(F).tofile(sortie)


def flou(image, sigma):
    r = max(1, int(math.floor((math.sqrt(4 * sigma * sigma + 1) - 1) / 2 + 0.5)))
    diviseur = F(2 * r + 1)

    def passe(lignes):
        # lignes: (count, n, 3); every line at once, left to right.
        copie = lignes.copy()
        n = copie.shape[1]
        pris = lambda i: copie[:, min(max(i, 0), n - 1), :]
        somme = np.zeros((copie.shape[0], 3), dtype=F)
        for k in range(-r, r + 1):
            somme = somme + pris(k)
        for x in range(n):
            lignes[:, x, :] = somme / diviseur
            somme = somme + pris(x + r + 1)
            somme = somme - pris(x - r)

    for _ in range(3):
        passe(image)
        t = np.ascontiguousarray(image.transpose(1, 0, 2))
        passe(t)
        image[:] = t.transpose(1, 0, 2)


def sol(entree, sortie):
    # Input text: W H finish base_r base_g base_b veil glow_r glow_g glow_b
    # centre_x centre_y radius strength angle n, then n stops r g b, every
    # float as the hex of its bits. Output: W × H × 4 bytes, blue green red
    # 255.
    champs = open(entree).read().split()
    W, H, finition = int(champs[0]), int(champs[1]), int(champs[2])
    f = [np.uint32(int(c, 16)).view(F) for c in champs[3:]]
    base = np.array(f[0:3], dtype=F)
    voile = f[3]
    lueur = np.array(f[4:7], dtype=F)
    cx, cy, rayon, force, angle = f[7], f[8], f[9], f[10], f[11]
    n = int(champs[3 + 12])
    arrets = np.array(f[13 : 13 + 3 * n], dtype=F).reshape(n, 3)
    wf, hf = F(W), F(H)
    px = (np.arange(W, dtype=F) + F(0.5))[None, :]
    py = (np.arange(H, dtype=F) + F(0.5))[:, None]
    if n == 1:
        couleur = np.broadcast_to(arrets[0], (H, W, 3)).astype(F)
    else:
        theta = F(angle * F(0.017453292))
        sn, cs = F(math.sin(float(theta))), F(math.cos(float(theta)))
        denominateur = np.abs(sn) * wf + np.abs(cs) * hf
        t = ((px - wf / F(2)) * sn - (py - hf / F(2)) * cs) / denominateur + F(0.5)
        t = np.clip(t, F(0), F(1))
        u = t * F(n - 1)
        i = np.minimum(np.floor(u), F(n - 2)).astype(np.int64)
        frac = u - i.astype(F)
        s0, s1 = arrets[i], arrets[i + 1]
        couleur = s0 + (s1 - s0) * frac[..., None]
    dx = px - cx * wf
    dy = py - cy * hf
    d = np.sqrt(dx * dx + dy * dy)
    R = np.maximum(rayon * np.maximum(wf, hf), F(1))
    g = np.maximum(F(0), F(1) - d / R) * force
    couleur = couleur + (lueur - couleur) * g[..., None]
    couleur = (couleur + (base - couleur) * voile).astype(F)
    if finition in (1, 2):
        couleur = np.ascontiguousarray(couleur)
        flou(couleur, F(14.933334) if finition == 1 else F(4.8))
        r, v, b = couleur[..., 0], couleur[..., 1], couleur[..., 2]
        if finition == 1:
            s = [F(1.3935) * r - F(0.3575) * v - F(0.036) * b,
                 F(-0.1065) * r + F(1.1425) * v - F(0.036) * b,
                 F(-0.1065) * r - F(0.3575) * v + F(1.464) * b]
        else:
            s = [(F(1.7083) * r - F(0.6435) * v - F(0.0648) * b) * F(1.06),
                 (F(-0.1917) * r + F(1.2565) * v - F(0.0648) * b) * F(1.06),
                 (F(-0.1917) * r - F(0.6435) * v + F(1.8352) * b) * F(1.06)]
        couleur = np.clip(np.stack(s, -1), F(0), F(1)).astype(F)
    p = np.arange(W * H, dtype=np.uint64).reshape(H, W)
    s = (p * 0x9E3779B9) & 0xFFFFFFFF
    h = s ^ (s >> 15)
    h = (h * 0x85EBCA6B) & 0xFFFFFFFF
    h = h ^ (h >> 13)
    dither = ((h & 0xFF).astype(F) / F(255)) - F(0.5)
    v = (couleur * F(255) + dither[..., None]).astype(F).astype(np.float64)
    q = np.clip(np.sign(v) * np.floor(np.abs(v) + 0.5), 0, 255).astype(np.uint8)
    sortie_octets = np.empty((H, W, 4), dtype=np.uint8)
    sortie_octets[..., 0] = q[..., 2]
    sortie_octets[..., 1] = q[..., 1]
    sortie_octets[..., 2] = q[..., 0]
    sortie_octets[..., 3] = 255
    sortie_octets.tofile(sortie)


if __name__ == "__main__":
    {"empreintes": empreintes, "hsl": hsl, "sol": sol}[sys.argv[1]](sys.argv[2], sys.argv[3])
