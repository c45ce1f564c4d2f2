// Checks of the device signatures: ECDSA P-256 over SHA-256 in the 64-byte
// r || s form, and ML-DSA-87 in pure mode with the empty context. Both
// halves must verify.
import crypto from 'node:crypto';
import { ml_dsa87 } from './paquets.mjs';

export const TAILLE_CLE_P256 = 65;
export const TAILLE_CLE_MLDSA = 2592;
export const TAILLE_SIGNATURE_P256 = 64;
export const TAILLE_SIGNATURE_MLDSA = 4627;

// The verifying key of an uncompressed SEC1 point, or null when the bytes
// are not a point of the curve.
export function cle_p256(point) {
  if (point.length !== TAILLE_CLE_P256 || point[0] !== 0x04) return null;
  try {
    return crypto.createPublicKey({
      key: {
        kty: 'EC',
        crv: 'P-256',
        x: point.subarray(1, 33).toString('base64url'),
        y: point.subarray(33, 65).toString('base64url'),
      },
      format: 'jwk',
    });
  } catch {
    return null;
  }
}

export function verifier_p256(cle, message, signature) {
  if (signature.length !== TAILLE_SIGNATURE_P256) return false;
  return crypto.verify('sha256', message, { key: cle, dsaEncoding: 'ieee-p1363' }, signature);
}

export function verifier_mldsa(cle, message, signature) {
  if (cle.length !== TAILLE_CLE_MLDSA || signature.length !== TAILLE_SIGNATURE_MLDSA) return false;
  try {
    return ml_dsa87.verify(Uint8Array.from(signature), Uint8Array.from(message), Uint8Array.from(cle));
  } catch {
    return false;
  }
}

// A device's pair of verifying keys, as registered with its mailbox.
export function verifier_les_deux(cles, message, signature_p256, signature_mldsa) {
  return verifier_p256(cles.p256, message, signature_p256) && verifier_mldsa(cles.mldsa, message, signature_mldsa);
}
