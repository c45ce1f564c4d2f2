// The direct connection: one WebSocket at "/v1/direct" through which the
// relay pushes sealed notices to a device. The device's first frame is its
// handshake (a text frame holding "ephemere", "heure", "kem", "scelle"),
// checked like a signed request: the agreement opens, the seal opens under
// the time it names, the time lies within the clock window, the key
// agreement and the nonce are new, and both signatures of the mailbox's
// keys cover the handshake message. The relay then sends "pret" ("releve"
// too when the mailbox already holds envelopes), a "battement" now and
// then, and "courrier" (the envelope whole, up to 64 KiB) or "releve" when
// something is deposited. A refused handshake gets a sealed "refus" with
// the reason when the relay could open it, then the close code 1008.
// Every relay frame is a binary frame sealed under k_resp with the count of
// frames sent before it on this connection.
import { en_base64, depuis_base64 } from './base64.mjs';
import { FENETRE_HORLOGE_MS } from './etat_du_relais.mjs';
import { json_canonique_octets, lire_json_octets } from './json_canonique.mjs';
import { TAILLE_SIGNATURE_MLDSA, verifier_les_deux } from './signatures.mjs';
import {
  TAILLE_EPHEMERE,
  TAILLE_KEM,
  donnees_associees_direct,
  donnees_associees_trame,
  message_requete_complet,
  ouvrir,
  ouvrir_accord,
  sceller,
} from './transport.mjs';

const DELAI_DE_POIGNEE_MS = 10_000;

class RefusDirect extends Error {}

export class ConnexionDirecte {
  constructor(contexte, ws) {
    this.contexte = contexte;
    this.ws = ws;
    this.k_resp = null;
    this.n = 0n;
    this.decalage_n = 0n;
    this.boite = null; // base64 of the mailbox once ready
    this.muet = false;
    this.battement = null;
    this.delai = setTimeout(() => this.refuser('pas de poignée de main'), DELAI_DE_POIGNEE_MS);
    ws.on('message', (donnees, binaire) => this.recevoir(donnees, binaire));
    ws.on('ping', (donnees) => {
      if (!this.muet) ws.pong(donnees);
    });
    ws.on('close', () => this.oublier());
    ws.on('error', () => this.oublier());
  }

  recevoir(donnees, binaire) {
    if (this.boite !== null || this.k_resp !== null) {
      // The device sends nothing after its handshake but pings.
      this.refuser('trame inattendue après la poignée de main');
      return;
    }
    try {
      if (binaire) throw new RefusDirect('la poignée de main est une trame texte');
      this.poignee(Buffer.from(donnees));
    } catch (e) {
      if (!(e instanceof RefusDirect)) throw e;
      this.refuser(e.message);
    }
  }

  poignee(octets) {
    const { etat, paire } = this.contexte;
    let valeur;
    try {
      valeur = lire_json_octets(octets);
    } catch {
      throw new RefusDirect('poignée de main illisible');
    }
    if (!(valeur instanceof Map) || !json_canonique_octets(valeur).equals(octets)) {
      throw new RefusDirect('poignée de main qui n\'est pas un objet JSON canonique');
    }
    const cles_attendues = ['ephemere', 'heure', 'kem', 'scelle'];
    if (valeur.size !== 4 || !cles_attendues.every((c) => valeur.has(c))) {
      throw new RefusDirect('la poignée de main porte exactement "ephemere", "heure", "kem" et "scelle"');
    }
    const octets_de = (nom, taille) => {
      const v = depuis_base64(valeur.get(nom));
      if (v === null || (taille !== undefined && v.length !== taille)) throw new RefusDirect(`« ${nom} » invalide`);
      return v;
    };
    const ephemere = octets_de('ephemere', TAILLE_EPHEMERE);
    const kem = octets_de('kem', TAILLE_KEM);
    const scelle = octets_de('scelle');
    const heure = valeur.get('heure');
    if (typeof heure !== 'bigint' || heure < 0n) throw new RefusDirect('« heure » doit être un entier positif');
    const cles = ouvrir_accord(paire, ephemere, kem);
    if (!cles) throw new RefusDirect('accord de clés illisible');
    const clair = ouvrir(cles.k_req, donnees_associees_direct(heure), scelle);
    if (!clair) throw new RefusDirect('poignée de main qui ne s\'ouvre pas');
    // From here the relay can answer sealed, so its refusal reaches the device.
    this.k_resp = cles.k_resp;
    const ecart = BigInt(etat.maintenant()) - heure;
    if (ecart > BigInt(FENETRE_HORLOGE_MS) || -ecart > BigInt(FENETRE_HORLOGE_MS)) throw new RefusDirect('horloge');
    if (!etat.noter_usage_unique(etat.ephemeres_vus, en_base64(ephemere))) throw new RefusDirect('accord de clés déjà utilisé');
    if (clair.length < 4 || clair.readUInt32BE(0) !== TAILLE_SIGNATURE_MLDSA || clair.length < 4 + TAILLE_SIGNATURE_MLDSA) {
      throw new RefusDirect(`le texte clair commence par une signature ML-DSA-87 de ${TAILLE_SIGNATURE_MLDSA} octets`);
    }
    const s2 = clair.subarray(4, 4 + TAILLE_SIGNATURE_MLDSA);
    const interne_octets = clair.subarray(4 + TAILLE_SIGNATURE_MLDSA);
    let interne;
    try {
      interne = lire_json_octets(interne_octets);
    } catch {
      throw new RefusDirect('partie intérieure illisible');
    }
    if (!(interne instanceof Map) || !json_canonique_octets(interne).equals(interne_octets) || interne.size !== 3) {
      throw new RefusDirect('la partie intérieure est un objet JSON canonique "boite", "nonce", "signature_p256"');
    }
    const interne_de = (nom, taille) => {
      const v = depuis_base64(interne.get(nom));
      if (v === null || v.length !== taille) throw new RefusDirect(`« ${nom} » doit faire ${taille} octets`);
      return v;
    };
    const id = interne_de('boite', 32);
    const nonce = interne_de('nonce', 16);
    const s1 = interne_de('signature_p256', 64);
    const boite = etat.boites.get(en_base64(id));
    if (!boite) throw new RefusDirect('appareil inconnu');
    const message = message_requete_complet('DIRECT', '/v1/direct', heure, nonce, ephemere, kem, id);
    if (!verifier_les_deux(boite.cles, message, s1, s2)) throw new RefusDirect('signature invalide');
    if (!etat.noter_usage_unique(boite.nonces, en_base64(nonce))) throw new RefusDirect('nonce déjà utilisé');

    clearTimeout(this.delai);
    this.boite = en_base64(id);
    if (!etat.connexions.has(this.boite)) etat.connexions.set(this.boite, new Set());
    etat.connexions.get(this.boite).add(this);
    this.envoyer({ type: 'pret' });
    // What waited in the mailbox before the device connected is announced at once.
    if (boite.enveloppes.length > 0) this.envoyer({ type: 'releve' });
    const periode = etat.reglages.battement_ms;
    if (periode > 0) {
      this.battement = setInterval(() => {
        if (!this.muet) this.envoyer({ type: 'battement' });
      }, periode);
    }
    this.contexte.noter(`direct : boîte ${this.boite.slice(0, 8)}… prête`);
  }

  envoyer(objet) {
    if (this.k_resp === null || this.ws.readyState !== this.ws.OPEN) return;
    const trame = sceller(this.k_resp, donnees_associees_trame(this.n + this.decalage_n), json_canonique_octets(objet));
    this.n += 1n;
    this.ws.send(trame, { binary: true });
  }

  // A command of the control interface: a notice to seal, a raw binary or
  // text frame, a shift of the frame count, silence, or closing.
  commander(demande) {
    if (typeof demande.get('decaler_n') === 'bigint') this.decalage_n += demande.get('decaler_n');
    if (demande.has('muet')) this.muet = demande.get('muet') === true;
    if (demande.has('envoyer')) this.envoyer(demande.get('envoyer'));
    if (demande.has('brut')) this.ws.send(depuis_base64(demande.get('brut')) ?? Buffer.alloc(0), { binary: true });
    if (demande.has('texte')) this.ws.send(String(demande.get('texte')), { binary: false });
    if (demande.get('fermer') === true) this.fermer();
  }

  refuser(raison) {
    this.contexte.noter(`direct : refusé (${raison})`);
    if (this.k_resp !== null && this.boite === null) this.envoyer({ type: 'refus', erreur: raison });
    this.ws.close(1008);
    this.oublier();
  }

  fermer() {
    this.ws.close(1000);
    this.oublier();
  }

  oublier() {
    clearTimeout(this.delai);
    clearInterval(this.battement);
    const ouvertes = this.boite !== null ? this.contexte.etat.connexions.get(this.boite) : null;
    if (ouvertes) {
      ouvertes.delete(this);
      if (ouvertes.size === 0) this.contexte.etat.connexions.delete(this.boite);
    }
    // Make sure a peer that ignores the close frame goes too.
    setTimeout(() => this.ws.terminate(), 1000).unref();
  }
}
