// Base64 of the relay protocol: the standard alphabet of RFC 4648 with "="
// padding. Decoding is strict: any character outside the alphabet, missing
// or extra padding, or padding bits that are not zero make the text
// unreadable, so that each byte string has exactly one accepted text.
//
// Short texts are checked and decoded from their bytes two characters at a
// time through a table of every pair. Long ones (attachment chunks,
// envelopes) go through node's own Base64, which is lenient, in pieces of
// 64 KiB: each piece is decoded, written back and compared with itself, so
// that a text is accepted exactly when it is the one canonical text of what
// it decodes to. Megabyte values never become one megabyte JS string.

const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';

// The 6-bit value of each byte, -1 outside the alphabet.
const VALEURS = new Int8Array(256).fill(-1);
for (let i = 0; i < 64; i++) VALEURS[ALPHABET.charCodeAt(i)] = i;

// The 12 bits of two characters read as one little-endian 16-bit unit, or
// 0xffff when either is outside the alphabet.
const PAIRES = new Uint16Array(65536).fill(0xffff);
// The two characters of 12 bits, as one little-endian 16-bit unit.
const PAIRES_ECRITES = new Uint16Array(4096);
for (let a = 0; a < 64; a++) {
  for (let b = 0; b < 64; b++) {
    const unite = ALPHABET.charCodeAt(a) | (ALPHABET.charCodeAt(b) << 8);
    PAIRES[unite] = (a << 6) | b;
    PAIRES_ECRITES[(a << 6) | b] = unite;
  }
}
const PETIT_BOUTISTE = new Uint8Array(new Uint16Array([1]).buffer)[0] === 1;

export function en_base64(octets) {
  return Buffer.from(octets.buffer ?? octets, octets.byteOffset ?? 0, octets.length).toString('base64');
}

export const taille_base64 = (n) => Math.ceil(n / 3) * 4;

// Values from this size on are written and read by node's Base64, piece
// by piece: a piece of text is 65,536 characters (49,152 bytes), small
// enough to stay out of the heap's large objects.
const LONG = 4096;
const PIECE_OCTETS = 49_152;
const PIECE_TEXTE = 65_536;

// Writes the Base64 text of `octets` into `sortie` from `position`; answers
// the position after it.
export function ecrire_base64(octets, sortie, position) {
  const n = octets.length;
  if (n >= LONG) {
    const source = Buffer.isBuffer(octets) ? octets : Buffer.from(octets.buffer, octets.byteOffset, n);
    let o = position;
    // Every piece but the last is a multiple of 3 bytes: no padding inside.
    for (let debut = 0; debut < n; debut += PIECE_OCTETS) {
      o += sortie.write(source.toString('base64', debut, Math.min(n, debut + PIECE_OCTETS)), o, 'latin1');
    }
    return o;
  }
  const pleins = n - (n % 3);
  let i = 0;
  let o = position;
  if (PETIT_BOUTISTE && ((sortie.byteOffset + o) & 1) === 0 && pleins > 0) {
    const vue = new Uint16Array(sortie.buffer, sortie.byteOffset + o, (pleins / 3) * 2);
    for (let k = 0; i < pleins; i += 3, k += 2) {
      const v = (octets[i] << 16) | (octets[i + 1] << 8) | octets[i + 2];
      vue[k] = PAIRES_ECRITES[v >>> 12];
      vue[k + 1] = PAIRES_ECRITES[v & 0xfff];
    }
    o += (pleins / 3) * 4;
  } else {
    for (; i < pleins; i += 3) {
      const v = (octets[i] << 16) | (octets[i + 1] << 8) | octets[i + 2];
      sortie[o++] = ALPHABET.charCodeAt(v >>> 18);
      sortie[o++] = ALPHABET.charCodeAt((v >>> 12) & 63);
      sortie[o++] = ALPHABET.charCodeAt((v >>> 6) & 63);
      sortie[o++] = ALPHABET.charCodeAt(v & 63);
    }
  }
  if (n - pleins === 1) {
    const v = octets[i] << 16;
    sortie[o++] = ALPHABET.charCodeAt(v >>> 18);
    sortie[o++] = ALPHABET.charCodeAt((v >>> 12) & 63);
    sortie[o++] = 0x3d;
    sortie[o++] = 0x3d;
  } else if (n - pleins === 2) {
    const v = (octets[i] << 16) | (octets[i + 1] << 8);
    sortie[o++] = ALPHABET.charCodeAt(v >>> 18);
    sortie[o++] = ALPHABET.charCodeAt((v >>> 12) & 63);
    sortie[o++] = ALPHABET.charCodeAt((v >>> 6) & 63);
    sortie[o++] = 0x3d;
  }
  return o;
}

// Decodes the bytes of a Base64 text; null when they are not canonical
// Base64: a length that is a multiple of 4, alphabet characters, then one
// or two "=" that complete the last group, whose unused bits are zero.
// With `prendre`, the bytes go into the buffer that `prendre(taille)` gives
// (at least `taille` bytes; the answer is a view of its start).
export function depuis_base64_octets(texte, prendre = null) {
  const n = texte.length;
  if (n % 4 !== 0) return null;
  const remplissage = n === 0 ? 0 : texte[n - 1] === 0x3d ? (texte[n - 2] === 0x3d ? 2 : 1) : 0;
  const pleins = remplissage === 0 ? n / 4 : n / 4 - 1;
  const taille = (n / 4) * 3 - remplissage;
  const sortie = prendre === null ? Buffer.allocUnsafe(taille) : prendre(taille).subarray(0, taille);
  if (n >= LONG) return decoder_par_pieces(texte, sortie);
  let refus = 0;
  if (PETIT_BOUTISTE && (texte.byteOffset & 1) === 0) {
    const vue = new Uint16Array(texte.buffer, texte.byteOffset, pleins * 2);
    for (let k = 0, o = 0; k < pleins * 2; k += 2, o += 3) {
      const haut = PAIRES[vue[k]];
      const bas = PAIRES[vue[k + 1]];
      refus |= haut | bas;
      const v = (haut << 12) | bas;
      sortie[o] = v >>> 16;
      sortie[o + 1] = v >>> 8;
      sortie[o + 2] = v;
    }
    refus &= 0xf000;
  } else {
    for (let i = 0, o = 0; i < pleins * 4; i += 4, o += 3) {
      const a = VALEURS[texte[i]];
      const b = VALEURS[texte[i + 1]];
      const c = VALEURS[texte[i + 2]];
      const d = VALEURS[texte[i + 3]];
      refus |= (a | b | c | d) & 0x80;
      const v = (a << 18) | (b << 12) | (c << 6) | d;
      sortie[o] = v >>> 16;
      sortie[o + 1] = v >>> 8;
      sortie[o + 2] = v;
    }
  }
  if (refus !== 0) return null;
  if (remplissage > 0) {
    const a = VALEURS[texte[n - 4]];
    const b = VALEURS[texte[n - 3]];
    const o = pleins * 3;
    if (a < 0 || b < 0) return null;
    if (remplissage === 2) {
      if ((b & 0x0f) !== 0) return null;
      sortie[o] = (a << 2) | (b >> 4);
    } else {
      const c = VALEURS[texte[n - 2]];
      if (c < 0 || (c & 0x03) !== 0) return null;
      sortie[o] = (a << 2) | (b >> 4);
      sortie[o + 1] = ((b & 0x0f) << 4) | (c >> 2);
    }
  }
  return sortie;
}

// Node's decoder skips what is not Base64 and takes the URL alphabet too;
// writing each decoded piece back and comparing it with its text keeps
// only the canonical text (alphabet, padding, zero padding bits). Pieces
// are multiples of 4 characters, so only the last may hold padding, and a
// piece that decodes to more or fewer bytes than its share differs from
// its rewriting or leaves the total short.
function decoder_par_pieces(texte, sortie) {
  const n = texte.length;
  let o = 0;
  for (let debut = 0; debut < n; debut += PIECE_TEXTE) {
    const ecrit = texte.toString('latin1', debut, Math.min(n, debut + PIECE_TEXTE));
    const lus = sortie.write(ecrit, o, 'base64');
    if (sortie.toString('base64', o, o + lus) !== ecrit) return null;
    o += lus;
  }
  return o === sortie.length ? sortie : null;
}

// Returns a Buffer, or null when the text is not canonical Base64 (a text
// with a character beyond ASCII is none).
export function depuis_base64(texte) {
  if (typeof texte !== 'string' || texte.length % 4 !== 0) return null;
  if (Buffer.byteLength(texte, 'utf8') !== texte.length) return null;
  return depuis_base64_octets(Buffer.from(texte, 'latin1'));
}
