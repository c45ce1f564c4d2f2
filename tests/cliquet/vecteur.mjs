// One deterministic run of the ratchet protocol, computed from independent
// primitives (@noble/* and node's AES-GCM, through tests/hybride/commun.mjs):
// device A opens a session with device B from B's published keys, seals
// three messages, B answers with a ratchet turn and A answers back with a
// turn of its own. Every random value comes from a fixed stream per device,
// in the order the protocol draws them.
//
// Prints the inputs and the five envelopes as JSON on stdout; the C++ test
// compares its own run with the committed output byte for byte.
//   node tests/cliquet/vecteur.mjs > protocole/tests/vecteur_cliquet.json
import {
  x25519, sha256, hmac, ml_kem1024, hexa, utf8, vide, joindre, canon, hkdf32, aes_gcm,
  paire_de_signature, signer_hybride, cle_accord, sceller_kem,
} from '../hybride/commun.mjs';

const derive = (nom, n) => {
  const sortie = [];
  for (let i = 0; sortie.length < n; i++) sortie.push(...sha256(utf8(`${nom}/${i}`)));
  return Uint8Array.from(sortie.slice(0, n));
};

function flux(nom) {
  let position = 0;
  const octets = derive(nom, 4096);
  const tirer = (n) => {
    const o = octets.subarray(position, position + n);
    position += n;
    return o;
  };
  return { tirer, utilises: () => octets.subarray(0, position) };
}

function appareil(nom) {
  const graine_signature = derive(`${nom}/signature`, 64);
  const paire = paire_de_signature(graine_signature, 'zerval1-identite-p256', 'zerval1-identite-mldsa');
  const graine_accord = derive(`${nom}/accord`, 96);
  return {
    graine_signature, paire, identite: sha256(paire.blob),
    appareil: derive(`${nom}/appareil`, 16), boite: derive(`${nom}/boite`, 32),
    graine_accord, accord: cle_accord(graine_accord),
  };
}

const A = appareil('vecteur-a');
const B = appareil('vecteur-b');
B.graine_signee = derive('vecteur-b/signee', 96);
B.signee = cle_accord(B.graine_signee);
B.id_signee = 7n;
B.graine_unique = derive('vecteur-b/unique', 96);
B.unique = cle_accord(B.graine_unique);
B.id_unique = 100n;
const enonce = canon(['zerval1-pre-cle', B.appareil, B.id_signee, B.signee]);
B.signature_signee = signer_hybride(B.paire, enonce);

const fluxA = flux('vecteur-tirages-a');
const fluxB = flux('vecteur-tirages-b');
const ms = 1700000000000n;

const dh = (secret, publique) => x25519.getSharedSecret(secret, publique);
const ek_de = (graine64) => ml_kem1024.keygen(graine64).publicKey;
const racine = (cle, materiel) => {
  const s = hkdf32(materiel, cle, utf8('zerval1-cliquet'), 64);
  return [s.subarray(0, 32), s.subarray(32)];
};
const chaine = (c) => [hmac(sha256, c, Uint8Array.of(1)), hmac(sha256, c, Uint8Array.of(2))];

// --- Opening (A toward B, with the one-time pre-key) ----------------------
const e = fluxA.tirer(32), m1 = fluxA.tirer(32), m2 = fluxA.tirer(32), m3 = fluxA.tirer(32);
const r = fluxA.tirer(128);
const E = x25519.getPublicKey(e);
const enc1 = ml_kem1024.encapsulate(B.signee.subarray(32), m1);
const enc2 = ml_kem1024.encapsulate(B.accord.subarray(32), m2);
const enc3 = ml_kem1024.encapsulate(B.unique.subarray(32), m3);
const materiel = joindre(
  dh(A.graine_accord.subarray(0, 32), B.signee.subarray(0, 32)),
  dh(e, B.accord.subarray(0, 32)), dh(e, B.signee.subarray(0, 32)), dh(e, B.unique.subarray(0, 32)),
  enc1.sharedSecret, enc2.sharedSecret, enc3.sharedSecret);
const transcription = canon([
  'zerval1-ouverture', A.identite, A.appareil, A.accord, B.identite, B.appareil, B.accord,
  B.signee, B.unique, B.id_signee, B.id_unique, E, enc1.cipherText, enc2.cipherText, enc3.cipherText]);
const signature = signer_hybride(A.paire, transcription);
const prologue = canon([E, enc1.cipherText, enc2.cipherText, enc3.cipherText,
  B.id_signee, B.id_unique, signature.subarray(0, 64), signature.subarray(64)]);
const id = sha256(canon(['zerval1-session-id-v2', joindre(A.identite, A.appareil),
  joindre(B.identite, B.appareil), E])).subarray(0, 16);
const okm = hkdf32(materiel, sha256(transcription), utf8('zerval1-session-v2'), 64);

const etatA = {
  rootKey: okm.subarray(0, 32), sendChain: okm.subarray(32), ownRatchet: r.subarray(64, 96),
  ownKEM: r.subarray(0, 64), ownKEMCiphertext: vide, sendNumber: 0n, previousNumber: 0n,
  pendingInit: prologue, needTurn: false,
};
const etatB = {
  rootKey: okm.subarray(0, 32), theirRatchet: x25519.getPublicKey(etatA.ownRatchet),
  theirKEM: ek_de(etatA.ownKEM), needTurn: true, sendNumber: 0n, previousNumber: 0n,
  ownKEMCiphertext: vide, pendingInit: null,
};

function sceller(etat, de, vers, clair, tirer) {
  const lien = canon(['zerval1-lie', de.identite, de.appareil, vers.identite, vers.appareil]);
  if (etat.needTurn) {
    const t = tirer(128);
    const enc = ml_kem1024.encapsulate(etat.theirKEM, t.subarray(96));
    const [nr, nc] = racine(etat.rootKey, joindre(dh(t.subarray(64, 96), etat.theirRatchet), enc.sharedSecret));
    Object.assign(etat, {
      rootKey: nr, sendChain: nc, ownRatchet: t.subarray(64, 96), ownKEM: t.subarray(0, 64),
      ownKEMCiphertext: enc.cipherText, previousNumber: etat.sendNumber, sendNumber: 0n, needTurn: false,
    });
  }
  const [cle_message, suivante] = chaine(etat.sendChain);
  etat.sendChain = suivante;
  const entete = canon(['zerval1-entete', id, x25519.getPublicKey(etat.ownRatchet), ek_de(etat.ownKEM),
    etat.ownKEMCiphertext, etat.sendNumber, etat.previousNumber, etat.pendingInit ?? vide]);
  etat.sendNumber += 1n;
  const km = hkdf32(cle_message, vide, utf8('zerval1-message'), 44);
  const chiffre = aes_gcm(km.subarray(0, 32), km.subarray(32), clair, joindre(entete, lien)).subarray(12);
  const ephemere = tirer(32), alea = tirer(32), nonce = tirer(12);
  const interieur = canon(['zerval1-scelle', de.identite, de.appareil, entete, chiffre]);
  const k = sceller_kem(vers.accord, ephemere, alea, 'zerval1-scelle');
  const scelle = aes_gcm(k.secret.subarray(0, 32), nonce, interieur, vers.boite);
  return canon(['zerval1-enveloppe', k.e, k.chiffre, scelle]);
}

// The receiving side's turn on a header's ratchet key, KEM key and ciphertext.
function tour_recu(etat, cliquet, kem, chiffre_kem) {
  const sk = ml_kem1024.keygen(etat.ownKEM).secretKey;
  const k = ml_kem1024.decapsulate(chiffre_kem, sk);
  const [nr] = racine(etat.rootKey, joindre(dh(etat.ownRatchet, cliquet), k));
  Object.assign(etat, { rootKey: nr, theirRatchet: cliquet, theirKEM: kem, needTurn: true });
}

const message = (n, vers) => canon(['texte', derive(`vecteur-id/${n}`, 16), vers.identite, ms + BigInt(n),
  utf8(`message ${n} : bonjour`), vide, vide]);

const clairs = [message(0, B), message(1, B), message(2, B), message(3, A), message(4, B)];
const enveloppes = [];
for (let i = 0; i < 3; i++) enveloppes.push(sceller(etatA, A, B, clairs[i], fluxA.tirer));
enveloppes.push(sceller(etatB, B, A, clairs[3], fluxB.tirer));
// A reads B's answer: the prologue is answered, and B's turn is A's to follow.
etatA.pendingInit = null;
tour_recu(etatA, x25519.getPublicKey(etatB.ownRatchet), ek_de(etatB.ownKEM), etatB.ownKEMCiphertext);
enveloppes.push(sceller(etatA, A, B, clairs[4], fluxA.tirer));

const sortie = {
  a: { graine_signature: hexa(A.graine_signature), graine_accord: hexa(A.graine_accord),
       appareil: hexa(A.appareil), boite: hexa(A.boite) },
  b: { graine_signature: hexa(B.graine_signature), graine_accord: hexa(B.graine_accord),
       appareil: hexa(B.appareil), boite: hexa(B.boite),
       graine_signee: hexa(B.graine_signee), id_signee: Number(B.id_signee),
       signature_signee: hexa(B.signature_signee),
       graine_unique: hexa(B.graine_unique), id_unique: Number(B.id_unique) },
  millisecondes: Number(ms),
  tirages_a: hexa(fluxA.utilises()),
  tirages_b: hexa(fluxB.utilises()),
  session: hexa(id),
  clairs: clairs.map(hexa),
  enveloppes: enveloppes.map(hexa),
};
process.stdout.write(JSON.stringify(sortie, null, 1) + '\n');
