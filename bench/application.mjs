// The peer side of bench/application_bench.cpp: @signalapp/libsignal-client
// decrypting 5,000 messages of an established session (in-memory stores),
// as node users get it. Prints Google Benchmark's JSON shape on stdout, with
// the machine load beside the figure.
//   ORVATH_PAIRS=build/pairs node bench/application.mjs
import { loadavg } from 'node:os';

const S = await import(process.env.ORVATH_PAIRS + '/node_modules/@signalapp/libsignal-client/dist/index.js');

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
  constructor(paire) { super(); this.paire = paire; this.m = new Map(); }
  async getIdentityKey() { return this.paire.privateKey; }
  async getLocalRegistrationId() { return 7; }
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

function appareil(nom) {
  const paire = S.IdentityKeyPair.generate();
  const a = { adresse: S.ProtocolAddress.new(nom, 1), sessions: new Sessions(), identites: new Identites(paire),
              pre_cles: new PreCles(), signees: new PreClesSignees(), kyber: new PreClesKyber() };
  const signee = S.PrivateKey.generate();
  const sig = paire.privateKey.sign(signee.getPublicKey().serialize());
  a.signees.saveSignedPreKey(1, S.SignedPreKeyRecord.new(1, Date.now(), signee.getPublicKey(), signee, sig));
  const kem = S.KEMKeyPair.generate();
  const sig_kem = paire.privateKey.sign(kem.getPublicKey().serialize());
  a.kyber.saveKyberPreKey(1, S.KyberPreKeyRecord.new(1, Date.now(), kem, sig_kem));
  a.paquet = () => S.PreKeyBundle.new(7, 1, null, null, 1, signee.getPublicKey(), sig, paire.publicKey, 1,
    kem.getPublicKey(), sig_kem);
  return a;
}

async function dechiffrer(chez, de, message) {
  if (message.type() === S.CiphertextMessageType.PreKey) {
    return S.signalDecryptPreKey(S.PreKeySignalMessage.deserialize(message.serialize()), de.adresse,
      chez.adresse, chez.sessions, chez.identites, chez.pre_cles, chez.signees, chez.kyber);
  }
  return S.signalDecrypt(S.SignalMessage.deserialize(message.serialize()), de.adresse, chez.adresse,
    chez.sessions, chez.identites);
}

const nombre = 5000;
const a = appareil('a'), b = appareil('b');
await S.processPreKeyBundle(b.paquet(), b.adresse, a.adresse, a.sessions, a.identites);
const premier = await S.signalEncrypt(new TextEncoder().encode('ouverture'), b.adresse, a.adresse, a.sessions, a.identites);
await dechiffrer(b, a, premier);
const tours = [];
for (let tour = 0; tour < 3; tour++) {
  const messages = [];
  for (let i = 0; i < nombre; i++) {
    const clair = new TextEncoder().encode('Message reçu numéro ' + (tour * nombre + i));
    messages.push(await S.signalEncrypt(clair, b.adresse, a.adresse, a.sessions, a.identites));
  }
  const debut = process.hrtime.bigint();
  for (const m of messages) await dechiffrer(b, a, m);
  tours.push(Number(process.hrtime.bigint() - debut) / 1e6);
}
tours.sort((x, y) => x - y);
const ms = tours[1];
const nom = 'application/textes-5000/libsignal-dechiffrement';
process.stdout.write(JSON.stringify({ benchmarks: [{ name: nom, run_name: nom, run_type: 'iteration', iterations: 3,
  real_time: ms, cpu_time: ms, time_unit: 'ms', items_per_second: nombre * 1000 / ms, charge: loadavg()[0] }] }) + '\n');
