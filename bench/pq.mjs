// @noble/post-quantum on the operations of bench/pq_bench.cpp, printed in
// Google Benchmark's JSON shape for scripts/bancs.
const racine = process.env.ORVATH_PAIRS + '/node_modules/@noble/post-quantum/';
const { ml_kem1024 } = await import(racine + 'ml-kem.js');
const { ml_dsa87 } = await import(racine + 'ml-dsa.js');

const suite = (n, depart) => Uint8Array.from({ length: n }, (_, i) => (depart + 7 * i) & 0xff);

// Runs `operation` for about a second after a warm-up; ns per call.
function mesurer(operation) {
  for (let i = 0; i < 20; i++) operation(i);
  let iterations = 0;
  const debut = process.hrtime.bigint();
  let ecoule = 0n;
  while (ecoule < 1_000_000_000n) {
    operation(iterations++);
    ecoule = process.hrtime.bigint() - debut;
  }
  return Number(ecoule) / iterations;
}

const kem = ml_kem1024.keygen(suite(64, 2));
const chiffre = ml_kem1024.encapsulate(ml_kem1024.keygen(suite(64, 4)).publicKey, suite(32, 5));
const cleDecaps = ml_kem1024.keygen(suite(64, 4)).secretKey;
const dsa = ml_dsa87.keygen(suite(32, 7));
const dsaVerif = ml_dsa87.keygen(suite(32, 9));
const messageVerif = suite(32, 10);
const signatureVerif = ml_dsa87.sign(messageVerif, dsaVerif.secretKey, { extraEntropy: false });

const operations = {
  'mlkem1024/keygen': (i) => {
    const g = suite(64, 1);
    g[0] = i;
    ml_kem1024.keygen(g);
  },
  'mlkem1024/encaps': (i) => {
    const m = suite(32, 3);
    m[0] = i;
    ml_kem1024.encapsulate(kem.publicKey, m);
  },
  'mlkem1024/decaps': () => ml_kem1024.decapsulate(chiffre.cipherText, cleDecaps),
  'mldsa87/keygen': (i) => {
    const g = suite(32, 6);
    g[0] = i;
    ml_dsa87.keygen(g);
  },
  'mldsa87/sign': (i) => {
    const m = suite(32, 8);
    m[0] = i;
    ml_dsa87.sign(m, dsa.secretKey, { extraEntropy: false });
  },
  'mldsa87/verify': () => ml_dsa87.verify(signatureVerif, messageVerif, dsaVerif.publicKey),
};

const benchmarks = [];
for (const [nom, operation] of Object.entries(operations)) {
  const ns = mesurer(operation);
  benchmarks.push({
    name: nom + '/noble',
    run_name: nom + '/noble',
    run_type: 'iteration',
    real_time: ns,
    cpu_time: ns,
    time_unit: 'ns',
    items_per_second: 1e9 / ns,
  });
}
process.stdout.write(JSON.stringify({ benchmarks }, null, 1) + '\n');
