// The peer of bench/controles_bench.cpp: headless Chromium builds, styles,
// lays out and paints the same 200 controls in HTML and CSS (the same cells
// of ten controls, the same Plex faces), one new tree a frame. The figure is
// DevTools' own: the renderer main thread's task time a frame (DOM building,
// style, layout, pre-paint, paint, layerize), traced over 60 frames; the
// breakdown goes in the context. Prints Google Benchmark's JSON shape for
// scripts/bancs, with the machine's load.
//   ORVATH_PAIRS=build/pairs ORVATH_OUTILS=build/outils node bench/controles.mjs
import { avecChromium, plex, resultat } from './commun/chromium.mjs';
const images = 60;

function cellule(i) {
  const sortes = ['primaire', 'secondaire', 'simple', 'danger', 'discret', 'accent'];
  return `<div class="cellule">
  <div class="bouton verre ${sortes[i % 6]}"><div class="couche"></div><div class="voile"></div><span>Valider</span></div>
  <div class="bouton plein"><div class="relief r1"></div><div class="relief r2"></div><div class="relief r3"></div><div class="relief r4"></div><div class="relief r5"></div><span>Annuler</span></div>
  <div class="bascule"><div class="textes"><span>Sons des messages</span></div><div class="piste${i % 2 ? '' : ' on'}"><div class="bouton-rond"><div class="face"></div></div></div></div>
  <div class="case"><div class="boite${i % 3 ? '' : ' cochee'}">${i % 3 ? '' : '✓'}</div><span>Se souvenir</span></div>
  <div class="curseur"><div class="rail"><div class="plein" style="width:${5 * i}%"></div><div class="rond" style="left:${5 * i}%"><div class="face"></div></div></div></div>
  <div class="fermer"><div class="couche"></div><span>×</span></div>
  <div class="pastille ton${i % 4}"><div class="teinte"></div><span>Statut</span></div>
  <div class="compteur">${i * 7 > 99 ? '99+' : i * 7}</div>
  <div class="rail-item"><div class="survol"></div><div class="icone">◯${i ? `<div class="badge">${i}</div>` : ''}</div><span>Messages</span></div>
  <div class="ligne"><div class="survol"></div><div class="icone">▭</div><span class="etiquette">Une conversation au nom un peu long</span></div>
</div>`;
}

const page = `<!doctype html><html><head><meta charset="utf-8"><style>
@font-face { font-family: "IBM Plex Sans"; font-weight: 400; src: url("file://${plex}/plex-sans/fonts/complete/woff2/IBMPlexSans-Regular.woff2"); }
@font-face { font-family: "IBM Plex Sans"; font-weight: 500; src: url("file://${plex}/plex-sans/fonts/complete/woff2/IBMPlexSans-Medium.woff2"); }
@font-face { font-family: "IBM Plex Sans"; font-weight: 600; src: url("file://${plex}/plex-sans/fonts/complete/woff2/IBMPlexSans-SemiBold.woff2"); }
* { box-sizing: border-box; }
body { margin: 0; width: 1280px; height: 800px; font-family: "IBM Plex Sans"; font-size: 13px; line-height: 1.3;
  background: linear-gradient(135deg, #f6e7dc, #e9e2f2 60%, #dde7f5); }
#page { display: flex; flex-wrap: wrap; gap: 8px; width: 1280px; height: 800px; }
.cellule { display: flex; flex-direction: column; gap: 4px; width: 240px; }
.bouton { position: relative; display: flex; align-items: center; justify-content: center; gap: 6px; height: 44px;
  border-radius: 100px; padding: 0 18px; font-weight: 600; white-space: nowrap; flex: 0 0 auto; cursor: pointer; }
.bouton span { position: relative; }
.verre .couche { position: absolute; inset: 0; border-radius: 100px; background: rgba(255,255,255,.55);
  box-shadow: 0 10px 13px -12px rgba(0,0,0,.3), inset 0 1px 0 rgba(255,255,255,.6); }
.verre.primaire .couche, .verre.accent .couche { background: rgba(30,30,34,.86); }
.verre .voile { position: absolute; inset: 0; border-radius: 100px; }
.verre:hover .voile { background: rgba(255,255,255,.1); }
.plein { background: #fff; border: 1px solid rgba(0,0,0,.08); box-shadow: 0 1px 1.5px rgba(0,0,0,.2); padding: 0 16px; }
.relief { position: absolute; inset: 0; border-radius: 100px; }
.r1 { background: linear-gradient(180deg, rgba(255,255,255,.12) 0%, rgba(255,255,255,0) 50%); opacity: .58; }
.r2 { background: linear-gradient(180deg, rgba(0,0,0,0) 50%, rgba(0,0,0,.04) 100%); }
.r3 { border-top: 1px solid rgba(255,255,255,.8); }
.r4 { border-bottom: 1px solid rgba(0,0,0,.06); }
.r5 { background: linear-gradient(180deg, rgba(0,0,0,.13) 0%, rgba(0,0,0,0) 45%); opacity: 0; }
.bascule { display: flex; align-items: center; gap: 12px; width: 100%; }
.textes { display: flex; flex-direction: column; flex: 1 1 0; min-width: 0; gap: 2px; }
.piste { position: relative; width: 36px; height: 20px; border-radius: 9999px; background: #d9d4d0;
  box-shadow: inset 0 1px 1.5px rgba(0,0,0,.12); flex: 0 0 auto; }
.piste.on { background: #c2410c; box-shadow: inset 0 1px 1.5px rgba(0,0,0,.12), 0 0 5px rgba(194,65,12,.45); }
.bouton-rond { position: absolute; top: 1px; left: 1px; width: 16px; height: 16px; border-radius: 9999px;
  box-shadow: 0 1px 1.5px rgba(0,0,0,.18); background: rgba(255,255,255,.5); }
.on .bouton-rond { left: 17px; }
.face { position: absolute; inset: 0; border-radius: 9999px; background: linear-gradient(180deg, #fff, #ededed); }
.case { display: flex; align-items: center; gap: 8px; }
.boite { width: 16px; height: 16px; border-radius: 4px; border: 1px solid rgba(0,0,0,.15); display: flex;
  align-items: center; justify-content: center; box-shadow: inset 0 1px 1.5px rgba(0,0,0,.1); color: #fff; font-size: 11px; }
.boite.cochee { background: #c2410c; border-color: #c2410c; box-shadow: 0 0 3px rgba(194,65,12,.45); }
.curseur { display: flex; align-items: center; width: 100%; height: 20px; min-width: 120px; padding: 0 8px; }
.rail { position: relative; width: 100%; height: 4px; border-radius: 9999px; background: #d9d4d0;
  box-shadow: inset 0 1px 1.5px rgba(0,0,0,.1); }
.rail .plein { position: absolute; top: 0; left: -8px; height: 100%; padding-left: 8px; border-radius: 9999px;
  background: #c2410c; box-shadow: 0 0 3px rgba(194,65,12,.45); }
.rail .rond { position: absolute; top: 50%; margin: -8px 0 0 -8px; width: 16px; height: 16px; border-radius: 9999px;
  border: 1px solid rgba(0,0,0,.06); box-shadow: 0 1px 1.5px rgba(0,0,0,.15); }
.fermer { position: relative; width: 28px; height: 28px; border-radius: 9999px; display: flex; align-items: center;
  justify-content: center; flex: 0 0 auto; }
.fermer .couche { position: absolute; inset: 0; border-radius: 9999px; background: rgba(255,255,255,.55);
  box-shadow: 0 10px 13px -12px rgba(0,0,0,.3); }
.fermer span { position: relative; }
.pastille { position: relative; display: flex; align-items: center; gap: 4px; padding: 2px 8px; border-radius: 100px;
  font-size: 10px; font-weight: 600; white-space: nowrap; background: rgba(255,255,255,.4); align-self: flex-start; }
.pastille .teinte { position: absolute; inset: 0; border-radius: 100px; }
.ton0 .teinte { background: rgba(22,163,74,.14); } .ton1 .teinte { background: rgba(217,119,6,.14); }
.ton2 .teinte { background: rgba(220,38,38,.14); } .ton3 .teinte { background: rgba(37,99,235,.14); }
.pastille span { position: relative; }
.compteur { display: flex; align-items: center; justify-content: center; height: 18px; min-width: 18px; padding: 0 5px;
  border-radius: 9999px; background: #c2410c; color: #fff; font-size: 10px; font-weight: 600; align-self: flex-start; }
.rail-item { position: relative; display: flex; flex-direction: column; align-items: center; justify-content: center;
  gap: 3px; width: 100%; min-height: 52px; border-radius: 14px; font-size: 10px; font-weight: 500; }
.survol { position: absolute; inset: 0; border-radius: 14px; background: rgba(0,0,0,.04); opacity: 0; }
.icone { position: relative; height: 22px; display: flex; align-items: center; }
.badge { position: absolute; top: -6px; left: 14px; padding: 1px 4px; border-radius: 100px; background: #c2410c;
  color: #fff; font-weight: 600; white-space: nowrap; }
.ligne { position: relative; display: flex; align-items: center; gap: 10px; width: 100%; height: 28px; padding: 0 10px;
  border-radius: 14px; }
.etiquette { flex: 1 1 0; min-width: 0; overflow: hidden; white-space: nowrap; text-overflow: ellipsis; }
</style></head><body><div id="page"></div><script>
const balisage = ${JSON.stringify(Array.from({ length: 20 }, (_, i) => cellule(i)).join(''))};
const page = document.getElementById('page');
const image = () => new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));
window.tracer = async (n) => { for (let i = 0; i < n; i++) { page.innerHTML = balisage; await image(); } };
</script></body></html>`;

await avecChromium('controles', page, 1280, async ({ cdp, tracer, benchmarks, contexte }) => {
  await cdp.appel('Runtime.evaluate', { expression: 'document.fonts.ready.then(() => tracer(20))', awaitPromise: true });
  const { taches, detail } = await tracer(images, ['FunctionCall', 'ParseHTML', 'UpdateLayoutTree', 'Layout', 'PrePaint',
    'Paint', 'Layerize'], () => cdp.appel('Runtime.evaluate', { expression: `tracer(${images})`, awaitPromise: true }));
  Object.assign(contexte, detail);
  benchmarks.push(resultat('controles/200_controles_image/chromium', images, taches,
    { items_per_second: 200 * 1000 / taches }));
});
