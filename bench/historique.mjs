// The peer side of bench/historique_bench.cpp: node's JSON.parse and
// JSON.stringify of the same "messages.json" text (a conversation of
// 100,000 messages), which the C++ benchmark leaves in the temporary
// folder. Prints Google Benchmark's JSON shape on stdout, with the machine
// load beside each figure.
//   node bench/historique.mjs
import { readFileSync, existsSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join } from 'node:path';

const fichier = join(process.env.TMPDIR || '/tmp', 'orvath-banc-historique-100000.json');
const benchmarks = [];
function mesurer(nom, fois, travail) {
  travail();  // warm-up
  const temps = [];
  for (let i = 0; i < fois; i++) {
    const debut = process.hrtime.bigint();
    travail();
    temps.push(Number(process.hrtime.bigint() - debut) / 1e6);
  }
  temps.sort((a, b) => a - b);
  benchmarks.push({ name: nom, run_name: nom, run_type: 'iteration', iterations: fois,
    real_time: temps[Math.floor(fois / 2)], cpu_time: temps[Math.floor(fois / 2)], time_unit: 'ms',
    charge: loadavg()[0] });
}
if (existsSync(fichier)) {
  const texte = readFileSync(fichier, 'utf8');
  let valeur = JSON.parse(texte);
  mesurer('historique/chargement/node-JSON.parse', 5, () => { valeur = JSON.parse(texte); });
  mesurer('historique/encodage/node-JSON.stringify', 5, () => JSON.stringify(valeur));
}
console.log(JSON.stringify({ context: { load: loadavg() }, benchmarks }));
