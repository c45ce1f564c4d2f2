// Strict readers of the members of a request body. Every failure is an
// ErreurDeRoute that the relay answers, sealed, with its status and the
// text under "erreur".
import { depuis_base64, depuis_base64_octets } from './base64.mjs';
import { TexteEnOctets } from './json_canonique.mjs';

export class ErreurDeRoute extends Error {
  constructor(statut, texte) {
    super(texte);
    this.statut = statut;
  }
}

export const invalide = (texte) => new ErreurDeRoute(400, texte);

// The body must be an object holding every required member and nothing
// outside the required and optional ones.
export function verifier_membres(corps, obligatoires, facultatifs = []) {
  if (!(corps instanceof Map)) throw invalide('le corps doit être un objet');
  for (const cle of corps.keys()) {
    if (!obligatoires.includes(cle) && !facultatifs.includes(cle)) throw invalide(`membre « ${cle} » inattendu`);
  }
  for (const cle of obligatoires) if (!corps.has(cle)) throw invalide(`membre « ${cle} » manquant`);
}

// Bytes from a Base64 text; `taille` fixes the length, or `min`/`max` bound
// it. A long text is decoded into the memory that `prendre(taille)` gives,
// when given.
export function octets_de(valeur, nom, { taille, min = 0, max = Infinity, prendre = null } = {}) {
  let octets = null;
  if (typeof valeur === 'string') octets = depuis_base64(valeur);
  else if (valeur instanceof TexteEnOctets) octets = depuis_base64_octets(valeur.octets, prendre);
  if (octets === null) throw invalide(`« ${nom} » doit être un texte Base64`);
  if (taille !== undefined && octets.length !== taille) throw invalide(`« ${nom} » doit faire ${taille} octets`);
  if (octets.length < min || octets.length > max) throw invalide(`« ${nom} » doit faire de ${min} à ${max} octets`);
  return octets;
}

export const lire_octets = (corps, nom, bornes) => octets_de(corps.get(nom), nom, bornes);

export function entier_de(valeur, nom, min, max) {
  if (typeof valeur !== 'bigint' || valeur < min || valeur > max) {
    throw invalide(`« ${nom} » doit être un entier de ${min} à ${max}`);
  }
  return valeur;
}

export const lire_entier = (corps, nom, min, max) => entier_de(corps.get(nom), nom, min, max);

export function lire_booleen(corps, nom) {
  const v = corps.get(nom);
  if (typeof v !== 'boolean') throw invalide(`« ${nom} » doit être true ou false`);
  return v;
}

export function lire_texte(corps, nom, max) {
  const lu = corps.get(nom);
  const v = lu instanceof TexteEnOctets ? lu.toString() : lu;
  if (typeof v !== 'string' || Buffer.byteLength(v, 'utf8') > max) throw invalide(`« ${nom} » doit être un texte d'au plus ${max} octets`);
  return v;
}

export function lire_liste(corps, nom, max) {
  const v = corps.get(nom);
  if (!Array.isArray(v)) throw invalide(`« ${nom} » doit être une liste`);
  if (v.length > max) throw invalide(`« ${nom} » a plus de ${max} éléments`);
  return v;
}


export const I64_MIN = -(1n << 63n);
export const I64_MAX = (1n << 63n) - 1n;
export const U64_MAX = (1n << 64n) - 1n;
