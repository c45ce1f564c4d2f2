#!/usr/bin/env bash
# Instruction counts of one steady-chain seal and one open (100-byte
# account message), stable on a noisy machine where timings are not.
#
#   tests/cliquet/instructions.sh build/bancs/bench/cliquet_bench
#
# Runs the steady-chain benchmark under callgrind, collecting only inside
# `sceller_envoi` or only inside `pas_de_cliquet`, counts the calls from the
# profile and prints the instructions per steady call. The seal
# includes the envelope's hybrid outer layer (X25519 and ML-KEM-1024
# encapsulation) and the open its decapsulation: the ratchet itself is a
# small part of both. Needs valgrind and python3.
set -euo pipefail
banc=${1:?chemin du programme cliquet_bench}
dossier=$(mktemp -d)
trap 'rm -rf "$dossier"' EXIT
# Each call runs its hybrid outer layer exactly once (one agreement pair):
# the calls of that step count the calls of the function.
declare -A repere=([sceller_envoi]=sceller_kem_hybride [pas_de_cliquet]=ouvrir_pour_accord)
# The benchmark first opens a session and exchanges three envelopes, which
# cost far more than a steady step: the program runs twice, for a short and
# a longer time, and the difference of the two counts divided by the
# difference of the calls leaves only the steady steps.
compter() {  # fonction, durée -> "instructions appels"
  local fonction=$1 duree=$2 sortie="$dossier/$1-$2.out"
  valgrind --tool=callgrind --callgrind-out-file="$sortie" \
    --toggle-collect="orvath::protocole::${fonction}(*" \
    "$banc" --benchmark_filter='cliquet/chaine_stable/orvath' \
    --benchmark_min_time="$duree" >/dev/null 2>"$dossier/$fonction.err"
  python3 - "$sortie" "${repere[$fonction]}" <<'PY'
import re, sys
chemin, repere = sys.argv[1], sys.argv[2]
noms, appels, total, cible = {}, 0, 0, None
for ligne in open(chemin, encoding='utf-8', errors='replace'):
    if ligne.startswith('summary:'):
        total = int(ligne.split()[1])
    d = re.match(r'c?fn=\((\d+)\) (.*)', ligne)
    if d:
        noms[d.group(1)] = d.group(2)
    m = re.match(r'cfn=\((\d+)\)', ligne)
    if m:
        cible = noms.get(m.group(1), '')
        continue
    if ligne.startswith('calls=') and cible and re.match(r'orvath::protocole::' + repere + r'\(', cible):
        appels += int(ligne.split('=')[1].split()[0])
print(total, appels)
PY
}
for fonction in sceller_envoi pas_de_cliquet; do
  read -r i1 n1 < <(compter "$fonction" 0.05)
  read -r i2 n2 < <(compter "$fonction" 0.5)
  if (( n2 <= n1 )); then
    echo "$fonction : pas assez d'appels pour mesurer ($n1, $n2)" >&2
    exit 1
  fi
  echo "$fonction : $(( (i2 - i1) / (n2 - n1) )) instructions par appel ($((i2 - i1)) / $((n2 - n1)))"
done
