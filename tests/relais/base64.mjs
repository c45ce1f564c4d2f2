// Base64 of the relay protocol: the standard alphabet of RFC 4648 with "="
// padding. Decoding is strict: any character outside the alphabet, missing
// or extra padding, or padding bits that are not zero make the text
// unreadable, so that each byte string has exactly one accepted text.

const ALPHABET = /^[A-Za-z0-9+/]*={0,2}$/;

export function en_base64(octets) {
  return Buffer.from(octets.buffer ?? octets, octets.byteOffset ?? 0, octets.length).toString('base64');
}

// Returns a Buffer, or null when the text is not canonical Base64.
export function depuis_base64(texte) {
  if (typeof texte !== 'string' || texte.length % 4 !== 0 || !ALPHABET.test(texte)) return null;
  const octets = Buffer.from(texte, 'base64');
  // Node ignores non-zero padding bits and stray characters; re-encoding
  // and comparing refuses every text that is not the one canonical form.
  return octets.toString('base64') === texte ? octets : null;
}
