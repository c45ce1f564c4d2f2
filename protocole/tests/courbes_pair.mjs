// Independent peer for the curve tests: reads one request a line on standard
// input and writes one answer a line, hexadecimal throughout.
//   x25519 <secret> <public>      -> <own public> <shared>
//   p256 <scalar> <point> <msg>   -> <own point> <ecdh x> <signature r||s>
import { createInterface } from 'node:readline';

const racine = process.env.ORVATH_PAIRS + '/node_modules/@noble/curves';
const { x25519 } = await import(racine + '/ed25519.js');
const { p256 } = await import(racine + '/nist.js');

const versOctets = (h) => Uint8Array.from(Buffer.from(h, 'hex'));
const versHexa = (o) => Buffer.from(o).toString('hex');

const lignes = createInterface({ input: process.stdin });
const sorties = [];
for await (const ligne of lignes) {
  const [genre, ...args] = ligne.trim().split(' ');
  if (genre === 'x25519') {
    const [secret, publique] = args.map(versOctets);
    sorties.push(`${versHexa(x25519.getPublicKey(secret))} ${versHexa(x25519.getSharedSecret(secret, publique))}`);
  } else if (genre === 'p256') {
    const [scalaire, point, message] = args.map(versOctets);
    const propre = p256.getPublicKey(scalaire, false);
    const partage = p256.getSharedSecret(scalaire, point, true).slice(1);
    const signature = p256.sign(message, scalaire, { prehash: true, lowS: false, extraEntropy: false });
    sorties.push(`${versHexa(propre)} ${versHexa(partage)} ${versHexa(signature)}`);
  } else if (genre) {
    throw new Error('requête inconnue : ' + genre);
  }
}
process.stdout.write(sorties.join('\n') + '\n');
