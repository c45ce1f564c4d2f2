// Batch driver of @noble/post-quantum for the ML-KEM-1024 and ML-DSA-87
// differential tests. Reads one operation a line on standard input (hex
// arguments), writes one answer line per operation, in order:
//   kem <d||z> <m> <byte> <bit> -> <ek> <c> <K> <K from decapsulating c>
//                                   <K from decapsulating c with bit <bit>
//                                    of byte <byte> flipped>
//   dsa <xi> <message>         -> <public key> <deterministic signature>
//   ver <public key> <message> <signature> -> 1 or 0
// The packages are taken from ORVATH_PAIRS/node_modules.
import { readFileSync } from 'node:fs';

const racine = process.env.ORVATH_PAIRS + '/node_modules/@noble/post-quantum/';
const { ml_kem1024 } = await import(racine + 'ml-kem.js');
const { ml_dsa87 } = await import(racine + 'ml-dsa.js');

const hex = (octets) => Buffer.from(octets).toString('hex');
const octets = (texte) => Uint8Array.from(Buffer.from(texte, 'hex'));

const sorties = [];
for (const ligne of readFileSync(0, 'utf8').split('\n')) {
  if (ligne === '') continue;
  const [operation, ...args] = ligne.split(' ');
  if (operation === 'kem') {
    const { publicKey, secretKey } = ml_kem1024.keygen(octets(args[0]));
    const { cipherText, sharedSecret } = ml_kem1024.encapsulate(publicKey, octets(args[1]));
    const retrouve = ml_kem1024.decapsulate(cipherText, secretKey);
    const altere = cipherText.slice();
    altere[Number(args[2])] ^= 1 << Number(args[3]);
    const rejete = ml_kem1024.decapsulate(altere, secretKey);
    sorties.push([publicKey, cipherText, sharedSecret, retrouve, rejete].map(hex).join(' '));
  } else if (operation === 'dsa') {
    const { publicKey, secretKey } = ml_dsa87.keygen(octets(args[0]));
    const signature = ml_dsa87.sign(octets(args[1] ?? ''), secretKey, { extraEntropy: false });
    sorties.push(hex(publicKey) + ' ' + hex(signature));
  } else if (operation === 'ver') {
    let valide = false;
    try {
      valide = ml_dsa87.verify(octets(args[2]), octets(args[1]), octets(args[0]));
    } catch {
      valide = false;
    }
    sorties.push(valide ? '1' : '0');
  } else {
    throw new Error('opération inconnue : ' + operation);
  }
}
process.stdout.write(sorties.join('\n') + '\n');
