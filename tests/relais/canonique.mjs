// Canonical field encoding: each field is a 4-byte big-endian length then
// its content. A field is given as bytes (Uint8Array), a text (UTF-8,
// written as is) or a bigint (an unsigned 64-bit integer, 8 bytes
// big-endian). The records of the relay protocol have no nested lists.

export function entier_gros_boutiste(valeur, largeur) {
  const sortie = Buffer.alloc(largeur);
  let v = BigInt(valeur);
  for (let i = largeur - 1; i >= 0; i--) {
    sortie[i] = Number(v & 0xffn);
    v >>= 8n;
  }
  return sortie;
}

function contenu(champ) {
  if (typeof champ === 'string') return Buffer.from(champ, 'utf8');
  if (typeof champ === 'bigint') {
    if (champ < 0n || champ >= 1n << 64n) throw new RangeError('entier hors de 64 bits');
    return entier_gros_boutiste(champ, 8);
  }
  if (champ instanceof Uint8Array) return champ;
  throw new TypeError('champ canonique inconnu');
}

export function encoder_canonique(champs) {
  const parties = [];
  for (const champ of champs) {
    const c = contenu(champ);
    parties.push(entier_gros_boutiste(c.length, 4), c);
  }
  return Buffer.concat(parties);
}

// Cuts the input into exactly n fields; null when it is truncated or holds
// anything after the n-th field.
export function decoder_canonique(octets, n) {
  const champs = [];
  let position = 0;
  while (champs.length < n) {
    if (octets.length - position < 4) return null;
    const longueur = octets.readUInt32BE(position);
    position += 4;
    if (longueur > octets.length - position) return null;
    champs.push(octets.subarray(position, position + longueur));
    position += longueur;
  }
  return position === octets.length ? champs : null;
}

// A big-endian unsigned integer field of exactly 8 bytes, or null.
export function lire_entier(champ) {
  return champ.length === 8 ? champ.readBigUInt64BE(0) : null;
}
