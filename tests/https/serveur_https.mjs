#!/usr/bin/env node
// A small HTTPS server for the plain HTTPS clients' tests. At start it makes
// a self-signed certificate for 127.0.0.1 in a fresh temporary folder (with
// the openssl command), listens on 127.0.0.1 on a port the system picks,
// and prints one JSON line: {"port":<port>,"certificat":"<PEM file path>"}.
// The client under test trusts that file alone, for this run only. The
// folder goes when the server stops: on SIGTERM, SIGINT, or when its
// standard input closes.
//
// Answers are set by the test:
//   POST /__reponse  {"chemin":"/x","statut":200,"entetes":{...},"corps_b64":"...",
//                     "annonce":<n>,"delai_ms":<n>}
//     every later request whose path (without query) is "/x" gets that
//     answer; "annonce" sends a Content-Length of n and then the body as
//     given (so a short body cuts the connection), "delai_ms" waits first;
//     with a "Transfer-Encoding" header the answer carries no length.
//   GET /__journal   the requests since the last call (method, url,
//                    headers, Base64 body), then forgets them.
//   any path /echo   answers 200 with the request as JSON.
// Any other path answers 404.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import https from 'node:https';
import os from 'node:os';
import path from 'node:path';

const dossier = fs.mkdtempSync(path.join(os.tmpdir(), 'orvath-https-'));
const cle = path.join(dossier, 'cle.pem');
const certificat = path.join(dossier, 'certificat.pem');
execFileSync('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
  '-keyout', cle, '-out', certificat, '-days', '1', '-subj', '/CN=127.0.0.1',
  '-addext', 'subjectAltName=IP:127.0.0.1', '-addext', 'basicConstraints=critical,CA:TRUE'], { stdio: 'ignore' });

const reponses = new Map();
let journal = [];

function lire_corps(req) {
  return new Promise((resoudre, rejeter) => {
    const morceaux = [];
    req.on('data', (m) => morceaux.push(m));
    req.on('end', () => resoudre(Buffer.concat(morceaux)));
    req.on('error', rejeter);
  });
}

function repondre_json(res, statut, valeur) {
  const texte = JSON.stringify(valeur);
  res.writeHead(statut, { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(texte) });
  res.end(texte);
}

const serveur = https.createServer({ key: fs.readFileSync(cle), cert: fs.readFileSync(certificat) }, async (req, res) => {
  const corps = await lire_corps(req);
  const chemin = new URL(req.url, 'https://127.0.0.1').pathname;
  if (chemin === '/__reponse') {
    const r = JSON.parse(corps.toString('utf8'));
    reponses.set(r.chemin, r);
    return repondre_json(res, 200, {});
  }
  if (chemin === '/__journal') {
    const liste = journal;
    journal = [];
    return repondre_json(res, 200, liste);
  }
  const requete = { methode: req.method, url: req.url, entetes: req.headers, corps_b64: corps.toString('base64') };
  journal.push(requete);
  if (chemin === '/echo') return repondre_json(res, 200, requete);
  const r = reponses.get(chemin);
  if (!r) return repondre_json(res, 404, { erreur: 'inconnu' });
  if (r.delai_ms) await new Promise((f) => setTimeout(f, r.delai_ms));
  const contenu = Buffer.from(r.corps_b64 ?? '', 'base64');
  const entetes = { ...(r.entetes ?? {}) };
  // A chunked answer announces no length.
  if (!('Transfer-Encoding' in entetes)) entetes['Content-Length'] = r.annonce ?? contenu.length;
  res.writeHead(r.statut ?? 200, entetes);
  if (r.annonce !== undefined && r.annonce > contenu.length) {
    res.write(contenu);
    // The announced length never comes: the connection goes.
    setTimeout(() => res.destroy(), 50);
    return;
  }
  res.end(contenu);
});

function arreter() {
  fs.rmSync(dossier, { recursive: true, force: true });
  serveur.closeAllConnections();
  serveur.close(() => process.exit(0));
  setTimeout(() => process.exit(0), 1000).unref();
}
process.on('SIGTERM', arreter);
process.on('SIGINT', arreter);
process.stdin.on('end', arreter);
process.stdin.on('close', arreter);
process.stdin.resume();

serveur.listen(0, '127.0.0.1', () => {
  process.stdout.write(JSON.stringify({ port: serveur.address().port, certificat }) + '\n');
});
