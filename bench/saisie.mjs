// The peer of bench/saisie_bench.cpp: headless Chromium inserts one
// character into a text field holding the same text (a one-line <input>,
// and a <textarea> with the same 100 KB body, 600 px wide, 13 px IBM Plex
// Sans), through DevTools' Input.insertText, to its next animation frame.
// The figure is DevTools' own: the renderer main thread's task time for
// each insertion and its frame, traced over 60 insertions. Prints Google
// Benchmark's JSON shape for scripts/bancs, with the machine's load.
//   ORVATH_PAIRS=build/pairs ORVATH_OUTILS=build/outils node bench/saisie.mjs
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const { WebSocket } = await import(process.env.ORVATH_PAIRS + '/node_modules/ws/wrapper.mjs');
const outils = resolve(process.env.ORVATH_OUTILS || 'build/outils');
const plex = join(outils, 'node_modules/@ibm');
const insertions = 60;

// The body of saisie_bench.cpp: the same sentence, a line feed every six.
function corps() {
  const phrase = "Le courrier du matin est arrivé avec trois lettres et un colis pour l'été prochain. ";
  let t = '';
  let n = 0;
  while (Buffer.byteLength(t) < 100 * 1024) {
    t += phrase;
    if (++n % 6 === 0) t += '\n';
  }
  return t;
}
const une_ligne = 'Rechercher une conversation, un message ou une personne';

const page = `<!doctype html><html><head><meta charset="utf-8"><style>
@font-face { font-family: "IBM Plex Sans"; font-weight: 400; src: url("file://${plex}/plex-sans/fonts/complete/woff2/IBMPlexSans-Regular.woff2"); }
body { margin: 0; font-family: "IBM Plex Sans"; font-size: 13px; line-height: 16.9px; }
input, textarea { font: inherit; width: 600px; border: 1.5px solid #c2410c; border-radius: 14px; padding: 6px 12px; }
textarea { height: 676px; resize: none; }
</style></head><body><input id="ligne"><textarea id="corps"></textarea><script>
const image = () => new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));
window.preparer = (id, texte) => {
  const c = document.getElementById(id);
  c.value = texte;
  c.focus();
  const m = Math.floor(texte.length / 2);
  c.setSelectionRange(m, m);
  return image();
};
window.image = image;
</script></body></html>`;

// A small DevTools client: numbered calls and events.
function client(url) {
  const ws = new WebSocket(url, { perMessageDeflate: false, maxPayload: 1 << 30 });
  let id = 0;
  const attentes = new Map();
  const ecoutes = [];
  ws.on('message', (m) => {
    const x = JSON.parse(m.toString());
    if (x.id && attentes.has(x.id)) {
      const { ok, ko } = attentes.get(x.id);
      attentes.delete(x.id);
      x.error ? ko(new Error(JSON.stringify(x.error))) : ok(x.result);
    } else if (x.method) {
      for (const e of ecoutes) e(x);
    }
  });
  return {
    ouvert: new Promise((ok, ko) => { ws.on('open', ok); ws.on('error', ko); }),
    appel: (method, params = {}) => new Promise((ok, ko) => {
      const n = ++id;
      attentes.set(n, { ok, ko });
      ws.send(JSON.stringify({ id: n, method, params }));
    }),
    ecouter: (f) => ecoutes.push(f),
    fermer: () => ws.close(),
  };
}

const benchmarks = [];
const contexte = { load: loadavg() };
const dossier = mkdtempSync(join(tmpdir(), 'orvath-banc-saisie-'));
let chrome;
try {
  if (!existsSync(plex)) throw new Error('polices IBM Plex absentes : lancer scripts/installer-outils');
  writeFileSync(join(dossier, 'page.html'), page);
  chrome = spawn('chromium', ['--headless', '--no-sandbox', '--disable-gpu', '--hide-scrollbars',
    '--remote-debugging-port=0', '--user-data-dir=' + join(dossier, 'profil'), '--window-size=800,800', 'about:blank'],
  { stdio: ['ignore', 'ignore', 'pipe'] });
  const adresse = await new Promise((ok, ko) => {
    let texte = '';
    chrome.stderr.on('data', (d) => {
      texte += d;
      const m = texte.match(/DevTools listening on (ws:\/\/\S+)/);
      if (m) ok(m[1]);
    });
    chrome.on('exit', () => ko(new Error('chromium ne démarre pas : ' + texte)));
  });
  const port = new URL(adresse).port;
  const cibles = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
  const cdp = client(cibles.find((c) => c.type === 'page').webSocketDebuggerUrl);
  await cdp.ouvert;
  await cdp.appel('Page.enable');
  const charge = new Promise((ok) => cdp.ecouter((e) => { if (e.method === 'Page.loadEventFired') ok(); }));
  await cdp.appel('Page.navigate', { url: 'file://' + join(dossier, 'page.html') });
  await charge;
  await cdp.appel('Runtime.evaluate', { expression: 'document.fonts.ready', awaitPromise: true });

  for (const [id, texte, nom] of [['ligne', une_ligne, 'frappe_une_ligne'], ['corps', corps(), 'frappe_corps_100_ko']]) {
    await cdp.appel('Runtime.evaluate', { expression: `preparer(${JSON.stringify(id)}, ${JSON.stringify(texte)})`, awaitPromise: true });
    for (let i = 0; i < 5; i++) {
      await cdp.appel('Input.insertText', { text: 'a' });
      await cdp.appel('Runtime.evaluate', { expression: 'image()', awaitPromise: true });
    }
    const evenements = [];
    const fini = new Promise((ok) => cdp.ecouter((e) => {
      if (e.method === 'Tracing.dataCollected') evenements.push(...e.params.value);
      if (e.method === 'Tracing.tracingComplete') ok();
    }));
    await cdp.appel('Tracing.start', { categories: 'devtools.timeline,toplevel', transferMode: 'ReportEvents' });
    for (let i = 0; i < insertions; i++) {
      await cdp.appel('Input.insertText', { text: 'a' });
      await cdp.appel('Runtime.evaluate', { expression: 'image()', awaitPromise: true });
    }
    await cdp.appel('Tracing.end');
    await fini;
    const principal = evenements.find((e) => e.ph === 'M' && e.name === 'thread_name' && e.args.name === 'CrRendererMain');
    const sur = (e) => principal && e.pid === principal.pid && e.tid === principal.tid && e.ph === 'X';
    const somme = (noms) => evenements.filter((e) => sur(e) && noms.includes(e.name)).reduce((t, e) => t + (e.dur || 0), 0);
    const taches = somme(['RunTask', 'ThreadControllerImpl::RunTask']) / 1000 / insertions;
    for (const n of ['UpdateLayoutTree', 'Layout', 'PrePaint', 'Paint', 'Layerize'])
      contexte[nom + '.' + n] = somme([n]) / 1000 / insertions;
    benchmarks.push({ name: `saisie/${nom}/chromium`, run_name: `saisie/${nom}/chromium`, run_type: 'iteration',
      iterations: insertions, real_time: taches, cpu_time: taches, time_unit: 'ms', charge: loadavg()[0] });
  }
  cdp.fermer();
} catch (e) {
  contexte.erreur = String(e.message || e);
} finally {
  if (chrome && chrome.exitCode === null) {
    const parti = new Promise((ok) => chrome.on('exit', ok));
    chrome.kill('SIGKILL');
    await parti;
  }
  rmSync(dossier, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
}
console.log(JSON.stringify({ context: contexte, benchmarks }));
