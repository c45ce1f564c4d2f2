// The control interface of the test relay: POST /controle on the relay's
// own loopback port, with the header "X-Controle" holding the token printed
// at start, and a JSON object naming a "commande". It injects faults into
// the next sealed answers, reads the journal of received requests, changes
// settings, inspects a mailbox and drives the direct connections. See
// LISEZMOI.md beside this file.
import crypto from 'node:crypto';
import { en_base64, depuis_base64 } from './base64.mjs';
import { json_canonique, lire_json_octets } from './json_canonique.mjs';

const JOURNAL_MAX = 100_000;
const GENRES = new Set(['statut', 'sceau', 'ignorer_apres', 'coupure', 'retard']);

function entier_de_commande(demande, cle) {
  const v = demande.get(cle);
  if (typeof v !== 'bigint' || v < -(1n << 53n) || v > 1n << 53n) throw new Error(`« ${cle} » doit être un entier`);
  return Number(v);
}

// Faults waiting for the requests they match, first in first out.
export class Injections {
  constructor() {
    this.file = [];
  }

  ajouter(demande) {
    const genre = demande.get('genre');
    if (!GENRES.has(genre)) throw new Error(`genre d'injection inconnu : ${genre}`);
    const nombre = (cle, defaut) => (demande.has(cle) ? entier_de_commande(demande, cle) : defaut);
    const injection = {
      genre,
      chemin: demande.get('chemin') ?? null,
      fois: nombre('fois', 1),
      delai_ms: nombre('delai_ms', 0),
      statut: nombre('statut', 200),
      scellee: demande.get('scellee') ?? true,
      retry_after: demande.get('retry_after') ?? null,
      erreur: demande.get('erreur') ?? null,
      corps: demande.get('corps') ?? null,
      sceau: demande.get('sceau') ?? new Map(),
    };
    if (!(injection.fois >= 1)) throw new Error('« fois » doit être au moins 1');
    if (typeof injection.scellee !== 'boolean') throw new Error('« scellee » doit être true ou false');
    for (const cle of ['retry_after', 'erreur', 'chemin']) {
      if (injection[cle] !== null && typeof injection[cle] !== 'string') throw new Error(`« ${cle} » doit être un texte`);
    }
    const sceau = injection.sceau;
    if (!(sceau instanceof Map) || (sceau.has('chemin') && typeof sceau.get('chemin') !== 'string') ||
        ['heure', 'statut'].some((c) => sceau.has(c) && (typeof sceau.get(c) !== 'bigint' || sceau.get(c) < 0n))) {
      throw new Error('« sceau » est un objet avec "chemin" (texte), "heure" et "statut" (entiers)');
    }
    if (genre === 'statut' && !demande.has('statut')) throw new Error('« statut » manquant');
    this.file.push(injection);
  }

  // The first waiting fault for this path, counted as used once.
  prendre(chemin) {
    const i = this.file.findIndex((x) => x.chemin === null || x.chemin === chemin);
    if (i < 0) return null;
    const injection = this.file[i];
    if (--injection.fois === 0) this.file.splice(i, 1);
    return injection;
  }
}

// Every request that reached the relay, in arrival order, with its arrival
// on the relay's monotonic clock (milliseconds since the relay started).
export class Journal {
  constructor() {
    this.debut = performance.now();
    this.entrees = [];
  }

  // The entry is kept as given; its status is filled in when the answer
  // goes. A relay left running keeps the latest entries only.
  noter(entree) {
    this.entrees.push(entree);
    if (this.entrees.length > JOURNAL_MAX) this.entrees.splice(0, this.entrees.length - JOURNAL_MAX);
  }

  liste() {
    return this.entrees.map((e) => ({ ...e, recu_ms: e.recu_ms - this.debut }));
  }
}

export const jeton_de_controle = () => crypto.randomBytes(24).toString('hex');

function etat_de_boite(etat, boite) {
  const cle = en_base64(boite.id);
  return {
    jetons: BigInt(boite.jetons.size),
    enveloppes: boite.enveloppes.map((e) => BigInt(e.rang)),
    prochain_rang: BigInt(boite.prochain_rang),
    perdues: BigInt(boite.perdues),
    uniques: boite.uniques.map((u) => u.id),
    signee: boite.signee !== null,
    notifications: boite.notifications,
    connexions: BigInt(etat.connexions.get(cle)?.size ?? 0),
  };
}

function executer(contexte, demande) {
  const { etat, injections, journal } = contexte;
  const boite_nommee = () => {
    const id = depuis_base64(demande.get('boite'));
    const boite = id && etat.boites.get(en_base64(id));
    if (!boite) throw new Error('boîte inconnue');
    return boite;
  };
  switch (demande.get('commande')) {
    case 'injecter':
      injections.ajouter(demande);
      return { attente: BigInt(injections.file.length) };
    case 'oublier':
      injections.file = [];
      return {};
    case 'journal': {
      const requetes = journal.liste();
      if (demande.get('vider') === true) journal.entrees = [];
      return { requetes };
    }
    case 'regler':
      for (const cle of ['difficulte', 'capacite', 'decalage_ms', 'battement_ms']) {
        if (demande.has(cle)) etat.reglages[cle] = entier_de_commande(demande, cle);
      }
      return { reglages: Object.fromEntries(Object.entries(etat.reglages).map(([k, v]) => [k, BigInt(v)])) };
    case 'boite':
      return etat_de_boite(etat, boite_nommee());
    case 'boites':
      return { nombre: BigInt(etat.boites.size) };
    case 'perdre': {
      const boite = boite_nommee();
      const n = Math.min(demande.has('nombre') ? entier_de_commande(demande, 'nombre') : 1, boite.enveloppes.length);
      boite.enveloppes.splice(0, n);
      boite.perdues += n;
      return { perdues: BigInt(boite.perdues) };
    }
    case 'direct': {
      const ouvertes = etat.connexions.get(en_base64(boite_nommee().id)) ?? new Set();
      for (const connexion of [...ouvertes]) connexion.commander(demande);
      return { connexions: BigInt(ouvertes.size) };
    }
    default:
      throw new Error(`commande inconnue : ${demande.get('commande')}`);
  }
}

export async function traiter_controle(contexte, req, res, corps) {
  const repondre = (statut, objet) => {
    res.writeHead(statut, { 'Content-Type': 'application/json' });
    res.end(json_canonique(objet));
  };
  const jeton = req.headers['x-controle'];
  if (req.method !== 'POST' || typeof jeton !== 'string' || jeton.length !== contexte.jeton_controle.length ||
      !crypto.timingSafeEqual(Buffer.from(jeton), Buffer.from(contexte.jeton_controle))) {
    return repondre(403, { erreur: 'jeton de contrôle requis' });
  }
  try {
    const demande = lire_json_octets(corps);
    if (!(demande instanceof Map)) throw new Error('la commande doit être un objet');
    repondre(200, executer(contexte, demande));
  } catch (e) {
    repondre(400, { erreur: e.message });
  }
}
