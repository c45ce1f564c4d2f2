// The relay's routes. Each takes the opened request (its canonical JSON
// body as read, the mailbox of a signed request, the relay's state and the
// flags of an injected fault) and returns the answer object, or throws an
// ErreurDeRoute with its status.
import crypto from 'node:crypto';
import { en_base64 } from './base64.mjs';
import { decoder_canonique, encoder_canonique } from './canonique.mjs';
import { Boite, VIE_DU_DEFI_MS } from './etat_du_relais.mjs';
import { OctetsEnBase64 } from './json_canonique.mjs';
import {
  ErreurDeRoute,
  I64_MAX,
  I64_MIN,
  U64_MAX,
  entier_de,
  invalide,
  lire_booleen,
  lire_entier,
  lire_liste,
  lire_octets,
  lire_texte,
  octets_de,
  verifier_membres,
} from './membres.mjs';
import { preuve_valide } from './preuve.mjs';
import {
  TAILLE_CLE_MLDSA,
  TAILLE_CLE_P256,
  TAILLE_SIGNATURE_MLDSA,
  TAILLE_SIGNATURE_P256,
  cle_p256,
  verifier_les_deux,
} from './signatures.mjs';
import { TAILLE_CLE_PUBLIQUE, empreinte } from './transport.mjs';

// Sizes and limits of this relay.
export const TAILLE_BOITE = 32;
export const TAILLE_JETON = 32;
export const ENVELOPPE_MAX = 1 << 20;
export const JETONS_MAX = 10_000;
export const JETONS_PAR_REQUETE = 1000;
export const RELEVE_MAX = 500;
export const RANGS_PAR_ACCUSE = 10_000;
export const UNIQUES_PAR_PUBLICATION = 1000;
export const UNIQUES_MAX = 2000;
export const MORCEAUX_MAX = 64;
export const MORCEAU_MIN = 16;
export const MORCEAU_MAX = (1 << 20) + 16;
export const ATTENDUES_MAX = 1000;
export const HEURES_MAX = 720n;
export const OCTETS_DES_PIECES_MAX = 256 << 20;
export const INVITATION_MAX = 65_536;
// A pushed "courrier" carries the envelope whole up to this size; a larger
// deposit is announced with "releve".
export const COURRIER_MAX = 65_536;
const DUREES_D_INVITATION = { code: 600_000, lien: 86_400_000, partage: 604_800_000 };

const introuvable = (texte) => new ErreurDeRoute(404, texte);
const refuse = (texte) => new ErreurDeRoute(403, texte);
const egaux = (a, b) => a.length === b.length && crypto.timingSafeEqual(a, b);

// The mailbox and deposit token of a deposit-like request: 404 for a
// mailbox the relay does not hold, 403 for a token it does not hold.
function boite_du_depot(etat, corps) {
  const boite = etat.boites.get(en_base64(lire_octets(corps, 'boite', { taille: TAILLE_BOITE })));
  const jeton = en_base64(lire_octets(corps, 'jeton', { taille: TAILLE_JETON }));
  if (!boite) throw introuvable('boîte inconnue');
  if (!boite.jetons.has(jeton)) throw refuse('jeton inconnu pour cette boîte');
  return boite;
}

function piece_de(etat, corps) {
  const numero = en_base64(lire_octets(corps, 'numero', { taille: 32 }));
  const piece = etat.pieces.get(numero);
  if (!piece || piece.expire <= etat.maintenant()) {
    etat.supprimer_piece(numero);
    throw introuvable('pièce inconnue ou expirée');
  }
  return piece;
}

function verifier_jeton_de_piece(corps, nom, attendu) {
  if (!egaux(lire_octets(corps, nom, { taille: 32 }), attendu)) throw refuse(`« ${nom} » ne correspond pas`);
}

function entree_de_releve(e) {
  return { rang: BigInt(e.rang), enveloppe: new OctetsEnBase64(e.octets), depose_le: BigInt(e.depose_le), sonne: e.sonne };
}

const routes = {
  '/v1/defi': {
    signee: false,
    traiter({ corps, etat }) {
      verifier_membres(corps, []);
      const defi = crypto.randomBytes(32);
      const difficulte = etat.reglages.difficulte;
      etat.defis.set(en_base64(defi), { difficulte, expire: etat.maintenant() + VIE_DU_DEFI_MS });
      return { defi: en_base64(defi), difficulte: BigInt(difficulte) };
    },
  },

  '/v1/appareils': {
    signee: false,
    traiter({ corps, etat }) {
      verifier_membres(corps, ['defi', 'preuve', 'cle_p256', 'cle_mldsa', 'signature_p256', 'signature_mldsa']);
      const defi = lire_octets(corps, 'defi', { max: 1024 });
      // A challenge serves once, whatever becomes of the request naming it.
      const entree = etat.defis.get(en_base64(defi));
      etat.defis.delete(en_base64(defi));
      if (!entree || entree.expire <= etat.maintenant()) throw introuvable('défi inconnu, déjà utilisé ou expiré');
      const preuve = lire_octets(corps, 'preuve', { taille: 8 });
      const point = lire_octets(corps, 'cle_p256', { taille: TAILLE_CLE_P256 });
      const mldsa = lire_octets(corps, 'cle_mldsa', { taille: TAILLE_CLE_MLDSA });
      const s1 = lire_octets(corps, 'signature_p256', { taille: TAILLE_SIGNATURE_P256 });
      const s2 = lire_octets(corps, 'signature_mldsa', { taille: TAILLE_SIGNATURE_MLDSA });
      const p256 = cle_p256(point);
      if (!p256) throw invalide('« cle_p256 » n\'est pas un point de P-256');
      if (!preuve_valide(defi, entree.difficulte, preuve)) throw refuse('preuve de travail invalide');
      const message = encoder_canonique(['zerval1-inscription', defi]);
      if (!verifier_les_deux({ p256, mldsa }, message, s1, s2)) throw refuse('signature d\'inscription invalide');
      // Keys that own a mailbox already get it again: a device whose
      // program stopped before it kept the answer registers once.
      for (const boite of etat.boites.values()) {
        if (boite.cles.point && egaux(boite.cles.point, point) && egaux(boite.cles.mldsa, mldsa)) {
          return { boite: en_base64(boite.id) };
        }
      }
      const id = crypto.randomBytes(TAILLE_BOITE);
      etat.boites.set(en_base64(id), new Boite(id, { p256, mldsa, point }));
      return { boite: en_base64(id) };
    },
  },

  '/v1/boite/jetons': {
    signee: true,
    traiter({ corps, boite }) {
      verifier_membres(corps, ['ajouter', 'retirer']);
      const lire = (nom) =>
        lire_liste(corps, nom, JETONS_PAR_REQUETE).map((v) => en_base64(octets_de(v, nom, { taille: TAILLE_JETON })));
      const ajouter = lire('ajouter');
      const retirer = new Set(lire('retirer'));
      const apres = new Set([...boite.jetons, ...ajouter].filter((j) => !retirer.has(j)));
      if (apres.size > JETONS_MAX) throw invalide(`une boîte tient au plus ${JETONS_MAX} jetons`);
      boite.jetons = apres;
      return { jetons: BigInt(apres.size) };
    },
  },

  '/v1/boite/releve': {
    signee: true,
    traiter({ corps, boite, injection }) {
      verifier_membres(corps, ['limite'], ['apres']);
      const limite = lire_entier(corps, 'limite', 0n, U64_MAX);
      const apres_lu = corps.has('apres') ? lire_entier(corps, 'apres', I64_MIN, I64_MAX) : null;
      const apres = injection.ignorer_apres ? null : apres_lu;
      const suivantes = apres === null ? boite.enveloppes : boite.enveloppes.filter((e) => BigInt(e.rang) > apres);
      const n = Number(limite < BigInt(RELEVE_MAX) ? limite : BigInt(RELEVE_MAX));
      const page = suivantes.slice(0, n);
      const perdues = boite.perdues;
      boite.perdues = 0;
      return { enveloppes: page.map(entree_de_releve), encore: suivantes.length > page.length, perdues: BigInt(perdues) };
    },
  },

  '/v1/boite/accuse': {
    signee: true,
    traiter({ corps, boite }) {
      verifier_membres(corps, ['rangs']);
      const rangs = new Set(
        lire_liste(corps, 'rangs', RANGS_PAR_ACCUSE).map((v) => Number(entier_de(v, 'rangs', 0n, BigInt(boite.prochain_rang) - 1n))),
      );
      boite.enveloppes = boite.enveloppes.filter((e) => !rangs.has(e.rang));
      return {};
    },
  },

  '/v1/depot': {
    signee: false,
    traiter({ corps, etat }) {
      verifier_membres(corps, ['boite', 'jeton', 'enveloppe', 'ephemere', 'silencieux'], ['appel']);
      const boite = boite_du_depot(etat, corps);
      const enveloppe = lire_octets(corps, 'enveloppe', { min: 1, max: ENVELOPPE_MAX });
      const ephemere = lire_booleen(corps, 'ephemere');
      const silencieux = lire_booleen(corps, 'silencieux');
      if (corps.has('appel') && corps.get('appel') !== true) throw invalide('« appel » n\'est présent qu\'avec la valeur true');
      const cle = en_base64(boite.id);
      const sonne = !silencieux;
      if (ephemere) {
        // An ephemeral envelope is handed to the connected device at once or
        // thrown away; it never waits in the mailbox.
        if (!etat.connexions.get(cle)?.size) return { jetee: true };
        const rang = boite.prochain_rang++;
        etat.pousser(cle, { type: 'courrier', rang: BigInt(rang), enveloppe: en_base64(enveloppe), ephemere: true, sonne });
        return { jetee: false };
      }
      if (boite.enveloppes.length >= etat.reglages.capacite) throw new ErreurDeRoute(507, 'boîte pleine');
      const entree = { rang: boite.prochain_rang++, octets: enveloppe, depose_le: etat.maintenant(), sonne };
      boite.enveloppes.push(entree);
      etat.pousser(
        cle,
        enveloppe.length <= COURRIER_MAX
          ? { type: 'courrier', rang: BigInt(entree.rang), enveloppe: en_base64(enveloppe), ephemere: false, sonne }
          : { type: 'releve' },
      );
      return { jetee: false };
    },
  },

  '/v1/pre-cles': {
    signee: true,
    traiter({ corps, boite }) {
      verifier_membres(corps, ['uniques', 'remplacer'], ['signee']);
      const uniques = lire_liste(corps, 'uniques', UNIQUES_PAR_PUBLICATION).map((v) => {
        const champs = decoder_canonique(octets_de(v, 'uniques'), 2);
        if (!champs || champs[0].length !== 8 || champs[1].length !== TAILLE_CLE_PUBLIQUE) {
          throw invalide('« uniques » : chaque pré-clé doit être (identifiant de 8 octets, clé de 1600 octets)');
        }
        return { id: champs[0].readBigUInt64BE(0), texte: v };
      });
      const remplacer = lire_booleen(corps, 'remplacer');
      let signee = null;
      if (corps.has('signee')) {
        const champs = decoder_canonique(lire_octets(corps, 'signee'), 4);
        const tailles = [8, TAILLE_CLE_PUBLIQUE, TAILLE_SIGNATURE_P256, TAILLE_SIGNATURE_MLDSA];
        if (!champs || champs.some((c, i) => c.length !== tailles[i])) {
          throw invalide('« signee » doit être (identifiant, clé de 1600 octets, signature P-256, signature ML-DSA-87)');
        }
        signee = corps.get('signee');
      }
      // A one-time pre-key id is published once: the relay hands each one
      // out once, and a second publication under the same id is a conflict.
      const nouveaux = new Set();
      for (const { id } of uniques) {
        const cle = id.toString();
        if (boite.identifiants_vus.has(cle) || nouveaux.has(cle)) {
          throw new ErreurDeRoute(409, `pré-clé unique ${cle} déjà publiée`);
        }
        nouveaux.add(cle);
      }
      const gardees = remplacer ? [] : boite.uniques;
      if (gardees.length + uniques.length > UNIQUES_MAX) throw invalide(`une boîte tient au plus ${UNIQUES_MAX} pré-clés uniques`);
      boite.uniques = [...gardees, ...uniques];
      for (const cle of nouveaux) boite.identifiants_vus.add(cle);
      if (signee !== null) boite.signee = signee;
      return { uniques: BigInt(boite.uniques.length) };
    },
  },

  '/v1/pre-cles/lire': {
    signee: false,
    traiter({ corps, etat }) {
      verifier_membres(corps, ['boite', 'jeton']);
      const boite = boite_du_depot(etat, corps);
      if (boite.signee === null) throw introuvable('aucune pré-clé publiée');
      const unique = boite.uniques.shift();
      return unique ? { signee: boite.signee, unique: unique.texte } : { signee: boite.signee };
    },
  },

  '/v1/pieces': {
    signee: false,
    traiter({ corps, etat }) {
      verifier_membres(corps, ['boite', 'jeton', 'morceaux', 'attendues', 'lecture'], ['heures']);
      boite_du_depot(etat, corps);
      const morceaux = Number(lire_entier(corps, 'morceaux', 1n, BigInt(MORCEAUX_MAX)));
      const attendues = lire_liste(corps, 'attendues', ATTENDUES_MAX);
      attendues.forEach((v, i) => {
        octets_de(v, 'attendues', { taille: 32 });
        if (i > 0 && Buffer.compare(Buffer.from(attendues[i - 1]), Buffer.from(v)) >= 0) {
          throw invalide('« attendues » doit être trié par ordre croissant, sans doublon');
        }
      });
      const lecture = lire_octets(corps, 'lecture', { taille: 32 });
      const heures = corps.has('heures') ? lire_entier(corps, 'heures', 0n, I64_MAX) : HEURES_MAX;
      const vie_ms = Number(heures < HEURES_MAX ? heures : HEURES_MAX) * 3_600_000;
      const numero = crypto.randomBytes(32);
      const ecriture = crypto.randomBytes(32);
      etat.pieces.set(en_base64(numero), {
        ecriture,
        lecture,
        morceaux: new Array(morceaux).fill(null),
        attendues: new Set(attendues),
        expire: etat.maintenant() + vie_ms,
      });
      return { numero: en_base64(numero), ecriture: en_base64(ecriture) };
    },
  },

  '/v1/pieces/morceau': {
    signee: false,
    traiter({ corps, etat }) {
      verifier_membres(corps, ['numero', 'ecriture', 'morceau', 'donnees']);
      const piece = piece_de(etat, corps);
      verifier_jeton_de_piece(corps, 'ecriture', piece.ecriture);
      const i = Number(lire_entier(corps, 'morceau', 0n, BigInt(piece.morceaux.length - 1)));
      const donnees = lire_octets(corps, 'donnees', { min: MORCEAU_MIN, max: MORCEAU_MAX, prendre: (t) => etat.place_de_morceau(t) });
      const ancien = piece.morceaux[i]?.length ?? 0;
      if (etat.octets_des_pieces - ancien + donnees.length > OCTETS_DES_PIECES_MAX) {
        throw new ErreurDeRoute(507, 'plus de place pour les pièces');
      }
      etat.octets_des_pieces += donnees.length - ancien;
      piece.morceaux[i] = donnees;
      return {};
    },
  },

  '/v1/pieces/lire': {
    signee: false,
    traiter({ corps, etat }) {
      verifier_membres(corps, ['numero', 'lecture', 'morceau']);
      const piece = piece_de(etat, corps);
      verifier_jeton_de_piece(corps, 'lecture', piece.lecture);
      const i = Number(lire_entier(corps, 'morceau', 0n, BigInt(piece.morceaux.length - 1)));
      if (piece.morceaux[i] === null) throw introuvable('morceau pas encore déposé');
      return { donnees: new OctetsEnBase64(piece.morceaux[i]) };
    },
  },

  '/v1/pieces/recue': {
    signee: true,
    traiter({ corps, etat, boite }) {
      verifier_membres(corps, ['numero', 'lecture']);
      const numero = en_base64(lire_octets(corps, 'numero', { taille: 32 }));
      const piece = piece_de(etat, corps);
      verifier_jeton_de_piece(corps, 'lecture', piece.lecture);
      // The reader is the signing mailbox: its expected-reader entry is
      // crossed off, and the attachment goes once every reader has it.
      const entree = en_base64(empreinte(encoder_canonique(['zerval1-piece-attendue', piece.lecture, boite.id])));
      if (!piece.attendues.delete(entree)) throw refuse('cette boîte n\'est pas un lecteur attendu');
      if (piece.attendues.size === 0) etat.supprimer_piece(numero);
      return {};
    },
  },

  '/v1/pieces/supprimer': {
    signee: false,
    traiter({ corps, etat }) {
      verifier_membres(corps, ['numero', 'ecriture']);
      const numero = en_base64(lire_octets(corps, 'numero', { taille: 32 }));
      const piece = piece_de(etat, corps);
      verifier_jeton_de_piece(corps, 'ecriture', piece.ecriture);
      etat.supprimer_piece(numero);
      return {};
    },
  },

  '/v1/invitations': {
    signee: true,
    traiter({ corps, etat, boite }) {
      verifier_membres(corps, ['emplacement', 'contenu', 'duree']);
      const emplacement = en_base64(lire_octets(corps, 'emplacement', { taille: 32 }));
      const contenu = lire_octets(corps, 'contenu', { min: 28, max: INVITATION_MAX });
      const duree = corps.get('duree');
      if (!Object.hasOwn(DUREES_D_INVITATION, duree)) throw invalide('« duree » doit être "code", "lien" ou "partage"');
      const existante = etat.invitations.get(emplacement);
      const proprietaire = en_base64(boite.id);
      if (existante && existante.expire > etat.maintenant() && existante.boite !== proprietaire) {
        throw new ErreurDeRoute(409, 'emplacement déjà pris');
      }
      etat.invitations.set(emplacement, { contenu, boite: proprietaire, expire: etat.maintenant() + DUREES_D_INVITATION[duree] });
      return {};
    },
  },

  '/v1/invitations/lire': {
    signee: false,
    traiter({ corps, etat }) {
      verifier_membres(corps, ['emplacement']);
      const invitation = etat.invitations.get(en_base64(lire_octets(corps, 'emplacement', { taille: 32 })));
      if (!invitation || invitation.expire <= etat.maintenant()) throw introuvable('invitation inconnue ou expirée');
      return { contenu: en_base64(invitation.contenu) };
    },
  },

  '/v1/appareil/notifications': {
    signee: true,
    traiter({ corps, boite }) {
      verifier_membres(corps, ['canal', 'jeton'], ['voip']);
      boite.notifications = {
        canal: lire_texte(corps, 'canal', 256),
        jeton: lire_texte(corps, 'jeton', 4096),
        voip: corps.has('voip') ? lire_texte(corps, 'voip', 4096) : null,
      };
      return {};
    },
  },

  '/v1/appareil/supprimer': {
    signee: true,
    traiter({ corps, etat, boite }) {
      verifier_membres(corps, []);
      const cle = en_base64(boite.id);
      etat.boites.delete(cle);
      for (const [emplacement, invitation] of etat.invitations) {
        if (invitation.boite === cle) etat.invitations.delete(emplacement);
      }
      etat.fermer_les_connexions(cle);
      return {};
    },
  },

  // This relay has no moderators: the status says so, the list is empty
  // and the moderators' actions are refused.
  '/v1/moderation/statut': { signee: true, traiter: () => ({ moderateur: false }) },
  '/v1/moderation/signalements': { signee: true, traiter: () => ({ signalements: [] }) },
  '/v1/moderation/exclure': { signee: true, traiter: () => { throw refuse('réservé aux modérateurs'); } },
  '/v1/moderation/classer': { signee: true, traiter: () => { throw refuse('réservé aux modérateurs'); } },
  '/v1/moderation/lever': { signee: true, traiter: () => { throw refuse('réservé aux modérateurs'); } },
  '/v1/moderation/photos': { signee: true, traiter: () => { throw refuse('réservé aux modérateurs'); } },

  // No GIF service behind this relay.
  '/v1/gif/recherche': { signee: false, traiter: () => { throw new ErreurDeRoute(503, 'indisponible'); } },
  '/v1/gif/tendances': { signee: false, traiter: () => { throw new ErreurDeRoute(503, 'indisponible'); } },
  '/v1/gif/fichier': { signee: false, traiter: () => { throw new ErreurDeRoute(503, 'indisponible'); } },

  // No downloadable models either: an empty catalogue.
  '/v1/modele/catalogue': {
    signee: true,
    traiter({ corps }) {
      verifier_membres(corps, []);
      return { modeles: [] };
    },
  },
  '/v1/modele/morceau': {
    signee: true,
    traiter({ corps }) {
      verifier_membres(corps, ['modele', 'version', 'nom', 'debut', 'taille']);
      for (const nom of ['modele', 'version', 'nom']) lire_texte(corps, nom, 1024);
      lire_entier(corps, 'debut', I64_MIN, I64_MAX);
      lire_entier(corps, 'taille', I64_MIN, I64_MAX);
      throw introuvable('modèle inconnu');
    },
  },
};

export function route(chemin) {
  return Object.hasOwn(routes, chemin) ? routes[chemin] : null;
}
