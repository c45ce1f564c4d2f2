// Differential peer of the hybrid constructions: reads one request a line
// on standard input, hexadecimal arguments ("-" for empty bytes), and writes
// one answer a line, in order.
//   paire <seed> <P-256 label> <ML-DSA label> <message>
//                                   -> <counter> <blob> <hybrid signature>
//   p256 <scalar> <message>         -> <deterministic signature r||s>
//   verifie <blob> <message> <signature> -> 1 or 0
//   accord <seed 96> <ephemeral> <randomness> <label>
//                                   -> <public key> <E> <ciphertext> <secret>
import { readFileSync } from 'node:fs';
import {
  cle_accord, hexa, octets, paire_de_signature, sceller_kem, signer_hybride, signer_p256,
  verifier_hybride,
} from './commun.mjs';

const lire = (h) => (h === '-' ? new Uint8Array(0) : octets(h));
const texte = (h) => Buffer.from(lire(h)).toString('utf8');

const sorties = [];
for (const ligne of readFileSync(0, 'utf8').split('\n')) {
  if (ligne === '') continue;
  const [operation, ...args] = ligne.split(' ');
  if (operation === 'paire') {
    const paire = paire_de_signature(lire(args[0]), texte(args[1]), texte(args[2]));
    sorties.push(`${paire.compteur} ${hexa(paire.blob)} ${hexa(signer_hybride(paire, lire(args[3])))}`);
  } else if (operation === 'p256') {
    sorties.push(hexa(signer_p256(lire(args[0]), lire(args[1]))));
  } else if (operation === 'verifie') {
    sorties.push(verifier_hybride(lire(args[0]), lire(args[1]), lire(args[2])) ? '1' : '0');
  } else if (operation === 'accord') {
    const publique = cle_accord(lire(args[0]));
    const { e, chiffre, secret } = sceller_kem(publique, lire(args[1]), lire(args[2]), texte(args[3]));
    sorties.push([publique, e, chiffre, secret].map(hexa).join(' '));
  } else {
    throw new Error('opération inconnue : ' + operation);
  }
}
process.stdout.write(sorties.join('\n') + '\n');
