// The relay's side of the transport: its hybrid key pair (X25519 and
// ML-KEM-1024), the opening of a client's key agreement into the two
// transport keys, AES-256-GCM seals, and the records bound into the seals
// and the signatures.
import crypto from 'node:crypto';
import { ml_kem1024 } from './paquets.mjs';
import { encoder_canonique } from './canonique.mjs';

export const TAILLE_CLE_PUBLIQUE = 1600;
export const TAILLE_SECRET = 96;
export const TAILLE_EPHEMERE = 32;
export const TAILLE_KEM = 1568;

const PREFIXE_PKCS8_X25519 = Buffer.from('302e020100300506032b656e04220420', 'hex');
const PREFIXE_SPKI_X25519 = Buffer.from('302a300506032b656e032100', 'hex');

export const empreinte = (...parties) => {
  const h = crypto.createHash('sha256');
  for (const p of parties) h.update(p);
  return h.digest();
};

function cle_privee_x25519(brute) {
  return crypto.createPrivateKey({ key: Buffer.concat([PREFIXE_PKCS8_X25519, brute]), format: 'der', type: 'pkcs8' });
}

function cle_publique_x25519(brute) {
  return crypto.createPublicKey({ key: Buffer.concat([PREFIXE_SPKI_X25519, brute]), format: 'der', type: 'spki' });
}

// The relay's key pair from its 96-byte secret: the X25519 private key,
// then the ML-KEM seeds d and z. The public key is the X25519 public key
// followed by the ML-KEM-1024 encapsulation key.
export function paire_du_relais(secret) {
  if (secret.length !== TAILLE_SECRET) throw new Error(`le secret du relais doit faire ${TAILLE_SECRET} octets`);
  const privee_x = cle_privee_x25519(secret.subarray(0, 32));
  const publique_x = crypto.createPublicKey(privee_x).export({ format: 'der', type: 'spki' }).subarray(PREFIXE_SPKI_X25519.length);
  const { publicKey, secretKey } = ml_kem1024.keygen(Uint8Array.from(secret.subarray(32, 96)));
  const publique = Buffer.concat([publique_x, Buffer.from(publicKey)]);
  return { privee_x, cle_kem: secretKey, publique, empreinte_publique: empreinte(publique) };
}

// Opens the client's agreement (E, C) into k_req and k_resp, or null when
// E is no usable X25519 key (an all-zero shared secret included).
export function ouvrir_accord(paire, ephemere, kem) {
  if (ephemere.length !== TAILLE_EPHEMERE || kem.length !== TAILLE_KEM) return null;
  let ss_x;
  try {
    ss_x = crypto.diffieHellman({ privateKey: paire.privee_x, publicKey: cle_publique_x25519(ephemere) });
  } catch {
    return null; // OpenSSL refuses an all-zero result
  }
  if (ss_x.every((o) => o === 0)) return null;
  // ML-KEM decapsulation never fails: a forged ciphertext yields an
  // unrelated key (implicit rejection), so the seal then does not open.
  const ss_k = Buffer.from(ml_kem1024.decapsulate(Uint8Array.from(kem), paire.cle_kem));
  const sel = Buffer.concat([ephemere, empreinte(kem), paire.empreinte_publique]);
  const cles = Buffer.from(crypto.hkdfSync('sha256', Buffer.concat([ss_k, ss_x]), sel, 'zerval1-transport', 64));
  return { k_req: cles.subarray(0, 32), k_resp: cles.subarray(32, 64) };
}

// Pieces in which `sceller` and `ouvrir` work into the caller's buffer.
// Each piece comes out of node's cipher as a latin1 text, copied into the
// buffer: texts live in the JS heap, where the dead ones go at the next
// minor collection, whereas a Buffer per piece would pile up outside it
// until a full one and keep the allocator taking fresh pages (and their
// page faults) for every request.
const PIECE_DE_CHIFFREMENT = 1 << 16;

// nonce (12) || AES-256-GCM ciphertext || tag (16). With `sortie` (a buffer
// at least 28 bytes longer than the plaintext) the seal is written there
// and the answer is a view of it.
export function sceller(cle, donnees_associees, clair, nonce = crypto.randomBytes(12), sortie = null) {
  const chiffreur = crypto.createCipheriv('aes-256-gcm', cle, nonce);
  chiffreur.setAAD(donnees_associees);
  if (sortie === null || sortie.length < clair.length + 28) {
    return Buffer.concat([nonce, chiffreur.update(clair), chiffreur.final(), chiffreur.getAuthTag()]);
  }
  let position = nonce.copy(sortie, 0);
  for (let debut = 0; debut < clair.length; debut += PIECE_DE_CHIFFREMENT) {
    position += sortie.write(chiffreur.update(clair.subarray(debut, debut + PIECE_DE_CHIFFREMENT), undefined, 'latin1'), position, 'latin1');
  }
  position += chiffreur.final().copy(sortie, position);
  position += chiffreur.getAuthTag().copy(sortie, position);
  return sortie.subarray(0, position);
}

// The plaintext, or null when the value is shorter than 28 bytes or does
// not open under this key and associated data. With `sortie` (a buffer at
// least as long as the plaintext, reused across requests) the plaintext is
// written there and the answer is a view of it: a megabyte body then costs
// no fresh megabyte of memory.
export function ouvrir(cle, donnees_associees, scelle, sortie = null) {
  if (scelle.length < 28) return null;
  const chiffre = scelle.subarray(12, scelle.length - 16);
  try {
    const dechiffreur = crypto.createDecipheriv('aes-256-gcm', cle, scelle.subarray(0, 12));
    dechiffreur.setAAD(donnees_associees);
    dechiffreur.setAuthTag(scelle.subarray(scelle.length - 16));
    if (sortie === null || sortie.length < chiffre.length) {
      return Buffer.concat([dechiffreur.update(chiffre), dechiffreur.final()]);
    }
    let position = 0;
    for (let debut = 0; debut < chiffre.length; debut += PIECE_DE_CHIFFREMENT) {
      position += sortie.write(dechiffreur.update(chiffre.subarray(debut, debut + PIECE_DE_CHIFFREMENT), undefined, 'latin1'), position, 'latin1');
    }
    position += dechiffreur.final().copy(sortie, position);
    return sortie.subarray(0, position);
  } catch {
    return null;
  }
}

export const message_requete = (methode, chemin, heure) =>
  encoder_canonique(['zerval1-requete', methode, chemin, BigInt(heure)]);

export const message_reponse = (methode, chemin, heure, statut) =>
  encoder_canonique(['zerval1-reponse', methode, chemin, BigInt(heure), BigInt(statut)]);

// The message that both signatures of a request cover. The last field is
// the digest of the body for a POST request, of the mailbox identifier for
// the direct connection's handshake.
export const message_requete_complet = (methode, chemin, heure, nonce, ephemere, kem, lie) =>
  encoder_canonique(['zerval1-requete', methode, chemin, BigInt(heure), nonce, empreinte(ephemere, kem), empreinte(lie)]);

export const donnees_associees_direct = (heure) => encoder_canonique(['zerval1-direct', BigInt(heure)]);

export const donnees_associees_trame = (n) => encoder_canonique(['zerval1-direct-relais', BigInt(n)]);
