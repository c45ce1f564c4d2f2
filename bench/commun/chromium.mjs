// Headless Chromium as the browser peer of a benchmark: started on a page
// of the caller's, driven through a small DevTools client, traced, and
// stopped with its profile removed. The figures are DevTools' own: the
// renderer main thread's task time, and the work it names.
//
//   await avecChromium('saisie', page, 800, async ({ cdp, tracer, benchmarks, contexte }) => {
//     const { taches } = await tracer(n, ['Layout'], async () => { ... n frames ... });
//     benchmarks.push(resultat('saisie/frappe/chromium', n, taches));
//   });
//
// Prints Google Benchmark's JSON shape for scripts/bancs, with the
// machine's load; a failure is given in the context, never thrown.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const { WebSocket } = await import(process.env.ORVATH_PAIRS + '/node_modules/ws/wrapper.mjs');
const outils = resolve(process.env.ORVATH_OUTILS || 'build/outils');

// The IBM Plex packages of the npm tools, for the pages' @font-face rules.
export const plex = join(outils, 'node_modules/@ibm');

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

// Traces what `action` does, `n` times over: the renderer main thread's
// task time for one, in ms, and that of each work named in `noms`.
async function tracer(cdp, n, noms, action) {
  const evenements = [];
  const fini = new Promise((ok) => cdp.ecouter((e) => {
    if (e.method === 'Tracing.dataCollected') evenements.push(...e.params.value);
    if (e.method === 'Tracing.tracingComplete') ok();
  }));
  await cdp.appel('Tracing.start', { categories: 'devtools.timeline,toplevel', transferMode: 'ReportEvents' });
  await action();
  await cdp.appel('Tracing.end');
  await fini;
  const principal = evenements.find((e) => e.ph === 'M' && e.name === 'thread_name' && e.args.name === 'CrRendererMain');
  const sur = (e) => principal && e.pid === principal.pid && e.tid === principal.tid && e.ph === 'X';
  const somme = (quoi) => evenements.filter((e) => sur(e) && quoi.includes(e.name)).reduce((t, e) => t + (e.dur || 0), 0);
  const detail = {};
  for (const nom of noms) detail[nom] = somme([nom]) / 1000 / n;
  return { taches: somme(['RunTask', 'ThreadControllerImpl::RunTask']) / 1000 / n, detail };
}

// One benchmark line of `n` iterations taking `ms` each.
export function resultat(nom, n, ms, autres = {}) {
  return { name: nom, run_name: nom, run_type: 'iteration', iterations: n, real_time: ms, cpu_time: ms,
    time_unit: 'ms', ...autres, charge: loadavg()[0] };
}

// Starts Chromium on `page` (HTML text) in a window `largeur` × 800, waits
// for its load, runs `corps` and prints what it measured.
export async function avecChromium(nom, page, largeur, corps) {
  const benchmarks = [];
  const contexte = { load: loadavg() };
  const dossier = mkdtempSync(join(tmpdir(), `orvath-banc-${nom}-`));
  let chrome;
  try {
    if (!existsSync(plex)) throw new Error('polices IBM Plex absentes : lancer scripts/installer-outils');
    writeFileSync(join(dossier, 'page.html'), page);
    chrome = spawn('chromium', ['--headless', '--no-sandbox', '--disable-gpu', '--hide-scrollbars',
      '--remote-debugging-port=0', '--user-data-dir=' + join(dossier, 'profil'), `--window-size=${largeur},800`,
      'about:blank'], { stdio: ['ignore', 'ignore', 'pipe'], detached: true });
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
    await corps({ cdp, benchmarks, contexte, tracer: (n, noms, action) => tracer(cdp, n, noms, action) });
    cdp.fermer();
  } catch (e) {
    contexte.erreur = String(e.message || e);
  } finally {
    if (chrome && chrome.exitCode === null) {
      const parti = new Promise((ok) => chrome.on('exit', ok));
      // Its whole process group: helper processes left alive would go on
      // writing into the profile being removed.
      try { process.kill(-chrome.pid, 'SIGKILL'); } catch { chrome.kill('SIGKILL'); }
      await parti;
    }
    // The group's last processes may still write for a moment.
    rmSync(dossier, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  }
  console.log(JSON.stringify({ context: contexte, benchmarks }));
}
