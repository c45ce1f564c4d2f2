// The peer of "menus/liste_100000_molette" in bench/menus_bench.cpp:
// headless Chromium scrolls the same 100,000 rows of mixed heights (30, 48
// and 72 px, the same text, the Plex face) in an 800 px scrolling box whose
// rows have `content-visibility: auto`, one wheel step of 60 px a frame.
// The figure is DevTools' own: the renderer main thread's task time a frame
// (scroll, style, layout, pre-paint, paint, layerize), traced over 60
// frames; the breakdown goes in the context. Prints Google Benchmark's JSON
// shape for scripts/bancs, with the machine's load.
//   ORVATH_PAIRS=build/pairs ORVATH_OUTILS=build/outils node bench/liste_longue.mjs
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const { WebSocket } = await import(process.env.ORVATH_PAIRS + '/node_modules/ws/wrapper.mjs');
const outils = resolve(process.env.ORVATH_OUTILS || 'build/outils');
const plex = join(outils, 'node_modules/@ibm');
const images = 60;

const page = `<!doctype html><html><head><meta charset="utf-8"><style>
@font-face { font-family: "IBM Plex Sans"; font-weight: 400; src: url("file://${plex}/plex-sans/fonts/complete/woff2/IBMPlexSans-Regular.woff2"); }
* { box-sizing: border-box; }
body { margin: 0; width: 1280px; height: 800px; font-family: "IBM Plex Sans"; font-size: 16px; line-height: 1.3;
  background: linear-gradient(135deg, #f6e7dc, #e9e2f2 60%, #dde7f5); overflow: hidden; }
#liste { width: 1280px; height: 800px; overflow-y: scroll; }
.r { display: flex; align-items: center; padding-left: 16px; content-visibility: auto; contain-intrinsic-size: auto 40px; }
</style></head><body><div id="liste"></div><script>
const liste = document.getElementById('liste');
const h = (i) => i % 7 === 0 ? 72 : i % 3 === 0 ? 48 : 30;
const morceaux = [];
for (let i = 0; i < 100000; i++)
  morceaux.push('<div class="r" style="height:' + h(i) + 'px">Message ' + i + ' : une ligne de texte</div>');
liste.innerHTML = morceaux.join('');
const image = () => new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));
window.tracer = async (n) => { for (let i = 0; i < n; i++) { liste.scrollTop += 60; await image(); } };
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
const dossier = mkdtempSync(join(tmpdir(), 'orvath-banc-liste-'));
let chrome;
try {
  if (!existsSync(plex)) throw new Error('polices IBM Plex absentes : lancer scripts/installer-outils');
  writeFileSync(join(dossier, 'page.html'), page);
  chrome = spawn('chromium', ['--headless', '--no-sandbox', '--disable-gpu', '--hide-scrollbars',
    '--remote-debugging-port=0', '--user-data-dir=' + join(dossier, 'profil'), '--window-size=1280,800', 'about:blank'],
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
  await cdp.appel('Runtime.evaluate', { expression: 'document.fonts.ready.then(() => tracer(10))', awaitPromise: true });

  const evenements = [];
  const fini = new Promise((ok) => cdp.ecouter((e) => {
    if (e.method === 'Tracing.dataCollected') evenements.push(...e.params.value);
    if (e.method === 'Tracing.tracingComplete') ok();
  }));
  await cdp.appel('Tracing.start', { categories: 'devtools.timeline,toplevel', transferMode: 'ReportEvents' });
  await cdp.appel('Runtime.evaluate', { expression: `tracer(${images})`, awaitPromise: true });
  await cdp.appel('Tracing.end');
  await fini;
  cdp.fermer();

  // The renderer's main thread: its tasks, and the work DevTools names.
  const principal = evenements.find((e) => e.ph === 'M' && e.name === 'thread_name' && e.args.name === 'CrRendererMain');
  const sur = (e) => principal && e.pid === principal.pid && e.tid === principal.tid && e.ph === 'X';
  const somme = (noms) => evenements.filter((e) => sur(e) && noms.includes(e.name)).reduce((t, e) => t + (e.dur || 0), 0);
  const taches = somme(['RunTask', 'ThreadControllerImpl::RunTask']) / 1000 / images;
  for (const nom of ['FunctionCall', 'UpdateLayoutTree', 'Layout', 'PrePaint', 'Paint', 'Layerize'])
    contexte[nom] = somme([nom]) / 1000 / images;
  benchmarks.push({ name: 'menus/liste_100000_molette/chromium', run_name: 'menus/liste_100000_molette/chromium',
    run_type: 'iteration', iterations: images, real_time: taches, cpu_time: taches, time_unit: 'ms',
    charge: loadavg()[0] });
} catch (e) {
  contexte.erreur = String(e.message || e);
} finally {
  if (chrome && chrome.exitCode === null) {
    const parti = new Promise((ok) => chrome.on('exit', ok));
    chrome.kill('SIGKILL');
    await parti;
  }
  // Its helper processes may still write their profile for a moment.
  rmSync(dossier, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
}
console.log(JSON.stringify({ context: contexte, benchmarks }));
