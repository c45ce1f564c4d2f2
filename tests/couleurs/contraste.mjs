// Contrast ratios of pairs of 8-bit colours by npm's wcag-contrast, for the
// kit's contrast test. Input: one pair a line, "RRGGBB RRGGBB". Output: one
// ratio a line, written with every digit JavaScript gives (shortest
// round-trip form). The package is taken from ORVATH_PAIRS/node_modules.
import { readFileSync, writeFileSync } from 'node:fs';

const { rgb } = await import(process.env.ORVATH_PAIRS + '/node_modules/wcag-contrast/dist/index.m.js');
const octets = (hex) => [parseInt(hex.slice(0, 2), 16), parseInt(hex.slice(2, 4), 16), parseInt(hex.slice(4, 6), 16)];
const sorties = [];
for (const ligne of readFileSync(process.argv[2], 'utf8').split('\n')) {
  if (ligne === '') continue;
  const [a, b] = ligne.split(' ');
  sorties.push(String(rgb(octets(a), octets(b))));
}
writeFileSync(process.argv[3], sorties.join('\n') + '\n');
