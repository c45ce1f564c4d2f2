// Proof of work of the device registration: the smallest counter c from 0
// such that SHA-256("zerval1-preuve" || challenge || c as 8 bytes
// big-endian) has at least `difficulte` leading zero bits.
import crypto from 'node:crypto';
import { entier_gros_boutiste } from './canonique.mjs';

const ETIQUETTE = Buffer.from('zerval1-preuve', 'ascii');

export function zeros_de_tete(condensat) {
  let n = 0;
  for (const octet of condensat) {
    if (octet === 0) {
      n += 8;
      continue;
    }
    return n + Math.clz32(octet) - 24;
  }
  return n;
}

export function condensat_de_preuve(defi, compteur) {
  return crypto.createHash('sha256').update(ETIQUETTE).update(defi).update(entier_gros_boutiste(compteur, 8)).digest();
}

export function chercher_preuve(defi, difficulte) {
  for (let c = 0n; ; c++) {
    if (zeros_de_tete(condensat_de_preuve(defi, c)) >= difficulte) return entier_gros_boutiste(c, 8);
  }
}

// The proof must meet the difficulty and be the smallest counter that
// does: every counter below it is tried again. That costs the relay what
// the search cost the device, bounded by the difficulty the relay chose.
export function preuve_valide(defi, difficulte, preuve) {
  if (preuve.length !== 8) return false;
  const compteur = preuve.readBigUInt64BE(0);
  if (zeros_de_tete(condensat_de_preuve(defi, compteur)) < difficulte) return false;
  for (let c = 0n; c < compteur; c++) {
    if (zeros_de_tete(condensat_de_preuve(defi, c)) >= difficulte) return false;
  }
  return true;
}
