// The MP4 values that mp4box.js (an independent reader of the ISO base
// media file format) finds in each file named on the command line, one JSON
// line a file: the first track header with a width gives the size, the
// movie header the duration in seconds.
//
//   node infos_mp4box.mjs NODE_MODULES FILE...

import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import { join } from 'node:path';

const [modules, ...fichiers] = process.argv.slice(2);
const { createFile, Log } = await import(pathToFileURL(join(modules, 'mp4box/dist/mp4box.all.mjs')).href);
Log.setLogLevel(Log.error);
for (const fichier of fichiers) {
  const octets = readFileSync(fichier);
  const tampon = octets.buffer.slice(octets.byteOffset, octets.byteOffset + octets.byteLength);
  tampon.fileStart = 0;
  const mp4 = createFile();
  let infos = null;
  mp4.onReady = (i) => { infos = i; };
  mp4.appendBuffer(tampon);
  mp4.flush();
  if (!infos) {
    console.log(JSON.stringify({ fichier, erreur: true }));
    continue;
  }
  const piste = infos.tracks.find((p) => p.track_width > 0);
  console.log(JSON.stringify({
    fichier,
    largeur: piste ? Math.trunc(piste.track_width) : 0,
    hauteur: piste ? Math.trunc(piste.track_height) : 0,
    duree: infos.timescale ? infos.duration / infos.timescale : 0,
    version: mp4.moov.mvhd.version,
  }));
}
