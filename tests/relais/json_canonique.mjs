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
// Reel forces a real; OctetsEnBase64 is the text of its bytes in Base64.
import { isAscii, isUtf8 } from 'node:buffer';
import { ecrire_base64, taille_base64 } from './base64.mjs';

export class Reel {
  constructor(valeur) {
    this.valeur = valeur;
  }
}

// Bytes written as the JSON string of their standard Base64 text, without
// building that text as a JS string first: megabyte answers (attachment
// chunks, envelopes) go straight from the stored bytes to the answer's.
export class OctetsEnBase64 {
  constructor(octets) {
    this.octets = octets;
  }
}

// A long string of a request body kept as its UTF-8 bytes (a view into the
// body) instead of a JS string; `lire_json_canonique` gives it on request.
export class TexteEnOctets {
  constructor(octets) {
    this.octets = octets;
  }

  toString() {
    return this.octets.toString('utf8');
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
        const cle = chaine(false);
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
  if (valeur instanceof OctetsEnBase64) return '"' + valeur.octets.toString('base64') + '"';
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

// The canonical bytes (UTF-8) of a value. The text around OctetsEnBase64
// values is written as strings; their Base64 goes straight into the bytes,
// those of `tampon` when it is long enough (the answer is then a view of
// it).
export function json_canonique_octets(valeur, tampon = null) {
  const parties = [];
  const texte = ecrire_en_parties(valeur, parties);
  if (parties.length === 0) return Buffer.from(texte, 'utf8');
  parties.push(texte);
  let taille = 0;
  for (const p of parties) taille += typeof p === 'string' ? Buffer.byteLength(p, 'utf8') : 2 + taille_base64(p.octets.length);
  const sortie = tampon !== null && tampon.length >= taille ? tampon.subarray(0, taille) : Buffer.allocUnsafe(taille);
  let position = 0;
  for (const p of parties) {
    if (typeof p === 'string') {
      position += sortie.write(p, position, 'utf8');
    } else {
      sortie[position++] = 0x22;
      position = ecrire_base64(p.octets, sortie, position);
      sortie[position++] = 0x22;
    }
  }
  return sortie;
}

// Like `ecrire`, but every OctetsEnBase64 closes the text written so far
// into `parties` and goes there itself; returns the text after the last one.
function ecrire_en_parties(valeur, parties) {
  if (valeur instanceof OctetsEnBase64) {
    parties.push('', valeur);
    return '';
  }
  if (Array.isArray(valeur)) {
    let texte = '[';
    valeur.forEach((v, i) => {
      if (i > 0) texte += ',';
      texte = suite_de_parties(texte, v, parties);
    });
    return texte + ']';
  }
  if (valeur !== null && typeof valeur === 'object' && !(valeur instanceof Reel)) {
    const membres = valeur instanceof Map ? [...valeur] : Object.entries(valeur).filter(([, v]) => v !== undefined);
    membres.sort(comparer_cles);
    let texte = '{';
    membres.forEach(([k, v], i) => {
      texte += (i > 0 ? ',' : '') + ecrire_chaine(k) + ':';
      texte = suite_de_parties(texte, v, parties);
    });
    return texte + '}';
  }
  return ecrire(valeur);
}

function suite_de_parties(texte, valeur, parties) {
  const avant = parties.length;
  const suite = ecrire_en_parties(valeur, parties);
  if (parties.length === avant) return texte + suite;
  // The first part pushed for this value starts with an empty text: the
  // text written before the value takes its place.
  parties[avant] = texte + parties[avant];
  return suite;
}

// Reading and checking in one pass over the bytes of a request body.

const TAILLE_NOMBRE_MAX = 400;
const ECHAPPEMENTS_COURTS = { 0x22: '"', 0x5c: '\\', 0x2f: '/', 0x62: '\b', 0x66: '\f', 0x6e: '\n', 0x72: '\r', 0x74: '\t' };
const est_chiffre = (c) => c >= 0x30 && c <= 0x39;

// The position of the first byte below 0x20 in octets[debut, fin), or -1.
// Four bytes at a time: a byte b of a 32-bit word x is below 0x20 exactly
// when the word (x - 0x20202020) & ~x has the top bit of some byte set (a
// borrow only leaves a byte that is itself below 0x20).
function premier_controle(octets, debut, fin) {
  let i = debut;
  const base = octets.byteOffset;
  while (i < fin && ((base + i) & 3) !== 0) {
    if (octets[i] < 0x20) return i;
    i++;
  }
  const mots = (fin - i) >> 2;
  if (mots > 0) {
    const vue = new Int32Array(octets.buffer, base + i, mots);
    let drapeaux = 0;
    let k = 0;
    for (; k + 4 <= mots; k += 4) {
      const a = vue[k];
      const b = vue[k + 1];
      const c = vue[k + 2];
      const d = vue[k + 3];
      drapeaux |= ((a - 0x20202020) & ~a) | ((b - 0x20202020) & ~b) | ((c - 0x20202020) & ~c) | ((d - 0x20202020) & ~d);
    }
    for (; k < mots; k++) drapeaux |= (vue[k] - 0x20202020) & ~vue[k];
    if ((drapeaux & 0x80808080) !== 0) {
      for (let j = i; j < i + 4 * mots; j++) if (octets[j] < 0x20) return j;
    }
    i += 4 * mots;
  }
  for (; i < fin; i++) if (octets[i] < 0x20) return i;
  return -1;
}

// Reads one JSON value from UTF-8 bytes, as `lire_json_octets` does, and
// tells whether the bytes are exactly the canonical text of that value
// (the text `json_canonique_octets` writes for it), in one pass: no white
// space, members in strictly increasing order of their UTF-8 keys (so no
// repeated key), numbers and escapes written as the writer writes them.
// Throws ErreurJson when the bytes are not UTF-8 or not one JSON value.
// A long string without escapes is found and checked with native scans
// (its closing quotation mark, ASCII or UTF-8) and one pass four bytes at
// a time for control characters, so a megabyte body is read at memory
// speed. With `texte_long`, such a string of at least that many bytes is
// given as a TexteEnOctets over the body's own bytes.
export function lire_json_canonique(octets, { texte_long = Infinity } = {}) {
  const n = octets.length;
  let i = 0;
  let canonique = true;
  const echec = (quoi) => {
    throw new ErreurJson(`${quoi} (position ${i})`);
  };
  const espaces = () => {
    const debut = i;
    while (i < n) {
      const c = octets[i];
      if (c !== 0x20 && c !== 0x09 && c !== 0x0a && c !== 0x0d) break;
      i++;
    }
    if (i !== debut) canonique = false;
  };
  const texte_utf8 = (debut, fin) => {
    const morceau = octets.subarray(debut, fin);
    if (isAscii(morceau)) return octets.toString('latin1', debut, fin);
    if (!isUtf8(morceau)) echec('texte qui n\'est pas de l\'UTF-8');
    return octets.toString('utf8', debut, fin);
  };
  const mot = (m, valeur) => {
    for (let k = 0; k < m.length; k++) {
      if (octets[i + k] !== m.charCodeAt(k)) echec('valeur attendue');
    }
    i += m.length;
    return valeur;
  };
  const nombre = () => {
    const debut = i;
    const limite = Math.min(n, i + TAILLE_NOMBRE_MAX);
    let j = i;
    if (octets[j] === 0x2d) j++;
    if (j >= limite || !est_chiffre(octets[j])) echec('nombre mal formé');
    if (octets[j] === 0x30) j++;
    else while (j < limite && est_chiffre(octets[j])) j++;
    let entier = true;
    if (j + 1 < limite && octets[j] === 0x2e && est_chiffre(octets[j + 1])) {
      entier = false;
      j += 2;
      while (j < limite && est_chiffre(octets[j])) j++;
    }
    if (j < limite && (octets[j] === 0x65 || octets[j] === 0x45)) {
      let k = j + 1;
      if (k < limite && (octets[k] === 0x2b || octets[k] === 0x2d)) k++;
      if (k < limite && est_chiffre(octets[k])) {
        entier = false;
        j = k + 1;
        while (j < limite && est_chiffre(octets[j])) j++;
      }
    }
    const ecrit = octets.toString('latin1', debut, j);
    i = j;
    if (entier) {
      const valeur = BigInt(ecrit);
      if (valeur >= ENTIER_MIN && valeur <= ENTIER_MAX) {
        if (valeur.toString() !== ecrit) canonique = false;
        return valeur;
      }
    }
    const reel = Number(ecrit);
    if (!Number.isFinite(reel)) echec('nombre hors limites');
    if (ecrire_reel(reel) !== ecrit) canonique = false;
    return new Reel(reel);
  };
  const chaine = (peut_rester_en_octets = true) => {
    const debut = i + 1;
    const fin = octets.indexOf(0x22, debut);
    if (fin < 0) {
      i = n;
      echec('chaîne non terminée');
    }
    if (octets.subarray(debut, fin).indexOf(0x5c) < 0) {
      const controle = premier_controle(octets, debut, fin);
      if (controle >= 0) {
        i = controle;
        echec('caractère de contrôle dans une chaîne');
      }
      const sans_copie = fin - debut >= texte_long && peut_rester_en_octets;
      const texte = sans_copie ? new TexteEnOctets(octets.subarray(debut, fin)) : texte_utf8(debut, fin);
      if (sans_copie && !isUtf8(texte.octets)) echec('texte qui n\'est pas de l\'UTF-8');
      i = fin + 1;
      return texte;
    }
    // With escapes: byte by byte, the runs between escapes decoded whole.
    i = debut;
    let sortie = '';
    let run = i;
    for (;;) {
      if (i >= n) echec('chaîne non terminée');
      const c = octets[i];
      if (c === 0x22) {
        sortie += texte_utf8(run, i);
        i++;
        return sortie;
      }
      if (c < 0x20) echec('caractère de contrôle dans une chaîne');
      if (c !== 0x5c) {
        i++;
        continue;
      }
      sortie += texte_utf8(run, i);
      const e = octets[i + 1];
      if (e === 0x75) {
        const hex = i + 6 <= n ? octets.toString('latin1', i + 2, i + 6) : '';
        if (!/^[0-9a-fA-F]{4}$/.test(hex)) echec('échappement invalide');
        const code = parseInt(hex, 16);
        // The writer escapes with \u only the control characters that have
        // no short escape, in lower-case hexadecimal.
        if (code >= 0x20 || ECHAPPEMENTS[code] !== 'u' || hex !== code.toString(16).padStart(4, '0')) canonique = false;
        sortie += String.fromCharCode(code);
        i += 6;
      } else if (Object.hasOwn(ECHAPPEMENTS_COURTS, e)) {
        if (e === 0x2f) canonique = false;
        sortie += ECHAPPEMENTS_COURTS[e];
        i += 2;
      } else {
        echec('échappement invalide');
      }
      run = i;
    }
  };
  const valeur = (profondeur) => {
    if (profondeur > PROFONDEUR_MAX) echec('trop profond');
    espaces();
    if (i >= n) echec('fin inattendue');
    const c = octets[i];
    if (c === 0x22) return chaine();
    if (c === 0x2d || est_chiffre(c)) return nombre();
    if (c === 0x6e) return mot('null', null);
    if (c === 0x74) return mot('true', true);
    if (c === 0x66) return mot('false', false);
    if (c === 0x5b) {
      i++;
      const liste = [];
      espaces();
      if (octets[i] === 0x5d) {
        i++;
        return liste;
      }
      for (;;) {
        liste.push(valeur(profondeur + 1));
        espaces();
        if (octets[i] === 0x2c) i++;
        else if (octets[i] === 0x5d) {
          i++;
          return liste;
        } else echec('« , » ou « ] » attendu');
      }
    }
    if (c === 0x7b) {
      i++;
      const objet = new Map();
      espaces();
      if (octets[i] === 0x7d) {
        i++;
        return objet;
      }
      let precedente = null;
      for (;;) {
        espaces();
        if (octets[i] !== 0x22) echec('clé attendue');
        const cle = chaine(false);
        const cle_octets = Buffer.from(cle, 'utf8');
        if (precedente !== null && Buffer.compare(precedente, cle_octets) >= 0) canonique = false;
        precedente = cle_octets;
        espaces();
        if (octets[i] !== 0x3a) echec('« : » attendu');
        i++;
        objet.set(cle, valeur(profondeur + 1));
        espaces();
        if (octets[i] === 0x2c) i++;
        else if (octets[i] === 0x7d) {
          i++;
          return objet;
        } else echec('« , » ou « } » attendu');
      }
    }
    echec('valeur attendue');
  };
  const resultat = valeur(0);
  espaces();
  if (i !== n) echec('texte après la valeur');
  return { valeur: resultat, canonique };
}
