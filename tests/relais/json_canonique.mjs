// JSON values as the relay protocol carries them, and their one canonical
// text: no white space, object members sorted by the bytes of their UTF-8
// keys, minimal escapes, integers as plain digits, reals in their shortest
// form laid out positionally between 1e-5 and 1e16 and in exponent form
// elsewhere. The relay refuses a request body that differs from the
// canonical text of its own reading.
//
// Reading gives: null, booleans, strings, bigint for integers (from
// -2^63 to 2^64-1), Reel for other numbers, arrays, and Map for objects
// (insertion order kept; a repeated key keeps its first place and takes the
// later value). Writing also accepts plain objects (their own enumerable
// keys) and JS numbers: an integral number is an integer, any other a real;
// Reel forces a real.

export class Reel {
  constructor(valeur) {
    this.valeur = valeur;
  }
}

const ENTIER_MIN = -(1n << 63n);
const ENTIER_MAX = (1n << 64n) - 1n;
const PROFONDEUR_MAX = 512;

export class ErreurJson extends Error {}

// text: a JS string. Throws ErreurJson on anything that is not one JSON value.
export function lire_json(texte) {
  let i = 0;
  const espaces = () => {
    while (i < texte.length) {
      const c = texte.charCodeAt(i);
      if (c !== 0x20 && c !== 0x09 && c !== 0x0a && c !== 0x0d) break;
      i++;
    }
  };
  const echec = (quoi) => {
    throw new ErreurJson(`${quoi} (position ${i})`);
  };
  const mot = (m, valeur) => {
    if (texte.startsWith(m, i)) {
      i += m.length;
      return valeur;
    }
    echec('valeur attendue');
  };
  const nombre = () => {
    const reste = /^-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?/.exec(texte.slice(i, i + 400));
    if (!reste) echec('nombre mal formé');
    const ecrit = reste[0];
    i += ecrit.length;
    if (reste[2] === undefined && reste[3] === undefined) {
      const entier = BigInt(ecrit);
      if (entier >= ENTIER_MIN && entier <= ENTIER_MAX) return entier;
    }
    const reel = Number(ecrit);
    if (!Number.isFinite(reel)) echec('nombre hors limites');
    return new Reel(reel);
  };
  const chaine = () => {
    i++; // the opening quotation mark
    let sortie = '';
    let debut = i;
    for (;;) {
      if (i >= texte.length) echec('chaîne non terminée');
      const c = texte.charCodeAt(i);
      if (c === 0x22) {
        sortie += texte.slice(debut, i);
        i++;
        return sortie;
      }
      if (c < 0x20) echec('caractère de contrôle dans une chaîne');
      if (c !== 0x5c) {
        i++;
        continue;
      }
      sortie += texte.slice(debut, i);
      const e = texte[i + 1];
      const simples = { '"': '"', '\\': '\\', '/': '/', b: '\b', f: '\f', n: '\n', r: '\r', t: '\t' };
      if (e in simples) {
        sortie += simples[e];
        i += 2;
      } else if (e === 'u' && /^[0-9a-fA-F]{4}$/.test(texte.slice(i + 2, i + 6))) {
        sortie += String.fromCharCode(parseInt(texte.slice(i + 2, i + 6), 16));
        i += 6;
      } else {
        echec('échappement invalide');
      }
      debut = i;
    }
  };
  const valeur = (profondeur) => {
    if (profondeur > PROFONDEUR_MAX) echec('trop profond');
    espaces();
    if (i >= texte.length) echec('fin inattendue');
    const c = texte[i];
    if (c === '"') return chaine();
    if (c === '-' || (c >= '0' && c <= '9')) return nombre();
    if (c === 'n') return mot('null', null);
    if (c === 't') return mot('true', true);
    if (c === 'f') return mot('false', false);
    if (c === '[') {
      i++;
      const liste = [];
      espaces();
      if (texte[i] === ']') {
        i++;
        return liste;
      }
      for (;;) {
        liste.push(valeur(profondeur + 1));
        espaces();
        if (texte[i] === ',') i++;
        else if (texte[i] === ']') {
          i++;
          return liste;
        } else echec('« , » ou « ] » attendu');
      }
    }
    if (c === '{') {
      i++;
      const objet = new Map();
      espaces();
      if (texte[i] === '}') {
        i++;
        return objet;
      }
      for (;;) {
        espaces();
        if (texte[i] !== '"') echec('clé attendue');
        const cle = chaine();
        espaces();
        if (texte[i] !== ':') echec('« : » attendu');
        i++;
        objet.set(cle, valeur(profondeur + 1));
        espaces();
        if (texte[i] === ',') i++;
        else if (texte[i] === '}') {
          i++;
          return objet;
        } else echec('« , » ou « } » attendu');
      }
    }
    echec('valeur attendue');
  };
  const resultat = valeur(0);
  espaces();
  if (i !== texte.length) echec('texte après la valeur');
  return resultat;
}

const decodeur = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });

// Reads UTF-8 bytes; throws ErreurJson when they are not UTF-8 or not JSON.
export function lire_json_octets(octets) {
  let texte;
  try {
    texte = decodeur.decode(octets);
  } catch {
    throw new ErreurJson('texte qui n\'est pas de l\'UTF-8');
  }
  return lire_json(texte);
}

const ECHAPPEMENTS = 'uuuuuuuubtnufruuuuuuuuuuuuuuuuuu';

const A_ECHAPPER = /["\\\u0000-\u001f]/g;

function echapper(caractere) {
  if (caractere === '"') return '\\"';
  if (caractere === '\\') return '\\\\';
  const c = caractere.charCodeAt(0);
  const e = ECHAPPEMENTS[c];
  return e === 'u' ? '\\u00' + c.toString(16).padStart(2, '0') : '\\' + e;
}

// Runs between escapes are copied whole; non-ASCII characters stay as they are.
function ecrire_chaine(texte) {
  return '"' + texte.replace(A_ECHAPPER, echapper) + '"';
}

function ecrire_reel(v) {
  if (!Number.isFinite(v)) throw new ErreurJson('réel non fini');
  if (v === 0) return Object.is(v, -0) ? '-0.0' : '0.0';
  const signe = v < 0 ? '-' : '';
  const a = Math.abs(v);
  // toExponential without an argument gives the shortest digits that read
  // back to the same double.
  const [mantisse, exposant_texte] = a.toExponential().split('e');
  const chiffres = mantisse.replace('.', '');
  const exposant = Number(exposant_texte);
  if (a >= 1e-5 && a < 1e16) {
    if (exposant >= 0) {
      const entiere = chiffres.slice(0, exposant + 1).padEnd(exposant + 1, '0');
      const fraction = chiffres.slice(exposant + 1) || '0';
      return `${signe}${entiere}.${fraction}`;
    }
    return `${signe}0.${'0'.repeat(-exposant - 1)}${chiffres}`;
  }
  const reste = chiffres.length > 1 ? '.' + chiffres.slice(1) : '';
  return `${signe}${chiffres[0]}${reste}e${exposant < 0 ? '-' : '+'}${Math.abs(exposant)}`;
}

const comparer_cles = (a, b) => Buffer.compare(Buffer.from(a[0], 'utf8'), Buffer.from(b[0], 'utf8'));

function ecrire(valeur) {
  if (valeur === null) return 'null';
  if (valeur === true) return 'true';
  if (valeur === false) return 'false';
  if (typeof valeur === 'bigint') {
    if (valeur < ENTIER_MIN || valeur > ENTIER_MAX) throw new ErreurJson('entier hors limites');
    return valeur.toString();
  }
  if (typeof valeur === 'number') {
    return Number.isInteger(valeur) && !Object.is(valeur, -0) ? ecrire(BigInt(valeur)) : ecrire_reel(valeur);
  }
  if (valeur instanceof Reel) return ecrire_reel(valeur.valeur);
  if (typeof valeur === 'string') return ecrire_chaine(valeur);
  if (Array.isArray(valeur)) return '[' + valeur.map(ecrire).join(',') + ']';
  const membres = valeur instanceof Map ? [...valeur] : Object.entries(valeur).filter(([, v]) => v !== undefined);
  membres.sort(comparer_cles);
  return '{' + membres.map(([k, v]) => ecrire_chaine(k) + ':' + ecrire(v)).join(',') + '}';
}

// The canonical text of a value.
export function json_canonique(valeur) {
  return ecrire(valeur);
}

// The canonical bytes (UTF-8) of a value.
export function json_canonique_octets(valeur) {
  return Buffer.from(ecrire(valeur), 'utf8');
}
