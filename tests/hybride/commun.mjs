// The hybrid constructions rebuilt from independent primitives (@noble/*
// for the curves, hashes and post-quantum schemes, node's own crypto for
// AES-256-GCM), shared by the vector generator and the differential peer.
// Packages are taken from ORVATH_PAIRS/node_modules.
import { createCipheriv } from 'node:crypto';

const racine = process.env.ORVATH_PAIRS + '/node_modules/@noble/';
const { p256 } = await import(racine + 'curves/nist.js');
const { x25519 } = await import(racine + 'curves/ed25519.js');
const { sha256, sha512 } = await import(racine + 'hashes/sha2.js');
const { hkdf } = await import(racine + 'hashes/hkdf.js');
const { hmac } = await import(racine + 'hashes/hmac.js');
const { ml_kem1024 } = await import(racine + 'post-quantum/ml-kem.js');
const { ml_dsa87 } = await import(racine + 'post-quantum/ml-dsa.js');

export { p256, x25519, sha256, sha512, hkdf, hmac, ml_kem1024, ml_dsa87 };

export const hexa = (o) => Buffer.from(o).toString('hex');
export const octets = (h) => Uint8Array.from(Buffer.from(h, 'hex'));
export const utf8 = (t) => new TextEncoder().encode(t);
export const vide = new Uint8Array(0);

export function joindre(...parties) {
  const sortie = new Uint8Array(parties.reduce((n, p) => n + p.length, 0));
  let i = 0;
  for (const p of parties) {
    sortie.set(p, i);
    i += p.length;
  }
  return sortie;
}

export function gros_boutiste(n, largeur) {
  const sortie = new Uint8Array(largeur);
  let v = BigInt(n);
  for (let i = largeur - 1; i >= 0; i--) {
    sortie[i] = Number(v & 0xffn);
    v >>= 8n;
  }
  return sortie;
}

// Canonical encoding: each field a 4-byte big-endian length then its
// content. A field is bytes, a text, a bigint (8 bytes) or { liste: [[...]] }.
function contenu(champ) {
  if (champ instanceof Uint8Array) return champ;
  if (typeof champ === 'string') return utf8(champ);
  if (typeof champ === 'bigint') return gros_boutiste(champ, 8);
  return joindre(gros_boutiste(champ.liste.length, 4), ...champ.liste.map(canon));
}
export function canon(champs) {
  return joindre(...champs.flatMap((c) => {
    const o = contenu(c);
    return [gros_boutiste(o.length, 4), o];
  }));
}

export const hkdf32 = (ikm, sel, info, n) => hkdf(sha256, ikm, sel, info, n);

export function aes_gcm(cle, nonce, clair, da) {
  const c = createCipheriv('aes-256-gcm', cle, nonce);
  c.setAAD(da);
  const chiffre = joindre(c.update(clair), c.final());
  return joindre(nonce, chiffre, c.getAuthTag());
}

// --- Hybrid signatures ---------------------------------------------------

const ordre = p256.Point.Fn.ORDER;

export function paire_de_signature(graine, libelle_p256, libelle_mldsa) {
  let compteur = -1;
  let scalaire;
  for (let c = 0; c < 256; c++) {
    const k = hkdf32(graine, vide, joindre(utf8(libelle_p256), Uint8Array.of(c)), 32);
    const n = BigInt('0x' + hexa(k));
    if (n >= 1n && n < ordre) {
      compteur = c;
      scalaire = k;
      break;
    }
  }
  const xi = hkdf32(graine, vide, utf8(libelle_mldsa), 32);
  const mldsa = ml_dsa87.keygen(xi);
  const blob = joindre(p256.getPublicKey(scalaire, false), mldsa.publicKey);
  return { compteur, scalaire, cle_mldsa: mldsa.secretKey, blob };
}

export const signer_p256 = (scalaire, message) =>
  p256.sign(message, scalaire, { prehash: true, lowS: false, extraEntropy: false });

export const signer_hybride = (paire, message) =>
  joindre(signer_p256(paire.scalaire, message),
          ml_dsa87.sign(message, paire.cle_mldsa, { extraEntropy: false }));

export function verifier_hybride(blob, message, signature) {
  if (blob.length !== 2657 || signature.length !== 4691 || blob[0] !== 4) return false;
  try {
    return p256.verify(signature.subarray(0, 64), message, blob.subarray(0, 65),
                       { prehash: true, lowS: false }) &&
           ml_dsa87.verify(signature.subarray(64), message, blob.subarray(65));
  } catch {
    return false;
  }
}

// --- Hybrid key agreement ------------------------------------------------

export function cle_accord(graine) {
  const x = x25519.getPublicKey(graine.subarray(0, 32));
  const { publicKey } = ml_kem1024.keygen(graine.subarray(32, 96));
  return joindre(x, publicKey);
}

export function combiner_kem(k, dh, e, chiffre, publique, libelle) {
  const sel = joindre(e, sha256(chiffre), sha256(publique));
  return hkdf32(joindre(k, dh), sel, utf8(libelle), 64);
}

export function sceller_kem(publique, ephemere, alea, libelle) {
  const e = x25519.getPublicKey(ephemere);
  const dh = x25519.getSharedSecret(ephemere, publique.subarray(0, 32));
  const { cipherText, sharedSecret } = ml_kem1024.encapsulate(publique.subarray(32), alea);
  return { e, chiffre: cipherText, secret: combiner_kem(sharedSecret, dh, e, cipherText, publique, libelle) };
}

export function nouvelle_boite(contenu_boite, publique, da, ephemere, alea, nonce) {
  const { e, chiffre, secret } = sceller_kem(publique, ephemere, alea, 'zerval-boite-v1');
  return joindre(e, chiffre, aes_gcm(secret.subarray(0, 32), nonce, contenu_boite, da));
}
