// The peer of bench/saisie_bench.cpp: headless Chromium inserts one
// character into a text field holding the same text (a one-line <input>,
// and a <textarea> with the same 100 KB body, 600 px wide, 13 px IBM Plex
// Sans), through DevTools' Input.insertText, to its next animation frame.
// The figure is DevTools' own: the renderer main thread's task time for
// each insertion and its frame, traced over 60 insertions. Prints Google
// Benchmark's JSON shape for scripts/bancs, with the machine's load.
//   ORVATH_PAIRS=build/pairs ORVATH_OUTILS=build/outils node bench/saisie.mjs
import { avecChromium, plex, resultat } from './commun/chromium.mjs';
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

await avecChromium('saisie', page, 800, async ({ cdp, tracer, benchmarks, contexte }) => {
  await cdp.appel('Runtime.evaluate', { expression: 'document.fonts.ready', awaitPromise: true });
  const inserer = async (n) => {
    for (let i = 0; i < n; i++) {
      await cdp.appel('Input.insertText', { text: 'a' });
      await cdp.appel('Runtime.evaluate', { expression: 'image()', awaitPromise: true });
    }
  };
  for (const [id, texte, nom] of [['ligne', une_ligne, 'frappe_une_ligne'], ['corps', corps(), 'frappe_corps_100_ko']]) {
    await cdp.appel('Runtime.evaluate', { expression: `preparer(${JSON.stringify(id)}, ${JSON.stringify(texte)})`, awaitPromise: true });
    await inserer(5);
    const { taches, detail } = await tracer(insertions, ['UpdateLayoutTree', 'Layout', 'PrePaint', 'Paint', 'Layerize'],
      () => inserer(insertions));
    for (const [n, ms] of Object.entries(detail)) contexte[nom + '.' + n] = ms;
    benchmarks.push(resultat(`saisie/${nom}/chromium`, insertions, taches));
  }
});
