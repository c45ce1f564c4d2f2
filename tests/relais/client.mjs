// An honest client of the relay, written from the protocol's description
// for the relay's own tests: sealed and signed POST requests, the device
// registration with its proof of work, and the direct connection. Its key
// agreement and digests use @noble/curves and @noble/hashes, not the
// node:crypto calls of the relay, so that one library's misuse on either
// side does not cancel out. Options let a test bend any part of a request.
import crypto from 'node:crypto';
import http from 'node:http';
import { en_base64, depuis_base64 } from './base64.mjs';
import { encoder_canonique } from './canonique.mjs';
import { json_canonique_octets, lire_json_octets, Reel } from './json_canonique.mjs';
import { dossier_des_paquets, ml_dsa87, ml_kem1024, WebSocket } from './paquets.mjs';
import { chercher_preuve } from './preuve.mjs';

const { x25519 } = await import(dossier_des_paquets + '/@noble/curves/ed25519.js');
const { sha256 } = await import(dossier_des_paquets + '/@noble/hashes/sha2.js');
const { hkdf } = await import(dossier_des_paquets + '/@noble/hashes/hkdf.js');

export const TYPE_SCELLE = 'application/x-zerval-sealed';
const octets = (u8) => Buffer.from(u8.buffer, u8.byteOffset, u8.length);
const condensat = (...parties) => octets(sha256(Buffer.concat(parties)));

// E, C, k_req and k_resp for the relay's 1600-byte public key.
export function encapsuler(cle_relais, { e = crypto.randomBytes(32), m = crypto.randomBytes(32) } = {}) {
  const E = octets(x25519.getPublicKey(e));
  const ss_x = octets(x25519.getSharedSecret(e, cle_relais.subarray(0, 32)));
  const { cipherText, sharedSecret } = ml_kem1024.encapsulate(Uint8Array.from(cle_relais.subarray(32)), m);
  const C = octets(cipherText);
  const sel = Buffer.concat([E, condensat(C), condensat(cle_relais)]);
  const cles = octets(hkdf(sha256, Buffer.concat([octets(sharedSecret), ss_x]), sel, Buffer.from('zerval1-transport'), 64));
  return { E, C, k_req: cles.subarray(0, 32), k_resp: cles.subarray(32) };
}

export function sceller_gcm(cle, donnees_associees, clair) {
  const nonce = crypto.randomBytes(12);
  const c = crypto.createCipheriv('aes-256-gcm', cle, nonce).setAAD(donnees_associees);
  return Buffer.concat([nonce, c.update(clair), c.final(), c.getAuthTag()]);
}

export function ouvrir_gcm(cle, donnees_associees, scelle) {
  if (scelle.length < 28) return null;
  try {
    const d = crypto.createDecipheriv('aes-256-gcm', cle, scelle.subarray(0, 12)).setAAD(donnees_associees);
    d.setAuthTag(scelle.subarray(scelle.length - 16));
    return Buffer.concat([d.update(scelle.subarray(12, scelle.length - 16)), d.final()]);
  } catch {
    return null;
  }
}

const message_complet = (methode, chemin, t, n, E, C, lie) =>
  encoder_canonique(['zerval1-requete', methode, chemin, BigInt(t), n, condensat(E, C), condensat(lie)]);

// A fresh device: its two signing key pairs.
export function nouvel_appareil() {
  const { privateKey } = crypto.generateKeyPairSync('ec', { namedCurve: 'P-256' });
  const jwk = privateKey.export({ format: 'jwk' });
  const point = Buffer.concat([Buffer.from([4]), Buffer.from(jwk.x, 'base64url'), Buffer.from(jwk.y, 'base64url')]);
  const { publicKey, secretKey } = ml_dsa87.keygen();
  return {
    boite: null,
    cle_p256: point,
    cle_mldsa: octets(publicKey),
    signer_p256: (m) => crypto.sign('sha256', m, { key: privateKey, dsaEncoding: 'ieee-p1363' }),
    signer_mldsa: (m) => octets(ml_dsa87.sign(Uint8Array.from(m), secretKey)),
  };
}

// Plain JS values for assertions: Map to objects, safe integers to numbers,
// reals to numbers.
export function simple(v) {
  if (v instanceof Map) return Object.fromEntries([...v].map(([k, x]) => [k, simple(x)]));
  if (Array.isArray(v)) return v.map(simple);
  if (typeof v === 'bigint') return v >= BigInt(Number.MIN_SAFE_INTEGER) && v <= BigInt(Number.MAX_SAFE_INTEGER) ? Number(v) : v;
  if (v instanceof Reel) return v.valeur;
  return v;
}

function poster(url, entetes, corps) {
  return new Promise((resoudre, rejeter) => {
    const req = http.request(url, { method: 'POST', headers: entetes }, (res) => {
      const morceaux = [];
      res.on('data', (m) => morceaux.push(m));
      res.on('end', () => resoudre({ res, corps: Buffer.concat(morceaux) }));
      res.on('error', rejeter);
      res.on('aborted', () => rejeter(new Error('réponse interrompue')));
    });
    req.on('error', rejeter);
    req.end(corps);
  });
}

export class ClientDeTest {
  constructor(base, cle_relais) {
    this.base = base;
    this.cle_relais = cle_relais;
  }

  // Builds a request. Options that bend it: heure (the time t), chemin_scelle
  // (the path bound into the seal), corps_brut (B as given, not written
  // canonically), longueur (the length prefix), entetes (headers replaced,
  // or removed when null), sans_signature_mldsa, alterer_p256, nonce.
  preparer(chemin, corps, acces = null, options = {}) {
    const t = options.heure ?? Date.now();
    const B = options.corps_brut !== undefined ? Buffer.from(options.corps_brut) : json_canonique_octets(corps);
    const { E, C, k_req, k_resp } = encapsuler(this.cle_relais);
    const entetes = {
      'Content-Type': TYPE_SCELLE,
      'X-Zerval-Heure': String(t),
      'X-Zerval-Ephemere': en_base64(E),
      'X-Zerval-Kem': en_base64(C),
    };
    let s2 = Buffer.alloc(0);
    if (acces) {
      const n = options.nonce ?? crypto.randomBytes(16);
      const m = message_complet('POST', chemin, t, n, E, C, B);
      const s1 = Buffer.from(acces.signer_p256(m));
      if (options.alterer_p256) s1[10] ^= 1;
      s2 = acces.signer_mldsa(m);
      Object.assign(entetes, {
        'X-Zerval-Boite': en_base64(acces.boite),
        'X-Zerval-Nonce': en_base64(n),
        'X-Zerval-Signature': en_base64(s1),
      });
    }
    const longueur = Buffer.alloc(4);
    longueur.writeUInt32BE(options.longueur ?? s2.length);
    const clair = Buffer.concat([longueur, s2, B]);
    const a_req = encoder_canonique(['zerval1-requete', 'POST', options.chemin_scelle ?? chemin, BigInt(t)]);
    for (const [nom, valeur] of Object.entries(options.entetes ?? {})) {
      if (valeur === null) delete entetes[nom];
      else entetes[nom] = valeur;
    }
    return { chemin, t, entetes, corps: sceller_gcm(k_req, a_req, clair), k_resp };
  }

  // Sends a prepared request; the answer's status, whether it was sealed,
  // its JSON value (Map for objects) and its headers. A sealed answer that
  // does not open for this request gives ouverte false.
  async envoyer(p) {
    const { res, corps } = await poster(this.base + p.chemin, p.entetes, p.corps);
    const scellee = res.headers['content-type'] === TYPE_SCELLE;
    let texte = corps;
    let ouverte = true;
    if (scellee) {
      const a_resp = encoder_canonique(['zerval1-reponse', 'POST', p.chemin, BigInt(p.t), BigInt(res.statusCode)]);
      texte = ouvrir_gcm(p.k_resp, a_resp, corps);
      ouverte = texte !== null;
    }
    let reponse = null;
    if (texte !== null) {
      try {
        reponse = lire_json_octets(texte);
      } catch {
        reponse = null;
      }
    }
    return { statut: res.statusCode, scellee, ouverte, reponse, r: simple(reponse), entetes: res.headers, brut: corps };
  }

  requete(chemin, corps, acces = null, options = {}) {
    return this.envoyer(this.preparer(chemin, corps, acces, options));
  }

  // Registers a device and returns it with its mailbox.
  async inscrire(appareil = nouvel_appareil()) {
    const defi = await this.requete('/v1/defi', {});
    if (defi.statut !== 200) throw new Error(`défi refusé : ${defi.statut}`);
    const challenge = depuis_base64(defi.r.defi);
    const m = encoder_canonique(['zerval1-inscription', challenge]);
    const inscription = await this.requete('/v1/appareils', {
      defi: defi.r.defi,
      preuve: en_base64(chercher_preuve(challenge, defi.r.difficulte)),
      cle_p256: en_base64(appareil.cle_p256),
      cle_mldsa: en_base64(appareil.cle_mldsa),
      signature_p256: en_base64(appareil.signer_p256(m)),
      signature_mldsa: en_base64(appareil.signer_mldsa(m)),
    });
    if (inscription.statut !== 200) throw new Error(`inscription refusée : ${inscription.statut} ${inscription.r?.erreur}`);
    appareil.boite = depuis_base64(inscription.r.boite);
    return appareil;
  }

  // Opens the direct connection of a device. Options: heure, and
  // sans_nonce_frais (reuse a given nonce).
  direct(appareil, options = {}) {
    return new ConnexionDeTest(this.base.replace('http://', 'ws://') + '/v1/direct', this.cle_relais, appareil, options);
  }
}

// One direct connection seen from the device: the handshake, then every
// relay frame opened in order (n counts the frames opened so far).
export class ConnexionDeTest {
  constructor(url, cle_relais, appareil, options) {
    this.ws = new WebSocket(url);
    this.n = 0n;
    this.recus = [];
    this.attentes = [];
    this.fin = null;
    const t = options.heure ?? Date.now();
    const { E, C, k_req, k_resp } = encapsuler(cle_relais);
    this.k_resp = k_resp;
    this.ws.on('open', () => {
      const r = options.nonce ?? crypto.randomBytes(16);
      const m = message_complet('DIRECT', '/v1/direct', t, r, E, C, appareil.boite);
      const s2 = appareil.signer_mldsa(m);
      const interne = json_canonique_octets({ boite: en_base64(appareil.boite), nonce: en_base64(r), signature_p256: en_base64(appareil.signer_p256(m)) });
      const longueur = Buffer.alloc(4);
      longueur.writeUInt32BE(s2.length);
      const scelle = sceller_gcm(k_req, encoder_canonique(['zerval1-direct', BigInt(t)]), Buffer.concat([longueur, s2, interne]));
      this.ws.send(json_canonique_octets({ ephemere: en_base64(E), heure: BigInt(t), kem: en_base64(C), scelle: en_base64(scelle) }).toString('utf8'));
    });
    this.ws.on('message', (donnees, binaire) => {
      let evenement;
      if (!binaire) evenement = { texte: donnees.toString('utf8') };
      else {
        const clair = ouvrir_gcm(this.k_resp, encoder_canonique(['zerval1-direct-relais', this.n]), Buffer.from(donnees));
        if (clair === null) evenement = { illisible: Buffer.from(donnees) };
        else {
          this.n += 1n;
          evenement = { notice: simple(lire_json_octets(clair)) };
        }
      }
      this.livrer(evenement);
    });
    this.ws.on('close', (code) => {
      this.fin = { ferme: code };
      for (const a of this.attentes.splice(0)) a(this.fin);
    });
    this.ws.on('error', () => {});
  }

  livrer(evenement) {
    const attente = this.attentes.shift();
    if (attente) attente(evenement);
    else this.recus.push(evenement);
  }

  // The next event: { notice }, { texte }, { illisible } or { ferme: code },
  // or { delai: true } when nothing comes within the time given.
  prochain(delai_ms = 5000) {
    if (this.recus.length) return Promise.resolve(this.recus.shift());
    if (this.fin) return Promise.resolve(this.fin);
    return new Promise((resoudre) => {
      const minuterie = setTimeout(() => {
        this.attentes.splice(this.attentes.indexOf(fini), 1);
        resoudre({ delai: true });
      }, delai_ms);
      const fini = (e) => {
        clearTimeout(minuterie);
        resoudre(e);
      };
      this.attentes.push(fini);
    });
  }

  fermer() {
    this.ws.terminate();
  }
}
