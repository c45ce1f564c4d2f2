// The npm packages of the relay, taken from the folder named by ORVATH_PAIRS
// (its node_modules is installed by scripts/installer-pairs). ESM ignores
// NODE_PATH, so they are imported through absolute paths.
import { existsSync } from 'node:fs';

export const dossier_des_paquets = process.env.ORVATH_PAIRS ? process.env.ORVATH_PAIRS + '/node_modules' : null;

export function paquets_presents() {
  return dossier_des_paquets !== null && existsSync(dossier_des_paquets + '/@noble/post-quantum') && existsSync(dossier_des_paquets + '/ws');
}

if (!paquets_presents()) {
  throw new Error('ORVATH_PAIRS doit nommer un dossier dont node_modules contient @noble/post-quantum et ws (scripts/installer-pairs)');
}

const { ml_kem1024 } = await import(dossier_des_paquets + '/@noble/post-quantum/ml-kem.js');
const { ml_dsa87 } = await import(dossier_des_paquets + '/@noble/post-quantum/ml-dsa.js');
const { WebSocketServer, WebSocket } = await import(dossier_des_paquets + '/ws/wrapper.mjs');

export { ml_kem1024, ml_dsa87, WebSocketServer, WebSocket };
