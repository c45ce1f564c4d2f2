// Starts the local relay as a child process for a test and talks to its
// control interface. The child's standard input stays open as a pipe, so
// the relay also stops if the test process dies.
import { spawn } from 'node:child_process';
import http from 'node:http';
import { fileURLToPath } from 'node:url';
import { depuis_base64 } from './base64.mjs';
import { json_canonique, lire_json_octets } from './json_canonique.mjs';
import { ClientDeTest, simple } from './client.mjs';

const PROGRAMME = fileURLToPath(new URL('./relais.mjs', import.meta.url));

export async function lancer_relais(args = [], env = {}) {
  const processus = spawn(process.execPath, [PROGRAMME, ...args], {
    stdio: ['pipe', 'pipe', 'pipe'],
    env: { ...process.env, ...env },
  });
  let erreurs = '';
  processus.stderr.on('data', (d) => (erreurs += d));
  const ligne = await new Promise((resoudre, rejeter) => {
    let tampon = '';
    processus.stdout.on('data', (d) => {
      tampon += d;
      const fin = tampon.indexOf('\n');
      if (fin >= 0) resoudre(tampon.slice(0, fin));
    });
    processus.on('exit', (code) => rejeter(new Error(`le relais s'est arrêté (${code}) : ${erreurs}`)));
  });
  const annonce = JSON.parse(ligne);
  const base = `http://127.0.0.1:${annonce.port}`;
  const cle = depuis_base64(annonce.cle);
  const fin = new Promise((r) => processus.on('exit', (code, signal) => r({ code, signal })));
  return {
    processus,
    annonce,
    base,
    cle,
    fin,
    erreurs: () => erreurs,
    client: new ClientDeTest(base, cle),
    async controler(commande) {
      const corps = Buffer.from(json_canonique(commande));
      const reponse = await new Promise((resoudre, rejeter) => {
        const req = http.request(base + '/controle', { method: 'POST', headers: { 'X-Controle': annonce.controle } }, (res) => {
          const m = [];
          res.on('data', (d) => m.push(d));
          res.on('end', () => resoudre({ statut: res.statusCode, corps: Buffer.concat(m) }));
        });
        req.on('error', rejeter);
        req.end(corps);
      });
      const valeur = simple(lire_json_octets(reponse.corps));
      if (reponse.statut !== 200) throw new Error(`contrôle refusé : ${valeur.erreur}`);
      return valeur;
    },
    async arreter() {
      processus.stdin.end();
      return fin;
    },
  };
}
