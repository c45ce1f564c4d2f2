// The peer of "menus/liste_100000_molette" in bench/menus_bench.cpp:
// headless Chromium scrolls the same 100,000 rows of mixed heights (30, 48
// and 72 px, the same text, the Plex face) in an 800 px scrolling box whose
// rows have `content-visibility: auto`, one wheel step of 60 px a frame.
// The figure is DevTools' own: the renderer main thread's task time a frame
// (scroll, style, layout, pre-paint, paint, layerize), traced over 60
// frames; the breakdown goes in the context. Prints Google Benchmark's JSON
// shape for scripts/bancs, with the machine's load.
//   ORVATH_PAIRS=build/pairs ORVATH_OUTILS=build/outils node bench/liste_longue.mjs
import { avecChromium, plex, resultat } from './commun/chromium.mjs';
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

await avecChromium('liste', page, 1280, async ({ cdp, tracer, benchmarks, contexte }) => {
  await cdp.appel('Runtime.evaluate', { expression: 'document.fonts.ready.then(() => tracer(10))', awaitPromise: true });
  const { taches, detail } = await tracer(images, ['FunctionCall', 'UpdateLayoutTree', 'Layout', 'PrePaint', 'Paint',
    'Layerize'], () => cdp.appel('Runtime.evaluate', { expression: `tracer(${images})`, awaitPromise: true }));
  Object.assign(contexte, detail);
  benchmarks.push(resultat('menus/liste_100000_molette/chromium', images, taches));
});
