#!/usr/bin/env node
// The local relay: an honest relay for tests and for trying two devices on
// one machine. It listens on 127.0.0.1 only, on a port the system picks
// unless --port names one, and prints one JSON line on standard output:
//   {"port":<port>,"cle":"<Base64 of its 1600-byte public key>","controle":"<token>"}
// It stops on SIGTERM or SIGINT, and when its standard input closes (so a
// test that dies leaves no relay behind) unless --sans-stdin is given.
//
// Options:
//   --secret <Base64>   the relay's 96-byte secret (X25519 private key, then
//                       the ML-KEM seeds d and z); also ORVATH_RELAIS_SECRET.
//                       Without it a fresh key pair is drawn at start.
//   --difficulte <n>    leading zero bits of the registration proof (12)
//   --capacite <n>      envelopes a mailbox holds before 507 (1000)
//   --battement <ms>    period of the direct connection's heartbeat (30000; 0: none)
//   --port <n>          a fixed port on 127.0.0.1 (0: any free port)
//   --bavard            one line on standard error for every request
// Packages come from ORVATH_PAIRS/node_modules (scripts/installer-pairs).
import crypto from 'node:crypto';
import http from 'node:http';
import { parseArgs } from 'node:util';
import { en_base64, depuis_base64 } from './base64.mjs';
import { jeton_de_controle, Injections, Journal } from './controle.mjs';
import { ConnexionDirecte } from './direct.mjs';
import { EtatDuRelais } from './etat_du_relais.mjs';
import { WebSocketServer } from './paquets.mjs';
import { traiter_http } from './requete_scellee.mjs';
import { TAILLE_SECRET, paire_du_relais } from './transport.mjs';

const noter = (ligne) => process.stderr.write(`relais : ${ligne}\n`);

function arreter_sur_erreur(texte) {
  noter(texte);
  process.exit(2);
}

const { values: options } = parseArgs({
  options: {
    secret: { type: 'string' },
    difficulte: { type: 'string', default: '12' },
    capacite: { type: 'string', default: '1000' },
    battement: { type: 'string', default: '30000' },
    port: { type: 'string', default: '0' },
    bavard: { type: 'boolean', default: false },
    'sans-stdin': { type: 'boolean', default: false },
  },
  strict: true,
});

function entier_d_option(nom, min, max) {
  const texte = options[nom];
  if (!/^[0-9]+$/.test(texte) || Number(texte) < min || Number(texte) > max) {
    arreter_sur_erreur(`--${nom} doit être un entier de ${min} à ${max}`);
  }
  return Number(texte);
}

const secret_texte = options.secret ?? process.env.ORVATH_RELAIS_SECRET;
let secret;
if (secret_texte !== undefined) {
  secret = depuis_base64(secret_texte);
  if (!secret || secret.length !== TAILLE_SECRET) arreter_sur_erreur(`le secret doit être le Base64 de ${TAILLE_SECRET} octets`);
} else {
  secret = crypto.randomBytes(TAILLE_SECRET);
}

const contexte = {
  etat: new EtatDuRelais({
    // A proof is checked by redoing the device's search, so the relay
    // keeps its difficulty within what it can afford to check.
    difficulte: entier_d_option('difficulte', 0, 28),
    capacite: entier_d_option('capacite', 0, 10_000_000),
    battement_ms: entier_d_option('battement', 0, 3_600_000),
  }),
  paire: paire_du_relais(secret),
  injections: new Injections(),
  journal: new Journal(),
  jeton_controle: jeton_de_controle(),
  noter,
};
secret.fill(0);

const serveur = http.createServer((req, res) => {
  traiter_http(contexte, req, res)
    .then(() => {
      if (options.bavard && req.url !== '/controle') noter(`${req.method} ${req.url} -> ${res.statusCode}`);
    })
    .catch((e) => {
      noter(`erreur interne sur ${req.url} : ${e.stack ?? e}`);
      if (!res.headersSent) res.writeHead(500, { 'Content-Type': 'application/json' });
      res.end('{"erreur":"erreur interne"}');
    });
});

const direct = new WebSocketServer({ noServer: true, autoPong: false, maxPayload: 64 * 1024 });
serveur.on('upgrade', (req, socket, tete) => {
  if (req.url !== '/v1/direct') {
    socket.destroy();
    return;
  }
  direct.handleUpgrade(req, socket, tete, (ws) => new ConnexionDirecte(contexte, ws));
});

const balayage = setInterval(() => contexte.etat.balayer(), 60_000);
balayage.unref();

let arret_demande = false;
function arreter() {
  if (arret_demande) return;
  arret_demande = true;
  clearInterval(balayage);
  for (const ws of direct.clients) ws.terminate();
  serveur.closeAllConnections();
  serveur.close(() => process.exit(0));
  setTimeout(() => process.exit(0), 2000).unref();
}
process.on('SIGTERM', arreter);
process.on('SIGINT', arreter);
if (!options['sans-stdin']) {
  process.stdin.on('end', arreter);
  process.stdin.on('close', arreter);
  process.stdin.on('error', arreter);
  process.stdin.resume();
}

serveur.listen(entier_d_option('port', 0, 65535), '127.0.0.1', () => {
  const { port } = serveur.address();
  process.stdout.write(JSON.stringify({ port, cle: en_base64(contexte.paire.publique), controle: contexte.jeton_controle }) + '\n');
});
serveur.on('error', (e) => arreter_sur_erreur(`écoute impossible : ${e.message}`));
