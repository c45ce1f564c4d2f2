#!/usr/bin/env python3
"""Prints the benchmark results as one table.

Each input file is Google Benchmark's JSON output (the node peers write the
same shape). A benchmark is named "group/operation/implementation"; rows of
the same "group/operation" are printed together, and every row other than
"orvath" shows how many times faster our row is than it. A benchmark that
carries a "charge" counter (the machine's one-minute load when it ran) has
it printed at the end of its row.
"""
import json
import sys
from collections import OrderedDict


def debit(b):
    if "bytes_per_second" in b:
        return b["bytes_per_second"] / 1e6, "Mo/s"
    if "items_per_second" in b:
        return b["items_per_second"], "op/s"
    return None, ""


def temps_ns(b):
    facteur = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
    return b["real_time"] * facteur


def main(fichiers):
    groupes = OrderedDict()
    for f in fichiers:
        with open(f) as flux:
            texte = flux.read()
        # A program whose benchmarks the filter given to scripts/bancs
        # left out writes nothing.
        if not texte.strip():
            continue
        donnees = json.loads(texte)
        for b in donnees.get("benchmarks", []):
            if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
                continue
            nom = b.get("run_name", b["name"])
            morceaux = [m for m in nom.split("/")
                        if m not in ("manual_time", "real_time") and not m.startswith(("repeats:", "iterations:", "min_time:"))]
            impl = morceaux[-1] if len(morceaux) >= 3 else "orvath"
            groupe = "/".join(morceaux[:-1]) if len(morceaux) >= 3 else nom
            groupes.setdefault(groupe, OrderedDict())[impl] = b

    largeur = max([len(g) for g in groupes] + [10])
    print(f"{'banc':<{largeur}}  {'implémentation':<14} {'temps/op':>14} {'débit':>16}  rapport")
    for groupe, impls in groupes.items():
        nous = impls.get("orvath")
        for impl, b in impls.items():
            t = temps_ns(b)
            d, unite = debit(b)
            texte_debit = f"{d:,.1f} {unite}" if d is not None else ""
            rapport = ""
            if nous is not None and impl != "orvath":
                rapport = f"orvath {t / temps_ns(nous):.2f}× plus rapide"
            charge = f"  (charge {b['charge']:.1f})" if "charge" in b else ""
            print(f"{groupe:<{largeur}}  {impl:<14} {t:>11,.0f} ns {texte_debit:>16}  {rapport}{charge}")


if __name__ == "__main__":
    main(sys.argv[1:])
