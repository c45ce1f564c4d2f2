// The peer side of bench/cliquet_bench.cpp: the same work with the Signal
// client library as node users get it (session encrypt and decrypt of the
// same plaintext sizes, in-memory stores). Prints Google Benchmark's JSON
// shape on stdout.
//   ORVATH_PAIRS=build/pairs node bench/cliquet.mjs
const racine = process.env.ORVATH_PAIRS + '/node_modules/@signalapp/libsignal-client/dist/index.js';
const S = await import(racine);

class Sessions extends S.SessionStore {
  constructor() { super(); this.m = new Map(); }
  async saveSession(a, r) { this.m.set(a.toString(), r.serialize()); }
  async getSession(a) {
    const r = this.m.get(a.toString());
    return r ? S.SessionRecord.deserialize(r) : null;
  }
  async getExistingSessions(as) { return Promise.all(as.map((a) => this.getSession(a))); }
}
class Identites extends S.IdentityKeyStore {
  constructor(paire, enregistrement) { super(); this.paire = paire; this.id = enregistrement; this.m = new Map(); }
  async getIdentityKey() { return this.paire.privateKey; }
  async getLocalRegistrationId() { return this.id; }
  async saveIdentity(a, k) { this.m.set(a.toString(), k); return S.IdentityChange.NewOrUnchanged; }
  async isTrustedIdentity() { return true; }
  async getIdentity(a) { return this.m.get(a.toString()) ?? null; }
}
class PreCles extends S.PreKeyStore {
  constructor() { super(); this.m = new Map(); }
  async savePreKey(id, r) { this.m.set(id, r); }
  async getPreKey(id) { return this.m.get(id); }
  async removePreKey(id) { this.m.delete(id); }
}
class PreClesSignees extends S.SignedPreKeyStore {
  constructor() { super(); this.m = new Map(); }
  async saveSignedPreKey(id, r) { this.m.set(id, r); }
  async getSignedPreKey(id) { return this.m.get(id); }
}
class PreClesKyber extends S.KyberPreKeyStore {
  constructor() { super(); this.m = new Map(); }
  async saveKyberPreKey(id, r) { this.m.set(id, r); }
  async getKyberPreKey(id) { return this.m.get(id); }
  async markKyberPreKeyUsed() {}
}

function appareil(nom, nombre_de_pre_cles) {
  const paire = S.IdentityKeyPair.generate();
  const a = {
    adresse: S.ProtocolAddress.new(nom, 1), paire,
    sessions: new Sessions(), identites: new Identites(paire, 7),
    pre_cles: new PreCles(), signees: new PreClesSignees(), kyber: new PreClesKyber(),
  };
  const signee = S.PrivateKey.generate();
  const sig = paire.privateKey.sign(signee.getPublicKey().serialize());
  a.signees.saveSignedPreKey(1, S.SignedPreKeyRecord.new(1, Date.now(), signee.getPublicKey(), signee, sig));
  const kem = S.KEMKeyPair.generate();
  const sig_kem = paire.privateKey.sign(kem.getPublicKey().serialize());
  a.kyber.saveKyberPreKey(1, S.KyberPreKeyRecord.new(1, Date.now(), kem, sig_kem));
  for (let i = 1; i <= nombre_de_pre_cles; i++) {
    const p = S.PrivateKey.generate();
    const r = S.PreKeyRecord.new(i, p.getPublicKey(), p);
    a.pre_cles.savePreKey(i, r);
    if (i === 1) a.pre_cle_1 = r;
  }
  a.paquet = () => S.PreKeyBundle.new(7, 1,
    nombre_de_pre_cles > 0 ? 1 : null, nombre_de_pre_cles > 0 ? a.pre_cle_1.publicKey() : null,
    1, signee.getPublicKey(), sig, paire.publicKey, 1, kem.getPublicKey(), sig_kem);
  return a;
}

async function chiffrer(de, vers, clair) {
  return S.signalEncrypt(clair, vers.adresse, de.adresse, de.sessions, de.identites);
}
async function dechiffrer(chez, de, message) {
  if (message.type() === S.CiphertextMessageType.PreKey) {
    return S.signalDecryptPreKey(S.PreKeySignalMessage.deserialize(message.serialize()), de.adresse,
      chez.adresse, chez.sessions, chez.identites, chez.pre_cles, chez.signees, chez.kyber);
  }
  return S.signalDecrypt(S.SignalMessage.deserialize(message.serialize()), de.adresse, chez.adresse,
    chez.sessions, chez.identites);
}

const clair = new Uint8Array(100).fill(7);

async function mesurer(nom, preparer, une_fois, duree_ms = 1500) {
  const etat = await preparer();
  for (let i = 0; i < 20; i++) await une_fois(etat);
  let n = 0;
  const debut = process.hrtime.bigint();
  let fin = debut;
  while (Number(fin - debut) / 1e6 < duree_ms) {
    await une_fois(etat);
    n++;
    fin = process.hrtime.bigint();
  }
  const ns = Number(fin - debut) / n;
  return { name: nom, run_name: nom, run_type: 'iteration', iterations: n, real_time: ns,
           cpu_time: ns, time_unit: 'ns', items_per_second: 1e9 / ns };
}

async function paire_etablie() {
  const a = appareil('a', 1), b = appareil('b', 1);
  await S.processPreKeyBundle(b.paquet(), b.adresse, a.adresse, a.sessions, a.identites);
  await dechiffrer(b, a, await chiffrer(a, b, clair));
  await dechiffrer(a, b, await chiffrer(b, a, clair));
  return { a, b };
}

const resultats = [];
resultats.push(await mesurer('cliquet/chaine_stable/libsignal', paire_etablie, async ({ a, b }) => {
  await dechiffrer(b, a, await chiffrer(a, b, clair));
}));
resultats.push(await mesurer('cliquet/tour/libsignal', paire_etablie, async (e) => {
  await dechiffrer(e.b, e.a, await chiffrer(e.a, e.b, clair));
  [e.a, e.b] = [e.b, e.a];
}));
for (const n of [0, 100]) {
  resultats.push(await mesurer(`cliquet/premier_message_${n}_pre_cles/libsignal`,
    async () => ({ a: appareil('a', 0), b: appareil('b', n) }),
    async ({ a, b }) => {
      a.sessions.m.clear();
      b.sessions.m.clear();
      await S.processPreKeyBundle(b.paquet(), b.adresse, a.adresse, a.sessions, a.identites);
      await dechiffrer(b, a, await chiffrer(a, b, clair));
      // The one-time pre-key was used up: put it back for the next round.
      if (n > 0) await b.pre_cles.savePreKey(1, b.pre_cle_1);
    }, 3000));
}
process.stdout.write(JSON.stringify({ benchmarks: resultats }, null, 1) + '\n');
