"""Writes the program's appearance files beside this script: the catalogue,
21 Lottie decorations (240 x 240), 21 Lottie plates (600 x 80), 21 particle
effects with their 93 SVG images, and 21 ready-made themes.

Deterministic: the same script always writes the same bytes (no clock, no
random source but the hash below). Every Lottie file stays inside the subset
that the program reads (shape layers of groups, paths, ellipses, rectangles,
stars, fills, gradients, strokes and trims); the keys it ignores hold their
neutral values. Run: python3 generer_l_apparence.py"""

import hashlib
import json
import math
import os

ICI = os.path.dirname(os.path.abspath(__file__))

DECORATIONS = ["anneau-couchant", "anneau-de-maree", "anneau-irise", "anneau-neon", "bouquet-final",
               "branche-de-cerisier", "couronne-d-amethyste", "couronne-d-erable", "couronne-de-braises",
               "couronne-de-givre", "couronne-des-sables", "couronne-solaire", "enso", "halo-d-orage",
               "lisiere-de-fougeres", "lueur-des-abysses", "mecanisme", "nuit-des-lanternes", "orbite-celeste",
               "ronde-de-papillons", "voile-d-aurore"]
PLAQUES = ["averse", "calligraphie", "ciel-polaire", "couchant", "envol-de-lanternes", "foyer", "front-de-mer",
           "grand-fond", "grappe-de-cristaux", "horizon-neon", "houle", "iridescence", "mer-de-sable",
           "prairie-du-soir", "printemps", "quatorze-juillet", "rouages", "sentier-d-octobre", "sous-bois",
           "vitre-gelee", "voie-lactee"]

# (package, decoration, title, rest frame, plate, title, effect, title), catalogue order.
SERIES = [
    ("premiere-serie", "couronne-de-braises", "Couronne de braises", 30, "foyer", "Foyer", "braise", "Braises"),
    ("premiere-serie", "voile-d-aurore", "Voile d'aurore", 45, "ciel-polaire", "Ciel polaire", "aurore", "Aurore"),
    ("premiere-serie", "anneau-de-maree", "Anneau de marée", 67, "houle", "Houle", "embruns", "Embruns"),
    ("premiere-serie", "couronne-de-givre", "Couronne de givre", 0, "vitre-gelee", "Vitre gelée", "neige", "Neige"),
    ("premiere-serie", "branche-de-cerisier", "Branche de cerisier", 24, "printemps", "Printemps", "petales", "Pétales"),
    ("premiere-serie", "halo-d-orage", "Halo d'orage", 45, "averse", "Averse", "orage", "Orage"),
    ("premiere-serie", "orbite-celeste", "Orbite céleste", 96, "voie-lactee", "Voie lactée", "cosmos", "Étoiles filantes"),
    ("premiere-serie", "lisiere-de-fougeres", "Lisière de fougères", 38, "sous-bois", "Sous-bois", "lucioles", "Lucioles"),
    ("premiere-serie", "couronne-solaire", "Couronne solaire", 0, "couchant", "Couchant", "poussiere-d-or", "Poussière d'or"),
    ("premiere-serie", "anneau-neon", "Anneau néon", 0, "horizon-neon", "Horizon néon", "pixels", "Pixels"),
    ("deuxieme-serie", "lueur-des-abysses", "Lueur des abysses", 17, "grand-fond", "Grand fond", "plancton", "Plancton"),
    ("deuxieme-serie", "couronne-des-sables", "Couronne des sables", 0, "mer-de-sable", "Mer de sable", "sable", "Vent de sable"),
    ("deuxieme-serie", "couronne-d-amethyste", "Géode ouverte", 0, "grappe-de-cristaux", "Géode coupée", "prismes", "Éclats de prisme"),
    ("deuxieme-serie", "couronne-d-erable", "Couronne d'érable", 0, "sentier-d-octobre", "Sentier d'octobre", "feuilles", "Feuilles mortes"),
    ("deuxieme-serie", "enso", "Ensō", 90, "calligraphie", "Calligraphie", "encre", "Taches d'encre"),
    ("deuxieme-serie", "ronde-de-papillons", "Ronde de papillons", 37, "prairie-du-soir", "Prairie du soir", "papillons", "Envol"),
    ("deuxieme-serie", "mecanisme", "Mécanisme", 0, "rouages", "Mouvement", "rouages", "Rouages"),
    ("deuxieme-serie", "anneau-irise", "Anneau irisé", 0, "iridescence", "Iridescence", "holographique", "Confettis irisés"),
    ("deuxieme-serie", "bouquet-final", "Bouquet final", 72, "quatorze-juillet", "Nuit de fête", "feux", "Feux d'artifice"),
    ("deuxieme-serie", "nuit-des-lanternes", "Nuit des lanternes", 0, "envol-de-lanternes", "Envol de lanternes", "lanternes", "Lanternes"),
    ("deuxieme-serie", "anneau-couchant", "Anneau couchant", 0, "front-de-mer", "Front de mer", "billets", "Pluie de billets"),
]

THEMES = [
    ("abysses", "0B3D5C", "020814", "lueur-des-abysses", "grand-fond", "plancton", "A5F3FC", "E879F9", "lueur", "ronde"),
    ("arcade", "86198F", "0B0221", "anneau-neon", "horizon-neon", "pixels", "F472B6", "67E8F9", "contour", "pixel"),
    ("aurore", "0F766E", "0B1026", "voile-d-aurore", "ciel-polaire", "aurore", "6EE7B7", "A78BFA", "reflet", "plex"),
    ("automne", "C2410C", "1F0C04", "couronne-d-erable", "sentier-d-octobre", "feuilles", "FEF08A", "FB923C", "aucun", "manuscrite"),
    ("braise", "C2410C", "1A0B07", "couronne-de-braises", "foyer", "braise", "FDE047", "F97316", "lueur", "grasse"),
    ("celeste", "4C1D95", "05050F", "orbite-celeste", "voie-lactee", "cosmos", "E9D5FF", "FDE68A", "lueur", "serif"),
    ("cerisier", "9D174D", "2A0A1C", "branche-de-cerisier", "printemps", "petales", "FFF1F7", "F9A8D4", "aucun", "manuscrite"),
    ("dunes", "B45309", "1F1006", "couronne-des-sables", "mer-de-sable", "sable", "FEF3C7", "FBBF24", "reflet", "etroite"),
    ("encre", "F5EFE3", "E2D6C0", "enso", "calligraphie", "encre", "1C1917", "B91C1C", "aucun", "serif"),
    ("feux", "312E81", "05030F", "bouquet-final", "quatorze-juillet", "feux", "FDE047", "F472B6", "lueur", "grasse"),
    ("geode", "6D28D9", "12061F", "couronne-d-amethyste", "grappe-de-cristaux", "prismes", "F5D0FE", "C084FC", "reflet", "serif"),
    ("givre", "1E3A5F", "0B1220", "couronne-de-givre", "vitre-gelee", "neige", "F0F9FF", "7DD3FC", "reflet", "etroite"),
    ("holographique", "5B21B6", "0B0F1E", "anneau-irise", "iridescence", "holographique", "F9A8D4", "67E8F9", "reflet", "grasse"),
    ("horlogerie", "78350F", "140C05", "mecanisme", "rouages", "rouages", "FDE68A", "D97706", "reflet", "serif"),
    ("lanternes", "9A3412", "0E0816", "nuit-des-lanternes", "envol-de-lanternes", "lanternes", "FEF3C7", "FB923C", "lueur", "ronde"),
    ("lucioles", "166534", "07140C", "lisiere-de-fougeres", "sous-bois", "lucioles", "FEF9C3", "BEF264", "lueur", "ronde"),
    ("maree", "0E7490", "0B1F2E", "anneau-de-maree", "houle", "embruns", "A5F3FC", "2DD4BF", "aucun", "ronde"),
    ("orage", "312E81", "0B0F1A", "halo-d-orage", "averse", "orage", "FEF08A", "6366F1", "contour", "grasse"),
    ("papillons", "1D4ED8", "070B24", "ronde-de-papillons", "prairie-du-soir", "papillons", "DBEAFE", "93C5FD", "lueur", "manuscrite"),
    ("riviera", "DB2777", "1A0B2E", "anneau-couchant", "front-de-mer", "billets", "FDE68A", "F472B6", "lueur", "grasse"),
    ("solstice", "B45309", "1C1206", "couronne-solaire", "couchant", "poussiere-d-or", "FEF3C7", "F59E0B", "reflet", "serif"),
]


def graine(texte, i=0):
    """A number in [0, 1) from a text and an index, the same on every machine."""
    h = hashlib.sha256(f"{texte}/{i}".encode()).digest()
    return int.from_bytes(h[:8], "big") / 2.0 ** 64


def r3(x):
    return round(float(x), 3)


def couleur(hexa, a=1.0):
    return [r3(int(hexa[i:i + 2], 16) / 255) for i in (0, 2, 4)] + [a]


def statique(valeur):
    return {"a": 0, "k": valeur}


def anime(cles):
    """Keyframes (frame, value list) eased in and out; the last holds none."""
    k = []
    for n, (t, s) in enumerate(cles):
        c = {"t": t, "s": s}
        if n + 1 < len(cles):
            c["o"] = {"x": [0.42], "y": [0]}
            c["i"] = {"x": [0.58], "y": [1]}
        k.append(c)
    return {"a": 1, "k": k}


def transformation(p=(0, 0), a=(0, 0), s=(100, 100), r=0, o=100, ty=None):
    # "ty" first: some readers decide an object's kind from its first key.
    t = {"ty": ty} if ty else {}
    t.update({"a": statique(list(a)), "p": statique(list(p)), "s": statique(list(s)),
              "r": statique(r), "o": statique(o)})
    for cle, v in (("p", p), ("s", s), ("r", r), ("o", o), ("a", a)):
        if isinstance(v, dict):
            t[cle] = v
    if ty:
        t["sk"] = statique(0)
        t["sa"] = statique(0)
    return t


def groupe(elements, **tr):
    return {"ty": "gr", "it": elements + [transformation(ty="tr", **tr)], "nm": "groupe"}


def ellipse(cx, cy, w, h):
    return {"ty": "el", "p": statique([cx, cy]), "s": statique([w, h]), "d": 1}


def rectangle(cx, cy, w, h, r=0):
    return {"ty": "rc", "p": statique([cx, cy]), "s": statique([w, h]), "r": statique(r), "d": 1}


def etoile(cx, cy, points, ext, inte=None, rotation=0):
    e = {"ty": "sr", "sy": 1 if inte is not None else 2, "pt": statique(points), "or": statique(ext),
         "os": statique(0), "r": statique(rotation), "p": statique([cx, cy]), "d": 1}
    if inte is not None:
        e["ir"] = statique(inte)
        e["is"] = statique(0)
    return e


def trace(points, ferme=True, lisse=0.0):
    """A path through the points; lisse > 0 gives smooth tangents."""
    n = len(points)
    i, o = [], []
    for k in range(n):
        if lisse and (ferme or 0 < k < n - 1):
            a, b = points[(k - 1) % n], points[(k + 1) % n]
            dx, dy = (b[0] - a[0]) * lisse, (b[1] - a[1]) * lisse
            i.append([r3(-dx), r3(-dy)])
            o.append([r3(dx), r3(dy)])
        else:
            i.append([0, 0])
            o.append([0, 0])
    return {"i": i, "o": o, "v": [[r3(x), r3(y)] for x, y in points], "c": ferme}


def chemin(points, ferme=True, lisse=0.0):
    return {"ty": "sh", "ks": statique(trace(points, ferme, lisse)), "d": 1}


def chemin_anime(poses, ferme=True, lisse=0.0):
    cles = [(t, [trace(p, ferme, lisse)]) for t, p in poses]
    return {"ty": "sh", "ks": anime(cles), "d": 1}


def cercle_en_chemin(cx, cy, r):
    k = 0.5523 * r
    return {"ty": "sh", "d": 1, "ks": statique({
        "v": [[cx, cy - r], [cx + r, cy], [cx, cy + r], [cx - r, cy]],
        "i": [[-k, 0], [0, -k], [k, 0], [0, k]],
        "o": [[k, 0], [0, k], [-k, 0], [0, -k]], "c": True})}


def remplir(hexa, opacite=100, a=1.0):
    o = opacite if isinstance(opacite, dict) else statique(opacite)
    return {"ty": "fl", "c": statique(couleur(hexa, a)), "o": o, "r": 1, "bm": 0}


def tracer(hexa, largeur, opacite=100, bout=2, jointure=2, tirets=None):
    s = {"ty": "st", "c": statique(couleur(hexa)), "o": statique(opacite), "w": statique(largeur),
         "lc": bout, "lj": jointure, "ml": 4, "bm": 0}
    if tirets:
        s["d"] = [{"n": "d", "nm": "tiret", "v": statique(tirets[0])},
                  {"n": "g", "nm": "espace", "v": statique(tirets[1])},
                  {"n": "o", "nm": "decalage", "v": statique(0)}]
    return s


def arrets(couleurs):
    v = []
    n = len(couleurs)
    for k, c in enumerate(couleurs):
        v += [r3(k / (n - 1))] + couleur(c)[:3]
    return {"p": n, "k": statique(v)}


def degrade(couleurs, debut, fin, radial=False, opacite=100, trait=None):
    d = {"ty": "gs" if trait else "gf", "t": 2 if radial else 1, "s": statique(list(debut)),
         "e": statique(list(fin)), "g": arrets(couleurs), "o": statique(opacite), "bm": 0}
    if radial:
        d["h"] = statique(0)
        d["a"] = statique(0)
    if trait:
        d.update({"w": statique(trait), "lc": 2, "lj": 2, "ml": 4})
    else:
        d["r"] = 1
    return d


def rogner(debut, fin, decalage=0):
    def p(v):
        return v if isinstance(v, dict) else statique(v)
    return {"ty": "tm", "s": p(debut), "e": p(fin), "o": p(decalage), "m": 1}


def tourne(tours):
    return anime([(0, [0]), (120, [360 * tours])])


def va_et_vient(a, b):
    a, b = (a if isinstance(a, list) else [a]), (b if isinstance(b, list) else [b])
    return anime([(0, a), (60, b), (120, a)])


def calque(nom, formes, indice, **tr):
    return {"ddd": 0, "ind": indice, "ty": 4, "nm": nom, "sr": 1, "ks": transformation(**tr),
            "ao": 0, "shapes": formes, "ip": 0, "op": 120, "st": 0, "bm": 0}


def document(nom, w, h, calques):
    for i, c in enumerate(calques):
        c["ind"] = i + 1
    return {"v": "5.12.0", "fr": 30, "ip": 0, "op": 120, "w": w, "h": h, "nm": nom, "ddd": 0,
            "assets": [], "layers": calques}


# Colours of each decoration and plate, from its row and its name.
PALETTES = {
    "couronne-de-braises": ("FF6B1A", "FFD166", "7A1E05"), "foyer": ("FF6B1A", "FFD166", "2A0A03"),
    "voile-d-aurore": ("6EE7B7", "A78BFA", "0B1026"), "ciel-polaire": ("6EE7B7", "A78BFA", "0B1026"),
    "anneau-de-maree": ("22D3EE", "A5F3FC", "0B1F2E"), "houle": ("22D3EE", "A5F3FC", "0B1F2E"),
    "couronne-de-givre": ("BAE6FD", "F0F9FF", "1E3A5F"), "vitre-gelee": ("BAE6FD", "F0F9FF", "1E3A5F"),
    "branche-de-cerisier": ("F9A8D4", "FFF1F7", "6B2A1A"), "printemps": ("F9A8D4", "FFF1F7", "2A0A1C"),
    "halo-d-orage": ("818CF8", "FEF08A", "0B0F1A"), "averse": ("818CF8", "C7D2FE", "0B0F1A"),
    "orbite-celeste": ("C4B5FD", "FDE68A", "05050F"), "voie-lactee": ("C4B5FD", "FDE68A", "05050F"),
    "lisiere-de-fougeres": ("4ADE80", "BEF264", "07140C"), "sous-bois": ("4ADE80", "FEF9C3", "07140C"),
    "couronne-solaire": ("F59E0B", "FEF3C7", "7C2D12"), "couchant": ("F97316", "FDE68A", "4C0519"),
    "anneau-neon": ("F472B6", "67E8F9", "0B0221"), "horizon-neon": ("F472B6", "67E8F9", "0B0221"),
    "lueur-des-abysses": ("22D3EE", "E879F9", "020814"), "grand-fond": ("0EA5E9", "E879F9", "020814"),
    "couronne-des-sables": ("FBBF24", "FEF3C7", "78350F"), "mer-de-sable": ("FBBF24", "FEF3C7", "78350F"),
    "couronne-d-amethyste": ("C084FC", "F5D0FE", "3B0764"), "grappe-de-cristaux": ("C084FC", "F5D0FE", "12061F"),
    "couronne-d-erable": ("EA580C", "FDE047", "431407"), "sentier-d-octobre": ("EA580C", "FDE047", "1F0C04"),
    "enso": ("1C1917", "B91C1C", "F5EFE3"), "calligraphie": ("1C1917", "B91C1C", "F5EFE3"),
    "ronde-de-papillons": ("93C5FD", "F0ABFC", "070B24"), "prairie-du-soir": ("93C5FD", "FDE68A", "070B24"),
    "mecanisme": ("D97706", "FDE68A", "140C05"), "rouages": ("D97706", "FDE68A", "140C05"),
    "anneau-irise": ("F9A8D4", "67E8F9", "FDE68A"), "iridescence": ("F9A8D4", "67E8F9", "5B21B6"),
    "bouquet-final": ("FDE047", "F472B6", "60A5FA"), "quatorze-juillet": ("3B82F6", "F8FAFC", "EF4444"),
    "nuit-des-lanternes": ("FB923C", "FEF3C7", "0E0816"), "envol-de-lanternes": ("FB923C", "FEF3C7", "0E0816"),
    "anneau-couchant": ("F472B6", "FDE68A", "1A0B2E"), "front-de-mer": ("F472B6", "38BDF8", "1A0B2E"),
}


def decoration(nom, n):
    """A ring around the photo (centre 120, 120), in one of seven designs."""
    a, b, fond = PALETTES[nom]
    g = lambda i: graine(nom, i)
    modele = n % 7
    calques = []
    # The ring itself: a gradient stroke turning slowly.
    anneau = groupe([ellipse(0, 0, 196, 196), degrade([a, b, a], (-98, 0), (98, 0), trait=7 + 3 * g(1))],
                    p=(120, 120), r=tourne(1 if n % 2 else -1))
    if modele == 0:  # sparks orbiting a dashed ring
        calques.append(calque("etincelles", [groupe([
            groupe([ellipse(0, -104, 9 + 4 * g(10 + k), 9 + 4 * g(10 + k)), remplir(b)], r=k * 360 / 5)
            for k in range(5)], p=(120, 120), r=tourne(1))], 0))
        calques.append(calque("tirets", [groupe([ellipse(0, 0, 214, 214), tracer(a, 2.5, 45)],
                                                p=(120, 120), r=tourne(-1))], 0))
        calques.append(calque("anneau", [anneau], 0))
    elif modele == 1:  # a comet going round
        calques.append(calque("comete", [groupe([cercle_en_chemin(0, 0, 104), rogner(0, 22, anime([(0, [0]), (120, [360])])),
                                                 tracer(b, 6)], p=(120, 120))], 0))
        calques.append(calque("halo", [groupe([ellipse(0, 0, 236, 236),
                                               degrade([a, fond], (0, 0), (118, 0), radial=True, opacite=55)],
                                              p=(120, 120), s=va_et_vient([96, 96], [104, 104]))], 0))
        calques.append(calque("anneau", [anneau], 0))
    elif modele == 2:  # twinkling stars on the ring
        etoiles = []
        for k in range(6):
            ang = math.radians(k * 60 + 30 * g(20 + k))
            x, y = 120 + 100 * math.cos(ang), 120 + 100 * math.sin(ang)
            t0 = int(20 * k)
            etoiles.append(groupe([etoile(0, 0, 4, 13 + 5 * g(30 + k), 4.5), remplir(b)],
                                  p=(r3(x), r3(y)),
                                  s=anime([(0, [60, 60]), (t0 % 120 or 1, [120, 120]), (120, [60, 60])]),
                                  r=anime([(0, [0]), (120, [90])])))
        calques.append(calque("etoiles", etoiles, 0))
        calques.append(calque("anneau", [anneau], 0))
    elif modele == 3:  # leaves or petals around the ring, breathing
        feuille = [(0, -14), (7, -2), (0, 14), (-7, -2)]
        feuilles = [groupe([chemin(feuille, lisse=0.25), remplir(a if k % 2 else b), tracer(fond, 1.2, 60)],
                           p=(120 + 102 * math.sin(math.radians(k * 30)), 120 - 102 * math.cos(math.radians(k * 30))),
                           r=k * 30 + 90) for k in range(12)]
        calques.append(calque("feuilles", [groupe(feuilles, p=(120, 120), a=(120, 120),
                                                  r=va_et_vient(-8, 8))], 0))
        calques.append(calque("anneau", [anneau], 0))
    elif modele == 4:  # a polygon crown turning, with a gradient glow
        calques.append(calque("couronne", [groupe([etoile(0, 0, 6 + n % 3 * 2, 112, 98, 0), tracer(b, 3, 90),
                                                   remplir(fond, 35)],
                                                  p=(120, 120), r=tourne(-0.5))], 0))
        calques.append(calque("cercle", [groupe([ellipse(0, 0, 184, 184), tracer(a, 2, 70)],
                                                  p=(120, 120), r=tourne(0.5))], 0))
    elif modele == 5:  # a wave running round the ring (animated path)
        def onde(phase):
            pts = []
            for k in range(16):
                ang = 2 * math.pi * k / 16
                rr = 100 + 7 * math.sin(4 * ang + phase)
                pts.append((120 + rr * math.cos(ang), 120 + rr * math.sin(ang)))
            return pts
        calques.append(calque("onde", [groupe([chemin_anime([(0, onde(0)), (60, onde(math.pi)), (120, onde(2 * math.pi))],
                                                            lisse=0.18),
                                               tracer(b, 4), remplir(a, 18)])], 0))
        calques.append(calque("anneau", [anneau], 0))
    else:  # squares and bubbles drifting, a pulsing rounded frame
        bulles = [groupe([ellipse(0, 0, 10 + 6 * g(40 + k), 10 + 6 * g(40 + k)), tracer(b, 2), remplir(a, 40)],
                         p=anime([(0, [r3(120 + 104 * math.cos(k * 1.05)), r3(120 + 104 * math.sin(k * 1.05))]),
                                  (120, [r3(120 + 104 * math.cos(k * 1.05 + 1)), r3(120 + 104 * math.sin(k * 1.05 + 1))])]))
                  for k in range(6)]
        calques.append(calque("bulles", bulles, 0))
        calques.append(calque("cadre", [groupe([rectangle(0, 0, 200, 200, 60), tracer(a, 5),
                                                rectangle(0, 0, 214, 214, 70), tracer(b, 1.5, 60)],
                                               p=(120, 120), o=va_et_vient(100, 60), r=45)], 0))
    return document(nom, 240, 240, calques)


def plaque(nom, n):
    """A background of 600 x 80: a gradient ground and one moving motif."""
    a, b, fond = PALETTES[nom]
    g = lambda i: graine(nom, i)
    modele = n % 6
    calques = []
    if modele == 0:  # waves
        def vague(phase, y, amp):
            pts = [(-20, 100)] + [(x, y + amp * math.sin(x / 60 + phase)) for x in range(-20, 641, 60)] + [(640, 100)]
            return pts
        for k in range(2):
            calques.append(calque(f"vague{k}", [groupe([chemin_anime(
                [(0, vague(k, 48 + 12 * k, 7)), (60, vague(k + math.pi, 48 + 12 * k, 7)), (120, vague(k + 2 * math.pi, 48 + 12 * k, 7))],
                lisse=0.0), remplir(a if k else b, 45 + 20 * k)])], 0))
    elif modele == 1:  # rising circles
        for k in range(7):
            x = 80 + 75 * k + 20 * g(k)
            r = 5 + 6 * g(10 + k)
            calques.append(calque(f"bulle{k}", [groupe([ellipse(0, 0, 2 * r, 2 * r), remplir(b, 70), tracer(a, 1.5)],
                                                       p=anime([(0, [r3(x), 95]), (120, [r3(x + 10), -15])]))], 0))
    elif modele == 2:  # twinkling stars
        for k in range(9):
            x, y = 40 + 64 * k + 20 * g(k), 12 + 56 * g(20 + k)
            calques.append(calque(f"etoile{k}", [groupe([etoile(0, 0, 5, 7, 3), remplir(b)], p=(r3(x), r3(y)),
                                                        s=va_et_vient([70, 70], [130, 130]),
                                                        o=va_et_vient(100, 40), r=tourne(0.25))], 0))
    elif modele == 3:  # drifting diagonal bands
        bandes = [groupe([rectangle(0, 0, 26, 160, 6), remplir(a if k % 2 else b, 35)],
                         p=anime([(0, [60 * k - 40, 40]), (120, [60 * k + 20, 40])]), r=25) for k in range(12)]
        calques.append(calque("bandes", bandes, 0))
    elif modele == 4:  # a trimmed line drawing itself
        pts = [(x, 40 + 18 * math.sin(x / 45 + 3 * g(1))) for x in range(0, 601, 40)]
        calques.append(calque("trait", [groupe([chemin(pts, ferme=False, lisse=0.2),
                                                rogner(0, anime([(0, [5]), (90, [100]), (120, [100])])),
                                                tracer(b, 4, 90, bout=2)])], 0))
        calques.append(calque("points", [groupe([ellipse(60 + 120 * k, 20 + 40 * (k % 2), 8, 8), remplir(a)])
                                         for k in range(5)], 0))
    else:  # turning polygons
        for k in range(4):
            calques.append(calque(f"poly{k}", [groupe([etoile(0, 0, 6 + k, 22 + 6 * k), tracer(b, 2.5, 85),
                                                       remplir(a, 25)],
                                                      p=(150 + 130 * k, 40), r=tourne(0.5 if k % 2 else -0.5))], 0))
    calques.append(calque("fond", [groupe([rectangle(300, 40, 600, 80),
                                           degrade([fond, a], (0, 40), (600, 40), opacite=85)])], 0))
    return document(nom, 600, 80, calques)


# Particle images: small SVG shapes, several per effect.
FORMES = {
    "disque": '<circle cx="50" cy="50" r="{r}" fill="url(#g)"/>',
    "etoile": '<path d="M50 5L61 39L95 50L61 61L50 95L39 61L5 50L39 39Z" fill="url(#g)"/>',
    "goutte": '<path d="M50 8C50 8 80 50 80 66A30 30 0 0 1 20 66C20 50 50 8 50 8Z" fill="url(#g)"/>',
    "petale": '<path d="M50 6C78 26 80 70 50 94C20 70 22 26 50 6Z" fill="url(#g)"/>',
    "carre": '<rect x="20" y="20" width="60" height="60" fill="url(#g)"/>',
    "losange": '<path d="M50 6L86 50L50 94L14 50Z" fill="url(#g)"/>',
    "billet": '<rect x="6" y="28" width="88" height="44" rx="6" fill="url(#g)"/><circle cx="50" cy="50" r="11" fill="#FFFFFF" fill-opacity="0.5"/>',
    "rouage": '<path d="M44 6H56L58 20L70 25L81 16L89 24L80 35L85 47L99 49V61L85 63L80 75L89 86L81 94L70 85L58 90L56 100H44L42 90L30 85L19 94L11 86L20 75L15 63L1 61V49L15 47L20 35L11 24L19 16L30 25L42 20Z" fill="url(#g)"/><circle cx="50" cy="55" r="14" fill="#000000" fill-opacity="0.35"/>',
    "lanterne": '<rect x="28" y="18" width="44" height="64" rx="18" fill="url(#g)"/><rect x="40" y="8" width="20" height="10" fill="#7C2D12"/>',
    "papillon": '<path d="M50 50C30 10 4 20 12 46C18 62 40 58 50 50C60 58 82 62 88 46C96 20 70 10 50 50Z" fill="url(#g)"/>',
    "flocon": '<path d="M50 4V96M10 27L90 73M10 73L90 27" stroke="url(#g)" stroke-width="9" stroke-linecap="round"/>',
    "triangle": '<path d="M50 8L92 86H8Z" fill="url(#g)"/>',
}

EFFETS = [
    ("aurore", ["disque", "losange", "disque", "etoile"], "haut"),
    ("billets", ["billet", "billet", "disque", "etoile", "billet"], "haut"),
    ("braise", ["disque", "etoile", "disque", "goutte", "disque"], "bas"),
    ("cosmos", ["etoile", "disque", "etoile", "losange"], "haut"),
    ("embruns", ["goutte", "disque", "disque", "goutte", "disque"], "bas"),
    ("encre", ["disque", "goutte", "disque", "losange"], "partout"),
    ("feuilles", ["petale", "petale", "losange", "petale", "goutte"], "haut"),
    ("feux", ["etoile", "disque", "etoile", "disque"], "centre"),
    ("holographique", ["carre", "losange", "triangle", "disque", "carre"], "haut"),
    ("lanternes", ["lanterne", "lanterne", "disque", "disque"], "bas"),
    ("lucioles", ["disque", "disque", "etoile", "disque", "disque"], "partout"),
    ("neige", ["flocon", "disque", "flocon", "disque"], "haut"),
    ("orage", ["goutte", "losange", "goutte", "disque", "triangle"], "haut"),
    ("papillons", ["papillon", "papillon", "disque", "papillon"], "gauche"),
    ("petales", ["petale", "petale", "disque", "petale", "petale"], "droite"),
    ("pixels", ["carre", "carre", "carre", "carre"], "bas"),
    ("plancton", ["disque", "disque", "etoile", "goutte"], "partout"),
    ("poussiere-d-or", ["disque", "etoile", "losange", "disque", "etoile"], "centre"),
    ("prismes", ["triangle", "losange", "triangle", "carre"], "centre"),
    ("rouages", ["rouage", "rouage", "disque", "rouage"], "droite"),
    ("sable", ["disque", "disque", "losange", "disque"], "gauche"),
]


def image_svg(nom, forme, c1, c2, k):
    rayon = 30 + 12 * graine(nom, k)
    corps = FORMES[forme].replace("{r}", f"{rayon:.1f}")
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">'
            f'<defs><radialGradient id="g" cx="50" cy="50" r="50" gradientUnits="userSpaceOnUse">'
            f'<stop offset="0" stop-color="#{c2}"/><stop offset="1" stop-color="#{c1}"/></radialGradient></defs>'
            f'{corps}</svg>\n')


def effet(nom, formes, zone, c1, c2):
    emetteurs = []
    for k, forme in enumerate(formes):
        g = lambda i: round(graine(nom, 100 * k + i), 2)
        e = {"image": f"{nom}-{k + 1}", "zone": zone, "salve": 2 + k % 3, "debit": round(0.8 + 1.6 * g(1), 2),
             "vie": [round(2 + g(2), 2), round(3 + g(3), 2)], "vitesse": [round(8 + 10 * g(4), 1), round(20 + 20 * g(5), 1)],
             "direction": {"bas": -90, "haut": 90, "gauche": 0, "droite": 180}.get(zone, -90),
             "dispersion": round(10 + 30 * g(6)), "taille": [round(0.3 + 0.3 * g(7), 2), round(0.6 + 0.5 * g(8), 2)],
             "opacite": [0, 1, 1, 0], "toupie": [-90, 90]}
        if k % 2:
            e["oscillation"] = round(3 + 6 * g(9), 1)
            e["frequence"] = round(0.3 + 0.6 * g(10), 2)
        if zone == "haut":
            e["gravite"] = 4
        if nom in ("braise", "lucioles", "feux", "poussiere-d-or", "aurore"):
            e["melange"] = "addition"
        if nom == "pixels":
            e["marches"] = 4
        if forme == "papillon":
            e["battement"] = 3
            e["orienter"] = True
        if forme in ("goutte",) and zone == "haut":
            e["orienter"] = True
        if k == 2:
            e["croissance"] = [1.1, 0.45]
        if k == 3:
            e["pulsation"] = 1.5
        if nom in ("feux", "orage") and k == 0:
            e["rafales"] = {"debut": 0.6, "toutes": 1.6, "nombre": 8}
            e["arret"] = 5.2
        emetteurs.append(e)
    return {"duree": 6.0, "cadence": 30, "max": 40 + len(nom) % 5 * 5, "emetteurs": emetteurs}


def ecrire(chemin_relatif, texte):
    chemin_complet = os.path.join(ICI, chemin_relatif)
    os.makedirs(os.path.dirname(chemin_complet), exist_ok=True)
    with open(chemin_complet, "w", encoding="utf-8", newline="\n") as f:
        f.write(texte)
    return texte.encode()


def json_compact(v):
    return json.dumps(v, ensure_ascii=False, separators=(",", ":")) + "\n"


def main():
    octets = {}
    for n, nom in enumerate(DECORATIONS):
        octets[f"decorations/{nom}.json"] = ecrire(f"decorations/{nom}.json", json_compact(decoration(nom, n)))
    for n, nom in enumerate(PLAQUES):
        octets[f"plaques/{nom}.json"] = ecrire(f"plaques/{nom}.json", json_compact(plaque(nom, n)))
    couleurs_d_effet = {t[5]: (t[6], t[7]) for t in THEMES}
    images = 0
    for nom, formes, zone in EFFETS:
        c1, c2 = couleurs_d_effet[nom]
        for k, forme in enumerate(formes):
            ecrire(f"effets/images/{nom}-{k + 1}.svg", image_svg(nom, forme, c1, c2, k))
            images += 1
        octets[f"effets/{nom}.effet.json"] = ecrire(f"effets/{nom}.effet.json", json_compact(effet(nom, formes, zone, c1, c2)))
    assert images == 93, images
    for t in THEMES:
        ident, c0, c1, deco, plaq, eff, p0, p1, peff, police = t
        theme = {"couleurs": [c0, c1], "decoration": f"{deco}@1", "effet": f"{eff}@1", "plaque": f"{plaq}@1",
                 "pseudo": {"couleurs": [p0, p1], "effet": peff, "police": police}, "v": 1}
        ecrire(f"themes/{ident}.json", json.dumps(theme, ensure_ascii=False, indent=2) + "\n")
    articles = []
    descriptions = {"decoration": "Une couronne animée autour de la photo.",
                    "plaque": "Un fond animé derrière le pseudo.",
                    "effet": "Des particules qui flottent sur la carte du profil."}
    for paquet, deco, t_deco, repos, plaq, t_plaq, eff, t_eff in SERIES:
        for genre, ident, titre, fichier in (("decoration", deco, t_deco, f"decorations/{deco}.json"),
                                             ("plaque", plaq, t_plaq, f"plaques/{plaq}.json"),
                                             ("effet", eff, t_eff, f"effets/{eff}.effet.json")):
            a = {"id": ident, "version": 1, "genre": genre, "paquet": paquet, "fichier": fichier,
                 "sha256": hashlib.sha256(octets[fichier]).hexdigest(), "titre": titre,
                 "description": descriptions[genre], "acces": "libre", "en_vente": True}
            if genre == "decoration":
                a["repos"] = repos
            articles.append(a)
    catalogue = {"version": 1, "date": 1793318400000,
                 "paquets": [{"nom": "premiere-serie", "taille": None, "sha256": None},
                             {"nom": "deuxieme-serie", "taille": None, "sha256": None}],
                 "articles": articles,
                 "polices": ["plex", "plex-mono", "serif", "ronde", "manuscrite", "pixel", "etroite", "grasse"]}
    ecrire("catalogue.json", json.dumps(catalogue, ensure_ascii=False, indent=2) + "\n")


if __name__ == "__main__":
    main()
