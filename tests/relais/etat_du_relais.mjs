// Everything the relay holds, in memory: challenges, mailboxes with their
// keys, tokens, envelopes and pre-keys, attachments, invitations, the
// nonces and ephemeral keys already seen, and the ready direct connections.
// Nothing survives the process.

export const FENETRE_HORLOGE_MS = 300_000;
export const VIE_DU_DEFI_MS = 300_000;
// Seen nonces and ephemeral keys are kept for as long as a request that
// carries them can still pass the clock window on either side.
export const VIE_DES_NONCES_MS = 2 * FENETRE_HORLOGE_MS + 60_000;

// Attachment chunks of at least half of this size are kept in places of
// this size (the largest chunk), and the places of deleted attachments
// serve the next uploads: a fresh megabyte costs its page faults again at
// every chunk. Smaller chunks take their own size, so that small
// attachments never pin whole places.
export const TAILLE_PLACE = (1 << 20) + 16;
const PLACES_GARDEES = 64;

export class EtatDuRelais {
  constructor({ difficulte, capacite, battement_ms, decalage_ms = 0 }) {
    this.reglages = { difficulte, capacite, battement_ms, decalage_ms };
    this.defis = new Map(); // base64 of the challenge -> { difficulte, expire }
    this.boites = new Map(); // base64 of the mailbox -> Boite
    this.pieces = new Map(); // base64 of numero -> Piece
    this.octets_des_pieces = 0;
    this.places_libres = []; // Buffers of TAILLE_PLACE bytes
    this.invitations = new Map(); // base64 of emplacement -> { contenu, boite, expire }
    this.ephemeres_vus = new Map(); // base64 of E -> expiry
    this.connexions = new Map(); // base64 of the mailbox -> Set of ready direct connections
  }

  // Wall clock of the relay, in milliseconds since 1970, with the offset
  // that the control interface may set.
  maintenant() {
    return Date.now() + this.reglages.decalage_ms;
  }

  // Sends a notice to every ready direct connection of a mailbox; returns
  // how many received it.
  pousser(boite, notice) {
    const ouvertes = this.connexions.get(boite);
    if (!ouvertes) return 0;
    for (const connexion of ouvertes) connexion.envoyer(notice);
    return ouvertes.size;
  }

  fermer_les_connexions(boite) {
    for (const connexion of this.connexions.get(boite) ?? []) connexion.fermer();
    this.connexions.delete(boite);
  }

  // Records a value (a nonce, an ephemeral key) as used; false when it was
  // already seen and is still remembered.
  noter_usage_unique(table, cle) {
    const maintenant = this.maintenant();
    const expire = table.get(cle);
    if (expire !== undefined && expire > maintenant) return false;
    table.set(cle, maintenant + VIE_DES_NONCES_MS);
    return true;
  }

  // Drops what has expired; run now and then.
  balayer() {
    const maintenant = this.maintenant();
    for (const table of [this.defis, this.invitations]) {
      for (const [cle, entree] of table) if (entree.expire <= maintenant) table.delete(cle);
    }
    for (const [cle, piece] of this.pieces) if (piece.expire <= maintenant) this.supprimer_piece(cle);
    const oublier = (table) => {
      for (const [cle, expire] of table) if (expire <= maintenant) table.delete(cle);
    };
    oublier(this.ephemeres_vus);
    for (const boite of this.boites.values()) oublier(boite.nonces);
  }

  // Memory for a chunk of `taille` bytes (the chunk is a view of its
  // start).
  place_de_morceau(taille) {
    if (taille < TAILLE_PLACE / 2 || taille > TAILLE_PLACE) return Buffer.allocUnsafe(taille);
    return this.places_libres.pop() ?? Buffer.allocUnsafe(TAILLE_PLACE);
  }

  supprimer_piece(numero) {
    const piece = this.pieces.get(numero);
    if (!piece) return;
    for (const morceau of piece.morceaux) {
      if (morceau === null) continue;
      this.octets_des_pieces -= morceau.length;
      // Nothing else holds a stored chunk: answers copy it as they are written.
      if (morceau.buffer.byteLength === TAILLE_PLACE && this.places_libres.length < PLACES_GARDEES) {
        this.places_libres.push(Buffer.from(morceau.buffer, 0, TAILLE_PLACE));
      }
    }
    this.pieces.delete(numero);
  }
}

export class Boite {
  constructor(id, cles) {
    this.id = id; // 32 bytes
    this.cles = cles; // { p256: KeyObject, mldsa: 2592 bytes, point: the P-256 key's 65 bytes }
    this.jetons = new Set(); // base64 of the deposit tokens
    this.enveloppes = []; // { rang, octets, depose_le, sonne }, ascending ranks
    this.prochain_rang = 0;
    this.perdues = 0;
    this.nonces = new Map(); // base64 of request nonces -> expiry
    this.signee = null; // base64 text of the signed pre-key record
    this.uniques = []; // { id (bigint), texte }, in publication order
    this.identifiants_vus = new Set(); // one-time pre-key ids ever published here
    this.notifications = null;
  }
}
