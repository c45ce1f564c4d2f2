// One HTTP exchange with the relay. A request under "/v1/" is a sealed
// POST: its headers are checked exactly, its body is opened with the
// associated data that the relay computes itself (method, path, time), its
// time must lie within 300 s of the relay's clock, its key agreement and
// nonce must be new, its body must be the canonical JSON text of itself,
// and a signed request must carry both signatures of the mailbox's
// registered keys. Until the body is open, refusals go back unsealed (400,
// 413); after that every answer is sealed under k_resp and bound to the
// method, path, time and status.
import { en_base64, depuis_base64 } from './base64.mjs';
import { FENETRE_HORLOGE_MS } from './etat_du_relais.mjs';
import { ErreurJson, json_canonique_octets, lire_json_canonique } from './json_canonique.mjs';
import { ErreurDeRoute } from './membres.mjs';
import { route } from './routes.mjs';
import { TAILLE_SIGNATURE_MLDSA, verifier_les_deux } from './signatures.mjs';
import { traiter_controle } from './controle.mjs';
import {
  TAILLE_EPHEMERE,
  TAILLE_KEM,
  message_reponse,
  message_requete,
  message_requete_complet,
  ouvrir,
  ouvrir_accord,
  sceller,
} from './transport.mjs';

export const TYPE_SCELLE = 'application/x-zerval-sealed';
// The largest request body: an attachment chunk of 1 MiB + 16 bytes in
// Base64 inside its JSON, the ML-DSA-87 signature and the seal fit well.
export const CORPS_MAX = 2 << 20;

// Answers from this size on are sealed into a kept buffer.
const REPONSE_LONGUE = 65_536;

// Strings of a body from this size on stay bytes (Base64 of chunks and
// envelopes): read, checked and decoded without becoming JS strings.
const TEXTE_LONG = 65_536;

const ENTETES = ['Content-Type', 'X-Zerval-Heure', 'X-Zerval-Ephemere', 'X-Zerval-Kem', 'X-Zerval-Boite', 'X-Zerval-Nonce', 'X-Zerval-Signature'];
const ENTETES_SIGNES = ['X-Zerval-Boite', 'X-Zerval-Nonce', 'X-Zerval-Signature'];
const U64_MAX = (1n << 64n) - 1n;

class Refus extends Error {
  constructor(statut, texte) {
    super(texte);
    this.statut = statut;
  }
}

// Buffers of CORPS_MAX bytes that bodies and their plaintexts are read
// into, kept for the next requests: a fresh megabyte buffer costs its page
// faults again at every chunk of an attachment.
const tampons_libres = [];
const TAMPONS_GARDES = 16;
const prendre_tampon = () => tampons_libres.pop() ?? Buffer.allocUnsafe(CORPS_MAX);
const rendre_tampon = (tampon) => {
  if (tampons_libres.length < TAMPONS_GARDES) tampons_libres.push(tampon);
};

// The whole body, or null beyond `max` bytes; with `tampon` (at least `max`
// bytes) the body is a view of it.
function lire_corps(req, max, tampon = null) {
  return new Promise((resoudre, rejeter) => {
    const annonce = Number(req.headers['content-length']);
    if (annonce > max) {
      // Drain what the client is still sending before answering: closing
      // under its feet would let it fail on a broken pipe instead of reading
      // the 413.
      req.on('end', () => resoudre(null));
      req.on('error', () => resoudre(null));
      req.resume();
      return;
    }
    const morceaux = [];
    let taille = 0;
    req.on('data', (m) => {
      taille += m.length;
      if (taille > max) {
        req.removeAllListeners('data');
        req.removeAllListeners('end');
        req.on('end', () => resoudre(null));
        req.resume();
      }
      if (tampon !== null && taille <= tampon.length) m.copy(tampon, taille - m.length);
      else morceaux.push(m);
    });
    req.on('end', () => resoudre(tampon !== null ? tampon.subarray(0, taille) : Buffer.concat(morceaux)));
    req.on('error', rejeter);
  });
}

// The relay's headers, each present at most once and written exactly; an
// unknown "X-Zerval-" header is refused too.
function lire_entetes(req) {
  const trouves = new Map();
  for (let i = 0; i < req.rawHeaders.length; i += 2) {
    const nom = req.rawHeaders[i];
    const bas = nom.toLowerCase();
    const attendu = ENTETES.find((e) => e.toLowerCase() === bas);
    if (!attendu) {
      if (bas.startsWith('x-zerval-')) throw new Refus(400, `en-tête inattendu : ${nom}`);
      continue;
    }
    if (nom !== attendu) throw new Refus(400, `en-tête mal écrit : ${nom} au lieu de ${attendu}`);
    if (trouves.has(nom)) throw new Refus(400, `en-tête en double : ${nom}`);
    trouves.set(nom, req.rawHeaders[i + 1]);
  }
  if (trouves.get('Content-Type') !== TYPE_SCELLE) throw new Refus(400, `Content-Type doit être ${TYPE_SCELLE}`);
  const heure_texte = trouves.get('X-Zerval-Heure') ?? '';
  if (!/^(0|[1-9][0-9]{0,19})$/.test(heure_texte) || BigInt(heure_texte) > U64_MAX) {
    throw new Refus(400, 'X-Zerval-Heure doit être un nombre décimal de millisecondes');
  }
  const octets = (nom, taille) => {
    const v = trouves.has(nom) ? depuis_base64(trouves.get(nom)) : null;
    if (v === null || v.length !== taille) throw new Refus(400, `${nom} doit être le Base64 de ${taille} octets`);
    return v;
  };
  const entetes = {
    heure: BigInt(heure_texte),
    ephemere: octets('X-Zerval-Ephemere', TAILLE_EPHEMERE),
    kem: octets('X-Zerval-Kem', TAILLE_KEM),
    signature: null,
  };
  const signes = ENTETES_SIGNES.filter((e) => trouves.has(e));
  if (signes.length === ENTETES_SIGNES.length) {
    entetes.signature = {
      boite: octets('X-Zerval-Boite', 32),
      nonce: octets('X-Zerval-Nonce', 16),
      p256: octets('X-Zerval-Signature', 64),
    };
  } else if (signes.length > 0) {
    throw new Refus(400, `une requête signée porte ${ENTETES_SIGNES.join(', ')}`);
  }
  return entetes;
}

const attendre = (ms) => new Promise((r) => setTimeout(r, ms));

export async function traiter_http(contexte, req, res) {
  const { etat, paire, injections, journal } = contexte;
  const recu_ms = performance.now();
  const chemin = req.url;
  const entree = { chemin, recu_ms, statut: 0, signee: false, boite: null };

  const en_clair = (statut, objet, entetes = {}) => {
    entree.statut = statut;
    res.writeHead(statut, { 'Content-Type': 'application/json', ...entetes });
    res.end(json_canonique_octets(objet));
  };

  if (chemin === '/v1/sante' && req.method === 'GET') return en_clair(200, {});
  if (chemin === '/controle') {
    const corps = await lire_corps(req, 1 << 20);
    return traiter_controle(contexte, req, res, corps ?? Buffer.alloc(0));
  }
  if (!chemin.startsWith('/v1/')) {
    res.writeHead(404).end();
    return;
  }
  journal.noter(entree);
  if (req.method !== 'POST') return en_clair(405, { erreur: 'POST seulement' }, { Allow: 'POST' });

  // Nothing of the body or its plaintext outlives the request: routes keep
  // copies of what they store, so both buffers go back afterwards.
  const tampon_du_corps = prendre_tampon();
  const tampon_du_clair = prendre_tampon();
  try {
    return await traiter_scellee(contexte, req, res, entree, en_clair, tampon_du_corps, tampon_du_clair);
  } finally {
    rendre_tampon(tampon_du_corps);
    rendre_tampon(tampon_du_clair);
  }
}

async function traiter_scellee(contexte, req, res, entree, en_clair, tampon_du_corps, tampon_du_clair) {
  const { etat, paire, injections } = contexte;
  const chemin = req.url;
  const corps = await lire_corps(req, CORPS_MAX, tampon_du_corps);
  if (corps === null) return en_clair(413, { erreur: 'requête trop grosse' }, { Connection: 'close' });

  let entetes;
  let cles;
  let clair;
  try {
    entetes = lire_entetes(req);
    cles = ouvrir_accord(paire, entetes.ephemere, entetes.kem);
    if (!cles) throw new Refus(400, 'accord de clés illisible');
    clair = ouvrir(cles.k_req, message_requete('POST', chemin, entetes.heure), corps, tampon_du_clair);
    if (!clair) throw new Refus(400, 'requête illisible');
  } catch (e) {
    if (!(e instanceof Refus)) throw e;
    return en_clair(e.statut, { erreur: e.message });
  }

  const scellee = (statut, objet, { entetes_http = {}, sceau = new Map() } = {}) => {
    entree.statut = statut;
    const a_resp = message_reponse(
      'POST',
      sceau.get('chemin') ?? chemin,
      sceau.get('heure') ?? entetes.heure,
      sceau.get('statut') ?? BigInt(statut),
    );
    res.writeHead(statut, { 'Content-Type': TYPE_SCELLE, ...entetes_http });
    // A long answer (an attachment chunk, a page of envelopes) is written
    // and sealed in kept buffers: the plaintext's goes back at once, the
    // seal's once the socket has taken all of it.
    const tampon_du_texte = prendre_tampon();
    let scelle;
    try {
      const texte = json_canonique_octets(objet, tampon_du_texte);
      if (texte.length < REPONSE_LONGUE || texte.length + 28 > CORPS_MAX) {
        scelle = sceller(cles.k_resp, a_resp, texte);
      } else {
        const tampon_du_sceau = prendre_tampon();
        res.once('finish', () => rendre_tampon(tampon_du_sceau));
        scelle = sceller(cles.k_resp, a_resp, texte, undefined, tampon_du_sceau);
      }
    } finally {
      rendre_tampon(tampon_du_texte);
    }
    res.end(scelle);
  };

  let injection = null;
  try {
    const ecart = BigInt(etat.maintenant()) - entetes.heure;
    if (ecart > BigInt(FENETRE_HORLOGE_MS) || -ecart > BigInt(FENETRE_HORLOGE_MS)) {
      throw new ErreurDeRoute(401, 'horloge');
    }
    if (!etat.noter_usage_unique(etat.ephemeres_vus, en_base64(entetes.ephemere))) {
      throw new ErreurDeRoute(401, 'accord de clés déjà utilisé');
    }
    if (clair.length < 4) throw new ErreurDeRoute(400, 'texte clair trop court');
    const longueur = clair.readUInt32BE(0);
    const signee = entetes.signature !== null;
    if (longueur !== (signee ? TAILLE_SIGNATURE_MLDSA : 0) || clair.length < 4 + longueur) {
      throw new ErreurDeRoute(400, signee ? `une requête signée porte une signature ML-DSA-87 de ${TAILLE_SIGNATURE_MLDSA} octets` : 'une requête sans signature a une longueur 0');
    }
    const B = clair.subarray(4 + longueur);
    let lu;
    try {
      lu = lire_json_canonique(B, { texte_long: TEXTE_LONG });
    } catch (e) {
      if (!(e instanceof ErreurJson)) throw e;
      throw new ErreurDeRoute(400, `corps illisible : ${e.message}`);
    }
    if (!lu.canonique) throw new ErreurDeRoute(400, 'corps qui n\'est pas du JSON canonique');
    const valeur = lu.valeur;
    if (!(valeur instanceof Map)) throw new ErreurDeRoute(400, 'le corps doit être un objet');

    const r = route(chemin);
    if (!r) throw new ErreurDeRoute(404, 'route inconnue');
    let boite = null;
    if (r.signee) {
      if (!signee) throw new ErreurDeRoute(401, 'requête non signée');
      const { boite: id, nonce, p256 } = entetes.signature;
      entree.signee = true;
      entree.boite = en_base64(id);
      boite = etat.boites.get(en_base64(id));
      if (!boite) throw new ErreurDeRoute(401, 'appareil inconnu');
      const message = message_requete_complet('POST', chemin, entetes.heure, nonce, entetes.ephemere, entetes.kem, B);
      if (!verifier_les_deux(boite.cles, message, p256, clair.subarray(4, 4 + longueur))) {
        throw new ErreurDeRoute(401, 'signature invalide');
      }
      if (!etat.noter_usage_unique(boite.nonces, en_base64(nonce))) throw new ErreurDeRoute(401, 'nonce déjà utilisé');
    } else if (signee) {
      throw new ErreurDeRoute(400, 'cette route ne se signe pas');
    }

    injection = injections.prendre(chemin);
    if (injection?.delai_ms) await attendre(injection.delai_ms);
    if (injection?.genre === 'statut') {
      const objet = injection.corps ?? (injection.erreur !== null ? { erreur: injection.erreur } : {});
      const entetes_http = injection.retry_after !== null ? { 'Retry-After': injection.retry_after } : {};
      if (!injection.scellee) return en_clair(injection.statut, objet, entetes_http);
      return scellee(injection.statut, objet, { entetes_http });
    }
    if (injection?.genre === 'coupure') {
      entree.statut = 200;
      res.writeHead(200, { 'Content-Type': TYPE_SCELLE, 'Content-Length': '1000' });
      res.write(Buffer.alloc(100));
      setTimeout(() => res.socket?.destroy(), 20);
      return;
    }
    const reponse = r.traiter({ corps: valeur, boite, etat, injection: { ignorer_apres: injection?.genre === 'ignorer_apres' } });
    return scellee(200, reponse, { sceau: injection?.genre === 'sceau' ? injection.sceau : new Map() });
  } catch (e) {
    if (!(e instanceof ErreurDeRoute)) throw e;
    return scellee(e.statut, { erreur: e.message });
  }
}
