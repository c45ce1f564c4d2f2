#!/usr/bin/python3
"""Pictures for the decoding tests, made by Pillow (and libheif's encoder for
HEIC), with Pillow's own decoding and resampling of them as references.

    images_pillow.py FOLDER

writes into FOLDER the fixtures named below and, for each reference, a raw
file "NAME.rgba" (width and height as two little-endian 32-bit numbers, then
the red-green-blue-alpha bytes). Deterministic: a fixed seed."""

import io
import os
import random
import struct
import subprocess
import sys

from PIL import Image, ImageOps

dossier = sys.argv[1]
random.seed(39)


def chemin(nom):
    return os.path.join(dossier, nom)


def brut(nom, image):
    image = image.convert("RGBA")
    with open(chemin(nom + ".rgba"), "wb") as f:
        f.write(struct.pack("<II", image.width, image.height))
        f.write(image.tobytes())


def motif(largeur, hauteur):
    """Four coloured quadrants with a gradient: every turn and mirror of it
    differs from the others."""
    image = Image.new("RGB", (largeur, hauteur))
    px = image.load()
    for y in range(hauteur):
        for x in range(largeur):
            haut, gauche = y < hauteur // 2, x < largeur // 3
            base = (200, 30, 30) if haut and gauche else (30, 200, 30) if haut else (30, 30, 200) if gauche else (220, 220, 40)
            px[x, y] = tuple(min(255, c + (x * 3 + y) % 40) for c in base)
    return image


def photo(largeur, hauteur):
    """A smooth picture with some fine detail, like a photograph."""
    rouge = Image.linear_gradient("L").rotate(90).resize((largeur, hauteur))
    vert = Image.linear_gradient("L").resize((largeur, hauteur))
    bruit = Image.frombytes("L", (largeur, hauteur), random.randbytes(largeur * hauteur))
    bleu = bruit.point(lambda v: 128 + v % 41)
    return Image.merge("RGB", (rouge, vert, bleu))


# Orientations 1 to 8 of EXIF, in JPEG; the reference is Pillow's turned
# picture of the same file.
base = motif(30, 20)
for o in range(1, 9):
    exif = Image.Exif()
    exif[0x0112] = o
    nom = f"orientation_{o}.jpg"
    base.save(chemin(nom), "JPEG", quality=95, exif=exif.tobytes())
    brut(nom, ImageOps.exif_transpose(Image.open(chemin(nom))))

# A 16-bit grey PNG and a paletted PNG with transparency.
seize = Image.new("I;16", (16, 8))
seize.putdata([i * 4000 for i in range(16 * 8)])
seize.save(chemin("seize_bits.png"))
palette = Image.new("P", (8, 8))
palette.putpalette([255, 0, 0, 0, 0, 255] + [0] * 762)
palette.putdata([(x + y) % 2 for y in range(8) for x in range(8)])
palette.save(chemin("palette.png"), transparency=1)
brut("palette.png", Image.open(chemin("palette.png")))

# TIFF and the reference of its pixels.
motif(40, 30).save(chemin("image.tiff"))
brut("image.tiff", Image.open(chemin("image.tiff")))

# Still WebP (lossless) and an animated one of three frames.
motif(24, 16).save(chemin("fixe.webp"), lossless=True)
brut("fixe.webp", Image.open(chemin("fixe.webp")))
cadres = [Image.new("RGBA", (10, 10), c) for c in ((255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255))]
cadres[0].save(chemin("anime.webp"), save_all=True, append_images=cadres[1:], duration=[40, 10, 70], lossless=True,
               loop=0)

# GIFs: 1,001 frames; delays of 10 and 20 ms; twenty frames for the cut one.
def gif(nom, nombre, durees):
    images = [Image.new("P", (4, 4), i % 200) for i in range(nombre)]
    for i, image in enumerate(images):
        image.putpalette([(j * 7 + i) % 256 for j in range(768)])
    images[0].save(chemin(nom), save_all=True, append_images=images[1:], duration=durees, loop=0, disposal=1,
                   optimize=False)


gif("mille_un.gif", 1001, 50)
gif("delais.gif", 2, [10, 20])
gif("vingt.gif", 20, 50)


def decalage_d_image(octets, rang):
    """Offset of the image descriptor of frame `rang` (from 1) of a GIF."""
    i = 13
    drapeaux = octets[10]
    if drapeaux & 0x80:
        i += 3 * (2 << (drapeaux & 7))
    vus = 0
    while i < len(octets):
        if octets[i] == 0x21:
            i += 2
            while octets[i]:
                i += octets[i] + 1
            i += 1
        elif octets[i] == 0x2C:
            vus += 1
            if vus == rang:
                return i
            d = octets[i + 9]
            i += 10
            if d & 0x80:
                i += 3 * (2 << (d & 7))
            i += 1
            while octets[i]:
                i += octets[i] + 1
            i += 1
        else:
            break
    raise SystemExit("cadre introuvable")


with open(chemin("vingt.gif"), "rb") as f:
    vingt = f.read()
with open(chemin("dixieme_abime.gif"), "wb") as f:
    f.write(vingt[: decalage_d_image(vingt, 10) + 12])

# Files cut in half, pictures too large, a text named .png.
photo(64, 48).save(chemin("photo.jpg"), quality=90)
photo(64, 48).save(chemin("photo.png"))
for nom in ("photo.jpg", "photo.png", "fixe.webp", "image.tiff"):
    with open(chemin(nom), "rb") as f:
        octets = f.read()
    with open(chemin("coupe_" + nom), "wb") as f:
        f.write(octets[: len(octets) // 2])
Image.new("1", (12001, 10)).save(chemin("large_12001.png"))
Image.new("1", (10000, 6000)).save(chemin("soixante_millions.png"))
Image.new("L", (12001, 8)).save(chemin("large_12001.jpg"))
Image.new("1", (12001, 10)).save(chemin("large_12001.gif"))
with open(chemin("texte.png"), "w") as f:
    f.write("ceci n'est pas une image\n")

# HEIC through libheif's encoder, from a PNG.
motif(64, 48).save(chemin("pour_heic.png"))
subprocess.run(["heif-enc", "-q", "90", "-o", chemin("image.heic"), chemin("pour_heic.png")], check=True,
               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
with open(chemin("image.heic"), "rb") as f:
    heic = f.read()
with open(chemin("coupe_image.heic"), "wb") as f:
    f.write(heic[: len(heic) // 2])

# Resampling references: a 300 × 200 photo cut to its centred square and
# brought to 100 × 100 by the triangle filter; a 4000 × 3000 JPEG averaged to
# 1024 × 768; a crop of it (ratio 1, zoom 1.6, centred) at 512 × 512 by
# Lanczos.
profil = photo(300, 200)
profil.save(chemin("profil.png"))
brut("profil_100.png", profil.crop((50, 0, 250, 200)).resize((100, 100), Image.BILINEAR))
brut("profil_entier.png", profil.resize((100, 67), Image.BILINEAR))
grande = photo(4000, 3000)
grande.save(chemin("grande.jpg"), quality=92)
brut("grande_reduite.jpg", Image.open(chemin("grande.jpg")).resize((1024, 768), Image.BOX))
brut("recadrage.png", profil.crop((88, 38, 213, 163)).resize((512, 512), Image.LANCZOS))
grand_anime = [Image.new("P", (1100, 1100), i) for i in range(2)]
grand_anime[0].save(chemin("grand_anime.gif"), save_all=True, append_images=grand_anime[1:], duration=50)
