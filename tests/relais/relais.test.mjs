// Tests of the local relay, driven by the honest client of client.mjs over
// real loopback HTTP and WebSocket connections to a relay started as a
// child process. Run with `node --test tests/relais/` and ORVATH_PAIRS set.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import { existsSync } from 'node:fs';
import net from 'node:net';
import { after, before, describe, test } from 'node:test';

const PAIRS = process.env.ORVATH_PAIRS;
const present = PAIRS && existsSync(PAIRS + '/node_modules/@noble/post-quantum') && existsSync(PAIRS + '/node_modules/ws');

// Without the packages the suite is skipped with the reason, except under
// CI=true where it fails: a green CI run never hides a suite that did not run.
const absents = 'ORVATH_PAIRS/node_modules absent : lancer scripts/installer-pairs <dossier> et exporter ORVATH_PAIRS';
const sous_ci = ['true', 'TRUE', 'True', '1'].includes(process.env.CI ?? '');

if (!present && sous_ci) {
  test('relais local', () => assert.fail('absent sous CI : ' + absents));
} else if (!present) {
  test('relais local', { skip: absents }, () => {});
} else {
  await suites();
}

async function suites() {
  const { en_base64, depuis_base64, depuis_base64_octets } = await import('./base64.mjs');
  const { encoder_canonique, decoder_canonique, entier_gros_boutiste } = await import('./canonique.mjs');
  const { json_canonique, json_canonique_octets, lire_json, lire_json_octets, lire_json_canonique, OctetsEnBase64, TexteEnOctets, Reel } =
    await import('./json_canonique.mjs');
  const { zeros_de_tete, chercher_preuve, preuve_valide, condensat_de_preuve } = await import('./preuve.mjs');
  const { paire_du_relais, ouvrir_accord } = await import('./transport.mjs');
  const { encapsuler, ouvrir_gcm, nouvel_appareil, simple } = await import('./client.mjs');
  const { lancer_relais } = await import('./lancement.mjs');

  // A suite that hangs fails on its own, well before the CTest limit.
  const DELAI_MAX_MS = 120_000;
  const jeton = () => crypto.randomBytes(32);
  const attendre = (ms) => new Promise((r) => setTimeout(r, ms));

  describe('JSON canonique', { timeout: DELAI_MAX_MS }, () => {
    test('écrit la forme canonique', () => {
      const cas = [
        ['{"b":1,"a":[true,null],"c":{"z":"x","y":2.5}}', '{"a":[true,null],"b":1,"c":{"y":2.5,"z":"x"}}'],
        ['{"B":0,"a":0,"ab":0,"\u00e9":0,"Z":0}', '{"B":0,"Z":0,"a":0,"ab":0,"\u00e9":0}'],
        ['[1.0,0.1,1e-5,1e-6,1e16,1.5e300,-0.0,100]', '[1.0,0.1,0.00001,1e-6,1e+16,1.5e+300,-0.0,100]'],
        ['[18446744073709551615,-9223372036854775808]', '[18446744073709551615,-9223372036854775808]'],
        ['"a/b\\"\\t\\u0001\\u001f\\u00e9"', '"a/b\\"\\t\\u0001\\u001f\u00e9"'],
        ['{ "x" : [ ] , "y" : { } }', '{"x":[],"y":{}}'],
        ['{"a":1,"a":2,"b":3}', '{"a":2,"b":3}'],
      ];
      for (const [entree, attendu] of cas) assert.equal(json_canonique(lire_json(entree)), attendu, entree);
      assert.equal(json_canonique({ r: new Reel(3), n: 3, g: 2n ** 64n - 1n }), '{"g":18446744073709551615,"n":3,"r":3.0}');
    });

    test('refuse ce qui n\'est pas un texte JSON', () => {
      for (const texte of ['', '{', '[1,]', '{"a":1,}', '01', '1.', '.5', '"\u0001"', '"\\x"', 'nul', '[1] x', '{"a" 1}', '1e999']) {
        assert.throws(() => lire_json(texte), undefined, JSON.stringify(texte));
      }
      assert.throws(() => lire_json('['.repeat(600) + ']'.repeat(600)));
    });

    test('la lecture en un passage juge canonique exactement ce que la réécriture redonne', () => {
      const long = 'QUJD'.repeat(300);
      const textes = [
        '{"a":[true,null],"b":1,"c":{"y":2.5,"z":"x"}}', '{"b":1,"a":2}', '{"a":1,"a":2}', '{"a":1, "b":2}', ' {}', '{}\n',
        '[1.0,0.1,0.00001,1e-6,1e+16,-0.0,100]', '[1.00]', '[1e5]', '[1E+16]', '[-0]', '[18446744073709551615]', '[18446744073709551616]',
        '"a/b\\"\\t\\u0001\\u001f\u00e9"', '"\\/"', '"\\u0041"', '"\\u001F"', '"\\u0008"', '"\\b"', '"\\u000b"', '"\\ud83d\\ude00"',
        '{"B":0,"Z":0,"a":0,"ab":0,"\u00e9":0}', '{"\u00e9":0,"a":0}', '[01]', '[1.]', '"\u0001"', '"\\x"', '[1] x', 'nul', '',
        `{"donnees":"${long}","n":1}`, `{"donnees":"${long}\u0001${long}"}`, `{"donnees":"${long}\u00e9"}`, `{"donnees":"${long}\\/"}`,
        `{"donnees":"${long}", "n":1}`,
      ];
      const jugement = (lire) => {
        try {
          return lire();
        } catch {
          return 'illisible';
        }
      };
      for (const texte of textes) {
        for (const decalage of [0, 1, 2, 3]) {
          // The same bytes at every alignment: the fast scans read words.
          const place = Buffer.alloc(decalage + Buffer.byteLength(texte));
          place.write(texte, decalage);
          const octets = place.subarray(decalage);
          const attendu = jugement(() => json_canonique_octets(lire_json_octets(octets)).equals(octets));
          assert.equal(jugement(() => lire_json_canonique(octets).canonique), attendu, texte.slice(0, 40));
          assert.equal(jugement(() => lire_json_canonique(octets, { texte_long: 64 }).canonique), attendu, texte.slice(0, 40));
        }
      }
      // Invalid UTF-8 inside a long string that stays bytes.
      const mauvais = Buffer.from(`{"d":"${long}"}`);
      mauvais[100] = 0xc3;
      assert.throws(() => lire_json_canonique(mauvais, { texte_long: 64 }));
      const lu = lire_json_canonique(Buffer.from(`{"d":"${long}","e":"court"}`), { texte_long: 64 }).valeur;
      assert.ok(lu.get('d') instanceof TexteEnOctets);
      assert.equal(lu.get('d').toString(), long);
      assert.equal(lu.get('e'), 'court');
    });

    test('des octets écrits en Base64 dans le texte canonique', () => {
      for (const n of [0, 1, 2, 3, 4, 5, 4096, (1 << 20) + 16]) {
        const octets = crypto.randomBytes(n);
        const attendu = `{"a":[1,"${octets.toString('base64')}"],"b":"${octets.toString('base64')}","c":"é"}`;
        const valeur = { c: 'é', b: new OctetsEnBase64(octets), a: [1n, new OctetsEnBase64(octets)] };
        assert.equal(json_canonique_octets(valeur).toString('utf8'), attendu, `${n} octets`);
        assert.equal(json_canonique(valeur), attendu);
      }
    });
  });

  describe('Base64 strict et champs canoniques', { timeout: DELAI_MAX_MS }, () => {
    test('un seul texte accepté par suite d\'octets', () => {
      const cas = [
        ['AAEC', [0, 1, 2]],
        ['AA==', [0]],
        ['', []],
        ['AB==', null], // non-zero padding bits
        ['AA=', null],
        ['AA', null],
        ['AA==AA==', null],
        ['A-_B', null],
        ['AA A', null],
        ['AAEC\n', null],
      ];
      for (const [texte, attendu] of cas) {
        const lu = depuis_base64(texte);
        assert.deepEqual(lu === null ? null : [...lu], attendu, texte);
      }
      assert.equal(depuis_base64('AAE\u0141'), null); // a character that latin1 would cut down to "A"
    });

    test('un long texte se décode depuis ses octets, à toute position', () => {
      for (const n of [3, 4, 5, 1000, (1 << 20) + 16]) {
        const octets = crypto.randomBytes(n);
        const texte = Buffer.from(octets.toString('base64'));
        for (const decalage of [0, 1]) {
          const place = Buffer.alloc(texte.length + decalage);
          texte.copy(place, decalage);
          const vue = place.subarray(decalage);
          assert.ok(depuis_base64_octets(vue).equals(octets), `${n} octets, décalage ${decalage}`);
          for (const [position, caractere] of [[0, 0x2d], [Math.floor(vue.length / 2), 0x5f], [vue.length - 1, 0x0a], [1, 0x3d]]) {
            const abime = Buffer.from(vue);
            abime[position] = caractere;
            assert.equal(depuis_base64_octets(abime), null, `${n} octets, ${caractere} en ${position}`);
          }
        }
      }
    });

    test('encodage canonique et découpage', () => {
      const octets = encoder_canonique(['zerval1-piece', 3n]);
      assert.equal(octets.toString('hex'), '0000000d' + Buffer.from('zerval1-piece').toString('hex') + '00000008' + '0000000000000003');
      assert.deepEqual(decoder_canonique(octets, 2).map((c) => c.length), [13, 8]);
      assert.equal(decoder_canonique(octets, 1), null);
      assert.equal(decoder_canonique(octets, 3), null);
      assert.equal(decoder_canonique(octets.subarray(0, octets.length - 1), 2), null);
    });
  });

  describe('Preuve de travail', { timeout: DELAI_MAX_MS }, () => {
    test('bits nuls de tête', () => {
      const cas = [
        [[0x01], 7],
        [[0x00, 0x80], 8],
        [[0x80], 0],
        [[0x00, 0x00, 0x0f], 20],
        [new Array(32).fill(0), 256],
      ];
      for (const [octets, n] of cas) assert.equal(zeros_de_tete(Buffer.from(octets.concat(new Array(32 - octets.length).fill(0xff)))), n);
    });

    test('la preuve est le plus petit compteur qui atteint la difficulté', () => {
      const defi = Buffer.from('défi de test');
      assert.deepEqual([...chercher_preuve(defi, 0)], [0, 0, 0, 0, 0, 0, 0, 0]);
      const preuve = chercher_preuve(defi, 8);
      const c = preuve.readBigUInt64BE(0);
      assert.equal(condensat_de_preuve(defi, c)[0], 0);
      for (let i = 0n; i < c; i++) assert.notEqual(condensat_de_preuve(defi, i)[0], 0);
      assert.ok(preuve_valide(defi, 8, preuve));
      // A later counter that also meets the difficulty is not the proof.
      let plus_loin = c + 1n;
      while (condensat_de_preuve(defi, plus_loin)[0] !== 0) plus_loin++;
      assert.ok(!preuve_valide(defi, 8, entier_gros_boutiste(plus_loin, 8)));
      assert.ok(!preuve_valide(defi, 9, preuve) || zeros_de_tete(condensat_de_preuve(defi, c)) >= 9);
      assert.ok(!preuve_valide(defi, 8, preuve.subarray(0, 7)));
    });
  });

  describe('Accord de transport', { timeout: DELAI_MAX_MS }, () => {
    test('la clé du relais ouvre ce que le client encapsule avec une autre bibliothèque', () => {
      const paire = paire_du_relais(crypto.randomBytes(96));
      assert.equal(paire.publique.length, 1600);
      const client = encapsuler(paire.publique);
      const relais = ouvrir_accord(paire, client.E, client.C);
      assert.ok(relais.k_req.equals(client.k_req));
      assert.ok(relais.k_resp.equals(client.k_resp));
      assert.ok(!client.k_req.equals(client.k_resp));
      // Another relay key gives other keys; a zero X25519 share is refused.
      const autre = ouvrir_accord(paire_du_relais(crypto.randomBytes(96)), client.E, client.C);
      assert.ok(!autre.k_req.equals(client.k_req));
      assert.equal(ouvrir_accord(paire, Buffer.alloc(32), client.C), null);
      assert.equal(ouvrir_accord(paire, client.E, client.C.subarray(1)), null);
    });

    test('la même graine donne la même clé publique', () => {
      const secret = crypto.randomBytes(96);
      assert.ok(paire_du_relais(secret).publique.equals(paire_du_relais(Buffer.from(secret)).publique));
    });
  });

  describe('Démarrage et arrêt', { timeout: DELAI_MAX_MS }, () => {
    test('annonce son port, sa clé et son jeton, et n\'écoute que 127.0.0.1', async () => {
      const r = await lancer_relais();
      try {
        assert.ok(Number.isInteger(r.annonce.port) && r.annonce.port > 0);
        assert.equal(r.annonce.cle.length, 2136);
        assert.equal(r.cle.length, 1600);
        assert.match(r.annonce.controle, /^[0-9a-f]{48}$/);
        const joindre = (hote) =>
          new Promise((resoudre) => {
            const s = net.connect(r.annonce.port, hote, () => (s.destroy(), resoudre(true)));
            s.on('error', () => resoudre(false));
          });
        assert.equal(await joindre('127.0.0.1'), true);
        assert.equal(await joindre('127.0.0.2'), false);
      } finally {
        await r.arreter();
      }
    });

    test('garde la clé qu\'on lui donne et refuse un secret mal formé', async () => {
      const secret = en_base64(crypto.randomBytes(96));
      const [a, b, c, d] = await Promise.all([
        lancer_relais([], { ORVATH_RELAIS_SECRET: secret }),
        lancer_relais(['--secret', secret]),
        lancer_relais(),
        lancer_relais(),
      ]);
      assert.equal(a.annonce.cle, b.annonce.cle);
      assert.ok(paire_du_relais(depuis_base64(secret)).publique.equals(a.cle));
      // Without a key, every start draws its own.
      assert.notEqual(c.annonce.cle, d.annonce.cle);
      await Promise.all([a, b, c, d].map((x) => x.arreter()));
      await assert.rejects(lancer_relais(['--secret', en_base64(crypto.randomBytes(95))]));
    });

    test('s\'arrête quand son entrée se ferme, et sur SIGTERM', async () => {
      const a = await lancer_relais();
      a.processus.stdin.end();
      assert.deepEqual(await a.fin, { code: 0, signal: null });
      const b = await lancer_relais();
      b.processus.kill('SIGTERM');
      assert.equal((await b.fin).code, 0);
    });
  });

  describe('Requêtes scellées', { timeout: DELAI_MAX_MS }, () => {
    let r;
    let client;
    let appareil;
    before(async () => {
      r = await lancer_relais(['--difficulte', '4']);
      client = r.client;
      appareil = await client.inscrire();
    });
    after(() => r.arreter());

    test('une réponse scellée ne s\'ouvre que pour le chemin, l\'heure et le statut de la requête', async () => {
      const p = client.preparer('/v1/defi', {});
      const rep = await client.envoyer(p);
      assert.equal(rep.statut, 200);
      assert.equal(rep.entetes['content-type'], 'application/x-zerval-sealed');
      assert.ok(rep.ouverte);
      assert.equal(depuis_base64(rep.r.defi).length, 32);
      const ad = (chemin, t, statut) => encoder_canonique(['zerval1-reponse', 'POST', chemin, BigInt(t), BigInt(statut)]);
      assert.notEqual(ouvrir_gcm(p.k_resp, ad('/v1/defi', p.t, 200), rep.brut), null);
      for (const [chemin, t, statut] of [['/v1/depot', p.t, 200], ['/v1/defi', p.t + 1, 200], ['/v1/defi', p.t, 201]]) {
        assert.equal(ouvrir_gcm(p.k_resp, ad(chemin, t, statut), rep.brut), null);
      }
    });

    test('refuse en clair ce qu\'il ne peut pas ouvrir', async () => {
      const cas = [
        ['en-tête écrit en minuscules', { entetes: { 'X-Zerval-Heure': null, 'x-zerval-heure': String(Date.now()) } }],
        ['Content-Type autre', { entetes: { 'Content-Type': 'application/json' } }],
        ['heure avec un zéro de tête', { entetes: { 'X-Zerval-Heure': '0' + Date.now() } }],
        ['heure qui n\'est pas un nombre', { entetes: { 'X-Zerval-Heure': '12.5' } }],
        ['heure absente', { entetes: { 'X-Zerval-Heure': null } }],
        ['éphémère de 31 octets', { entetes: { 'X-Zerval-Ephemere': en_base64(crypto.randomBytes(31)) } }],
        ['KEM en Base64 non canonique', { entetes: { 'X-Zerval-Kem': 'A'.repeat(2090) + 'B=' } }],
        ['en-tête inconnu', { entetes: { 'X-Zerval-Autre': '1' } }],
        ['signature sans boîte ni nonce', { entetes: { 'X-Zerval-Signature': en_base64(Buffer.alloc(64)) } }],
        ['chemin scellé autre que le chemin envoyé', { chemin_scelle: '/v1/depot' }],
        ['heure scellée autre que celle de l\'en-tête', { entetes: { 'X-Zerval-Heure': String(Date.now() + 1) } }],
      ];
      for (const [nom, options] of cas) {
        const rep = await client.requete('/v1/defi', {}, null, options);
        assert.equal(rep.statut, 400, nom);
        assert.equal(rep.scellee, false, nom);
        assert.equal(typeof rep.r.erreur, 'string', nom);
      }
    });

    test('fenêtre d\'horloge de 300 s, refus scellé « horloge »', async () => {
      const cas = [
        [-301_000, 401],
        [301_000, 401],
        [-295_000, 200],
        [295_000, 200],
      ];
      for (const [ecart, statut] of cas) {
        const rep = await client.requete('/v1/defi', {}, null, { heure: Date.now() + ecart });
        assert.equal(rep.statut, statut, String(ecart));
        assert.ok(rep.scellee && rep.ouverte);
        if (statut === 401) assert.equal(rep.r.erreur, 'horloge');
      }
      const signee = await client.requete('/v1/boite/jetons', { ajouter: [], retirer: [] }, appareil, { heure: Date.now() - 400_000 });
      assert.deepEqual([signee.statut, signee.r.erreur], [401, 'horloge']);
    });

    test('le corps doit être son propre JSON canonique', async () => {
      const cas = [
        ['{ }', 400],
        ['{"retirer":[],"ajouter":[]}', 400],
        ['{"ajouter":[],"retirer":[],"retirer":[]}', 400],
        ['{"ajouter":["\\u0041"],"retirer":[]}', 400],
        ['[]', 400],
        ['{"ajouter":[],"retirer":[]}', 200],
      ];
      for (const [texte, statut] of cas) {
        const rep = await client.requete('/v1/boite/jetons', null, appareil, { corps_brut: texte });
        assert.equal(rep.statut, statut, texte);
        assert.ok(rep.scellee && rep.ouverte, texte);
      }
      const pas_utf8 = await client.requete('/v1/defi', null, null, { corps_brut: Buffer.from([0x22, 0xc3, 0x22]) });
      assert.equal(pas_utf8.statut, 400);
    });

    test('une requête rejouée ou un nonce réutilisé sont refusés', async () => {
      const p = client.preparer('/v1/defi', {});
      assert.equal((await client.envoyer(p)).statut, 200);
      const rejouee = await client.envoyer(p);
      assert.deepEqual([rejouee.statut, rejouee.scellee], [401, true]);
      const nonce = crypto.randomBytes(16);
      const corps = { ajouter: [], retirer: [] };
      assert.equal((await client.requete('/v1/boite/jetons', corps, appareil, { nonce })).statut, 200);
      const meme_nonce = await client.requete('/v1/boite/jetons', corps, appareil, { nonce });
      assert.deepEqual([meme_nonce.statut, meme_nonce.r.erreur], [401, 'nonce déjà utilisé']);
    });

    test('signatures vérifiées avec les clés enregistrées de la boîte', async () => {
      const corps = { ajouter: [], retirer: [] };
      const intrus = nouvel_appareil();
      intrus.boite = appareil.boite;
      const inconnu = nouvel_appareil();
      inconnu.boite = crypto.randomBytes(32);
      const moitie = { ...appareil, signer_mldsa: intrus.signer_mldsa };
      const cas = [
        ['P-256 altérée', appareil, { alterer_p256: true }, 401],
        ['clés d\'un autre appareil', intrus, {}, 401],
        ['ML-DSA d\'un autre appareil', moitie, {}, 401],
        ['boîte inconnue', inconnu, {}, 401],
        ['longueur de signature fausse', appareil, { longueur: 4626 }, 400],
        ['en-têtes de signature retirés', appareil, { entetes: { 'X-Zerval-Boite': null, 'X-Zerval-Nonce': null, 'X-Zerval-Signature': null } }, 400],
      ];
      for (const [nom, qui, options, statut] of cas) {
        const rep = await client.requete('/v1/boite/jetons', corps, qui, options);
        assert.equal(rep.statut, statut, nom);
      }
      const non_signee = await client.requete('/v1/boite/jetons', corps);
      assert.deepEqual([non_signee.statut, non_signee.scellee], [401, true]);
      const signee_a_tort = await client.requete('/v1/defi', {}, appareil);
      assert.equal(signee_a_tort.statut, 400);
      const longueur_sans_signature = await client.requete('/v1/defi', {}, null, { longueur: 1 });
      assert.equal(longueur_sans_signature.statut, 400);
    });

    test('route inconnue, méthode autre que POST, corps trop gros', async () => {
      const inconnue = await client.requete('/v1/inconnue', {});
      assert.deepEqual([inconnue.statut, inconnue.scellee], [404, true]);
      const get = await fetch(r.base + '/v1/defi');
      assert.equal(get.status, 405);
      const gros = await client.requete('/v1/depot', { enveloppe: 'A'.repeat(3 << 20) });
      assert.deepEqual([gros.statut, gros.scellee], [413, false]);
      assert.equal((await fetch(r.base + '/v1/sante')).status, 200);
    });
  });

  describe('Routes', { timeout: DELAI_MAX_MS }, () => {
    let r;
    let client;
    let a;
    let b;
    const jeton_a = jeton();
    before(async () => {
      r = await lancer_relais(['--difficulte', '4']);
      client = r.client;
      [a, b] = [await client.inscrire(), await client.inscrire()];
      await client.requete('/v1/boite/jetons', { ajouter: [en_base64(jeton_a)], retirer: [] }, a);
    });
    after(() => r.arreter());

    const deposer = (options = {}) =>
      client.requete('/v1/depot', {
        boite: en_base64(options.boite ?? a.boite),
        jeton: en_base64(options.jeton ?? jeton_a),
        enveloppe: en_base64(options.enveloppe ?? Buffer.from('enveloppe')),
        ephemere: options.ephemere ?? false,
        silencieux: options.silencieux ?? false,
        ...(options.appel !== undefined ? { appel: options.appel } : {}),
      });

    test('inscription : les mêmes clés retrouvent leur boîte', async () => {
      const avant = (await r.controler({ commande: 'boites' })).nombre;
      const appareil = await client.inscrire();
      const boite = Buffer.from(appareil.boite);
      // A device whose program stopped before keeping the answer registers
      // again with the same keys and a new challenge.
      const encore = await client.inscrire(appareil);
      assert.deepEqual(Buffer.from(encore.boite), boite);
      const autre = await client.inscrire();
      assert.notDeepEqual(Buffer.from(autre.boite), boite);
      assert.equal((await r.controler({ commande: 'boites' })).nombre, avant + 2);
    });

    test('inscription : défi à usage unique, preuve recalculée, signatures et tailles', async () => {
      await r.controler({ commande: 'regler', difficulte: 6 });
      const nouveau = nouvel_appareil();
      const corps_pour = async (modifier = (c) => c) => {
        const d = await client.requete('/v1/defi', {});
        assert.equal(d.r.difficulte, 6);
        const defi = depuis_base64(d.r.defi);
        const m = encoder_canonique(['zerval1-inscription', defi]);
        return modifier({
          defi: d.r.defi,
          preuve: en_base64(chercher_preuve(defi, 6)),
          cle_p256: en_base64(nouveau.cle_p256),
          cle_mldsa: en_base64(nouveau.cle_mldsa),
          signature_p256: en_base64(nouveau.signer_p256(m)),
          signature_mldsa: en_base64(nouveau.signer_mldsa(m)),
        });
      };
      const mauvaise_preuve = (c) => {
        const d = depuis_base64(c.defi);
        let n = chercher_preuve(d, 6).readBigUInt64BE(0) + 1n;
        while (zeros_de_tete(condensat_de_preuve(d, n)) >= 6) n++;
        return { ...c, preuve: en_base64(entier_gros_boutiste(n, 8)) };
      };
      const point_hors_courbe = (c) => {
        const p = Buffer.from(nouveau.cle_p256);
        p[64] ^= 1;
        return { ...c, cle_p256: en_base64(p) };
      };
      const cas = [
        ['preuve qui n\'atteint pas la difficulté', mauvaise_preuve, 403],
        ['signature P-256 d\'un autre message', (c) => ({ ...c, signature_p256: en_base64(nouveau.signer_p256(Buffer.from('x'))) }), 403],
        ['clé ML-DSA d\'une autre paire', (c) => ({ ...c, cle_mldsa: en_base64(nouvel_appareil().cle_mldsa) }), 403],
        ['point hors de la courbe', point_hors_courbe, 400],
        ['clé ML-DSA tronquée', (c) => ({ ...c, cle_mldsa: en_base64(nouveau.cle_mldsa.subarray(1)) }), 400],
        ['membre en trop', (c) => ({ ...c, nom: 'x' }), 400],
        ['défi jamais donné', (c) => ({ ...c, defi: en_base64(crypto.randomBytes(32)) }), 404],
      ];
      for (const [nom, modifier, statut] of cas) {
        const rep = await client.requete('/v1/appareils', await corps_pour(modifier));
        assert.equal(rep.statut, statut, nom);
      }
      const corps = await corps_pour();
      const ok = await client.requete('/v1/appareils', corps);
      assert.equal(ok.statut, 200);
      assert.equal(depuis_base64(ok.r.boite).length, 32);
      const encore = await client.requete('/v1/appareils', corps);
      assert.equal(encore.statut, 404, 'un défi ne sert qu\'une fois');
      assert.equal((await client.requete('/v1/defi', { x: 1 })).statut, 400);
      await r.controler({ commande: 'regler', difficulte: 4 });
    });

    test('jetons de boîte : ajout, retrait, compte', async () => {
      const [j1, j2] = [jeton(), jeton()];
      const regler = (ajouter, retirer) =>
        client.requete('/v1/boite/jetons', { ajouter: ajouter.map(en_base64), retirer: retirer.map(en_base64) }, b);
      assert.equal((await regler([j1, j2], [])).r.jetons, 2);
      assert.equal((await regler([j1], [])).r.jetons, 2);
      assert.equal((await regler([], [j1, jeton()])).r.jetons, 1);
      assert.equal((await regler([], [])).r.jetons, 1);
      assert.equal((await regler([crypto.randomBytes(31)], [])).statut, 400);
      assert.equal((await client.requete('/v1/boite/jetons', { ajouter: [] }, b)).statut, 400);
      await regler([], [j2]);
    });

    test('dépôt : 404, 403, 507, gardé ou jeté', async () => {
      await r.controler({ commande: 'regler', capacite: 2 });
      try {
        const cas = [
          ['boîte inconnue', { boite: crypto.randomBytes(32) }, 404],
          ['jeton d\'une autre boîte', { jeton: jeton() }, 403],
          ['enveloppe vide', { enveloppe: Buffer.alloc(0) }, 400],
          ['appel à false', { appel: false }, 400],
          ['premier dépôt', { appel: true }, 200],
          ['second dépôt', { silencieux: true }, 200],
          ['boîte pleine', {}, 507],
        ];
        for (const [nom, options, statut] of cas) assert.equal((await deposer(options)).statut, statut, nom);
        // Without a direct connection an ephemeral envelope is thrown away,
        // even when the mailbox is full.
        const ephemere = await deposer({ ephemere: true });
        assert.deepEqual([ephemere.statut, ephemere.r], [200, { jetee: true }]);
        const etat = await r.controler({ commande: 'boite', boite: en_base64(a.boite) });
        assert.deepEqual(etat.enveloppes, [0, 1]);
      } finally {
        await r.controler({ commande: 'regler', capacite: 1000 });
      }
    });

    test('relevé et accusés : ordre des rangs, curseur, limite, rangs jamais réutilisés', async () => {
      const relever = (corps) => client.requete('/v1/boite/releve', corps, a);
      const tout = await relever({ limite: 500 });
      const deja = tout.r.enveloppes.map((e) => e.rang);
      assert.equal((await client.requete('/v1/boite/accuse', { rangs: deja }, a)).statut, 200);
      assert.deepEqual((await relever({ limite: 10 })).r, { enveloppes: [], encore: false, perdues: 0 });

      const avant = Date.now();
      for (let i = 0; i < 4; i++) await deposer({ enveloppe: Buffer.from([i]), silencieux: i === 1 });
      const page = await relever({ limite: 2 });
      assert.equal(page.r.encore, true);
      const rangs = page.r.enveloppes.map((e) => e.rang);
      assert.equal(rangs[1], rangs[0] + 1);
      assert.ok(rangs[0] > Math.max(...deja));
      assert.deepEqual(page.r.enveloppes.map((e) => [...depuis_base64(e.enveloppe)]), [[0], [1]]);
      assert.deepEqual(page.r.enveloppes.map((e) => e.sonne), [true, false]);
      assert.ok(page.r.enveloppes.every((e) => e.depose_le >= avant - 1000 && e.depose_le <= Date.now() + 1000));
      const suite = await relever({ limite: 2, apres: rangs[1] });
      assert.deepEqual(suite.r.enveloppes.map((e) => e.rang), [rangs[1] + 1, rangs[1] + 2]);
      assert.equal(suite.r.encore, false);
      assert.equal((await relever({ limite: 5, apres: -5 })).r.enveloppes.length, 4);

      // Acknowledged envelopes are gone; new deposits never take their ranks.
      await client.requete('/v1/boite/accuse', { rangs: [rangs[1], rangs[0], rangs[0]] }, a);
      await deposer();
      const apres_accuse = (await relever({ limite: 10 })).r.enveloppes.map((e) => e.rang);
      assert.deepEqual(apres_accuse, [rangs[1] + 1, rangs[1] + 2, rangs[1] + 3]);

      const etat = await r.controler({ commande: 'boite', boite: en_base64(a.boite) });
      const cas_invalides = [
        { rangs: [-1] },
        { rangs: [etat.prochain_rang] },
        { rangs: [new Reel(1.5)] },
        { rangs: 3 },
      ];
      for (const corps of cas_invalides) assert.equal((await client.requete('/v1/boite/accuse', corps, a)).statut, 400, JSON.stringify(simple(corps)));
      for (const corps of [{}, { limite: -1 }, { limite: 2, apres: new Reel(1.5) }, { limite: 1, depuis: 0 }]) {
        assert.equal((await relever(corps)).statut, 400);
      }
      // Lost envelopes are reported once.
      await r.controler({ commande: 'perdre', boite: en_base64(a.boite), nombre: 1 });
      assert.equal((await relever({ limite: 10 })).r.perdues, 1);
      assert.equal((await relever({ limite: 10 })).r.perdues, 0);
      await client.requete('/v1/boite/accuse', { rangs: apres_accuse }, a);
    });

    test('pré-clés : publiées, lues une fois chacune, conflit d\'identifiant', async () => {
      const cle = () => crypto.randomBytes(1600);
      const unique = (id) => en_base64(encoder_canonique([BigInt(id), cle()]));
      const signee = (id) => en_base64(encoder_canonique([BigInt(id), cle(), crypto.randomBytes(64), crypto.randomBytes(4627)]));
      const publier = (corps) => client.requete('/v1/pre-cles', corps, b);
      const lire = (options = {}) =>
        client.requete('/v1/pre-cles/lire', { boite: en_base64(options.boite ?? b.boite), jeton: en_base64(options.jeton ?? jeton_b) });
      const jeton_b = jeton();
      await client.requete('/v1/boite/jetons', { ajouter: [en_base64(jeton_b)], retirer: [] }, b);

      assert.equal((await lire()).statut, 404, 'aucune pré-clé signée encore');
      const s1 = signee(1);
      assert.deepEqual((await publier({ uniques: [], remplacer: true, signee: s1 })).r, { uniques: 0 });
      const grand = 2n ** 63n + 5n;
      assert.deepEqual((await publier({ uniques: [unique(2), unique(3), en_base64(encoder_canonique([grand, cle()]))], remplacer: false })).r, { uniques: 3 });
      const lus = [];
      for (let i = 0; i < 3; i++) {
        const rep = await lire();
        assert.equal(rep.r.signee, s1);
        lus.push(decoder_canonique(depuis_base64(rep.r.unique), 2)[0].readBigUInt64BE(0));
      }
      assert.deepEqual(lus, [2n, 3n, grand]);
      const seule = await lire();
      assert.deepEqual(Object.keys(seule.r), ['signee']);

      const cas = [
        ['identifiant déjà donné', { uniques: [unique(2)], remplacer: false }, 409],
        ['identifiant en double', { uniques: [unique(9), unique(9)], remplacer: false }, 409],
        ['clé de 32 octets', { uniques: [en_base64(encoder_canonique([10n, crypto.randomBytes(32)]))], remplacer: false }, 400],
        ['signée à trois champs', { uniques: [], remplacer: false, signee: en_base64(encoder_canonique([1n, cle(), crypto.randomBytes(64)])) }, 400],
        ['remplacer absent', { uniques: [] }, 400],
      ];
      for (const [nom, corps, statut] of cas) assert.equal((await publier(corps)).statut, statut, nom);
      await publier({ uniques: [unique(20), unique(21)], remplacer: false });
      assert.deepEqual((await publier({ uniques: [unique(22)], remplacer: true })).r, { uniques: 1 });
      assert.equal(decoder_canonique(depuis_base64((await lire()).r.unique), 2)[0].readBigUInt64BE(0), 22n);
      assert.equal((await lire({ jeton: jeton() })).statut, 403);
      assert.equal((await lire({ boite: crypto.randomBytes(32) })).statut, 404);
      assert.equal((await client.requete('/v1/pre-cles/lire', { boite: en_base64(b.boite), jeton: en_base64(jeton_b) }, b)).statut, 400);
    });

    test('pièces : annonce, morceaux, lecture, accusé des lecteurs attendus, suppression', async () => {
      const lecture = crypto.randomBytes(32);
      const attendue = (boite) => en_base64(crypto.createHash('sha256').update(encoder_canonique(['zerval1-piece-attendue', lecture, boite])).digest());
      const attendues = [attendue(a.boite), attendue(b.boite)].sort();
      const annoncer = (modif = {}) =>
        client.requete('/v1/pieces', { boite: en_base64(a.boite), jeton: en_base64(jeton_a), morceaux: 2, attendues, lecture: en_base64(lecture), ...modif });
      const cas_annonce = [
        ['jeton inconnu', { jeton: en_base64(jeton()) }, 403],
        ['boîte inconnue', { boite: en_base64(crypto.randomBytes(32)) }, 404],
        ['65 morceaux', { morceaux: 65 }, 400],
        ['attendues non triées', { attendues: [...attendues].reverse() }, 400],
        ['attendues en double', { attendues: [attendues[0], attendues[0]] }, 400],
        ['heures négatives', { heures: -1 }, 400],
      ];
      for (const [nom, modif, statut] of cas_annonce) assert.equal((await annoncer(modif)).statut, statut, nom);
      const annonce = await annoncer({ heures: 2 });
      assert.equal(annonce.statut, 200);
      const { numero, ecriture } = annonce.r;
      assert.equal(depuis_base64(numero).length, 32);

      const morceau = (i, donnees, e = ecriture) =>
        client.requete('/v1/pieces/morceau', { numero, ecriture: e, morceau: i, donnees: en_base64(donnees) });
      const lire = (i, l = lecture) => client.requete('/v1/pieces/lire', { numero, lecture: en_base64(l), morceau: i });
      const m0 = crypto.randomBytes(1 << 20 + 0).subarray(0, (1 << 20) + 16);
      const cas_morceau = [
        ['jeton d\'écriture faux', [0, m0, en_base64(jeton())], 403],
        ['index hors de la pièce', [2, m0], 400],
        ['15 octets', [0, crypto.randomBytes(15)], 400],
        ['1 Mio + 17 octets', [0, crypto.randomBytes((1 << 20) + 17)], 400],
        ['1 Mio + 16 octets', [0, Buffer.concat([m0, Buffer.alloc((1 << 20) + 16 - m0.length)])], 200],
      ];
      for (const [nom, args, statut] of cas_morceau) assert.equal((await morceau(...args)).statut, statut, nom);
      assert.equal((await lire(1)).statut, 404, 'morceau pas encore déposé');
      assert.equal((await morceau(1, Buffer.alloc(16))).statut, 200);
      assert.equal(depuis_base64((await lire(0)).r.donnees).length, (1 << 20) + 16);
      assert.equal((await lire(0, jeton())).statut, 403);

      const recue = (qui, l = lecture) => client.requete('/v1/pieces/recue', { numero, lecture: en_base64(l) }, qui);
      const c = await client.inscrire();
      assert.equal((await recue(c)).statut, 403, 'lecteur non attendu');
      assert.equal((await recue(a, jeton())).statut, 403);
      assert.equal((await client.requete('/v1/pieces/recue', { numero, lecture: en_base64(lecture) })).statut, 401);
      assert.equal((await recue(a)).statut, 200);
      assert.equal((await lire(1)).statut, 200, 'un lecteur attend encore');
      assert.equal((await recue(b)).statut, 200);
      assert.equal((await lire(1)).statut, 404, 'tous les lecteurs l\'ont reçue');

      const autre = await annoncer();
      const supprimer = (e) => client.requete('/v1/pieces/supprimer', { numero: autre.r.numero, ecriture: e });
      assert.equal((await supprimer(en_base64(jeton()))).statut, 403);
      assert.equal((await supprimer(autre.r.ecriture)).statut, 200);
      assert.equal((await supprimer(autre.r.ecriture)).statut, 404);
    });

    test('pièces : la mémoire d\'une pièce supprimée sert la suivante sans mêler leurs octets', async () => {
      const lecture = crypto.randomBytes(32);
      const annoncer = async () =>
        (await client.requete('/v1/pieces', { boite: en_base64(a.boite), jeton: en_base64(jeton_a), morceaux: 3, attendues: [], lecture: en_base64(lecture) })).r;
      const deposer = (p, i, donnees) =>
        client.requete('/v1/pieces/morceau', { numero: p.numero, ecriture: p.ecriture, morceau: i, donnees: typeof donnees === 'string' ? donnees : en_base64(donnees) });
      const lire = (p, i) => client.requete('/v1/pieces/lire', { numero: p.numero, lecture: en_base64(lecture), morceau: i });
      const premiere = await annoncer();
      for (const [i, taille] of [[0, (1 << 20) + 16], [1, 900_000], [2, 100]]) {
        assert.equal((await deposer(premiere, i, crypto.randomBytes(taille))).statut, 200);
      }
      assert.equal((await client.requete('/v1/pieces/supprimer', { numero: premiere.numero, ecriture: premiere.ecriture })).statut, 200);
      const seconde = await annoncer();
      const morceaux = [crypto.randomBytes(600_000), crypto.randomBytes((1 << 20) + 16), crypto.randomBytes(20)];
      // A text that is not Base64 takes memory too, and is refused.
      const abime = Buffer.from(en_base64(morceaux[0]), 'latin1');
      abime[abime.length >> 1] = 0x2d;
      assert.equal((await deposer(seconde, 0, abime.toString('latin1'))).statut, 400);
      for (const [i, donnees] of morceaux.entries()) assert.equal((await deposer(seconde, i, donnees)).statut, 200);
      assert.equal((await lire(premiere, 0)).statut, 404);
      // Long answers asked at the same time come back whole and apart.
      const lus = await Promise.all([0, 1, 2, 1, 0].map((i) => lire(seconde, i)));
      for (const [k, i] of [0, 1, 2, 1, 0].entries()) {
        assert.equal(lus[k].statut, 200);
        assert.ok(depuis_base64(lus[k].r.donnees).equals(morceaux[i]), `morceau ${i}`);
      }
    });

    test('invitations : dépôt signé, lecture, emplacement d\'un autre, expiration', async () => {
      const emplacement = en_base64(crypto.randomBytes(32));
      const contenu = en_base64(crypto.randomBytes(200));
      const poser = (qui, modif = {}, options = {}) =>
        client.requete('/v1/invitations', { emplacement, contenu, duree: 'code', ...modif }, qui, options);
      const lire = (e = emplacement, options = {}) => client.requete('/v1/invitations/lire', { emplacement: e }, null, options);
      assert.equal((await lire()).statut, 404);
      assert.equal((await poser(a)).statut, 200);
      assert.deepEqual((await lire()).r, { contenu });
      const cas = [
        ['emplacement d\'une autre boîte', b, {}, 409],
        ['durée inconnue', a, { duree: 'semaine' }, 400],
        ['contenu trop court', a, { contenu: en_base64(crypto.randomBytes(27)) }, 400],
        ['emplacement de 31 octets', a, { emplacement: en_base64(crypto.randomBytes(31)) }, 400],
        ['même boîte, nouveau contenu', a, { duree: 'lien' }, 200],
      ];
      for (const [nom, qui, modif, statut] of cas) assert.equal((await poser(qui, modif)).statut, statut, nom);
      assert.equal((await client.requete('/v1/invitations', { emplacement, contenu, duree: 'code' })).statut, 401);
      // A "code" invitation lasts 600 s: seen from 601 s later, it is gone.
      const code = en_base64(crypto.randomBytes(32));
      await poser(a, { emplacement: code, duree: 'code' });
      await r.controler({ commande: 'regler', decalage_ms: 601_000 });
      try {
        assert.equal((await lire(code, { heure: Date.now() + 601_000 })).statut, 404);
        assert.equal((await lire(emplacement, { heure: Date.now() + 601_000 })).statut, 200, 'un "lien" dure un jour');
      } finally {
        await r.controler({ commande: 'regler', decalage_ms: 0 });
      }
    });

    test('compte, notifications, modération, GIF et modèles', async () => {
      const cas = [
        ['/v1/appareil/notifications', { canal: 'fcm', jeton: 'abc', voip: 'v' }, a, 200, {}],
        ['/v1/appareil/notifications', { canal: 'fcm', jeton: 'abc' }, a, 200, {}],
        ['/v1/appareil/notifications', { canal: 'fcm', jeton: 1 }, a, 400, null],
        ['/v1/appareil/notifications', { canal: 'fcm', jeton: 'abc' }, null, 401, null],
        ['/v1/moderation/statut', { identite: 'AA==' }, a, 200, { moderateur: false }],
        ['/v1/moderation/signalements', { tous: true }, a, 200, { signalements: [] }],
        ['/v1/moderation/exclure', { id: 1 }, a, 403, null],
        ['/v1/moderation/photos', { id: 1 }, a, 403, null],
        ['/v1/gif/recherche', { q: 'chat' }, null, 503, { erreur: 'indisponible' }],
        ['/v1/gif/tendances', {}, null, 503, { erreur: 'indisponible' }],
        ['/v1/modele/catalogue', {}, a, 200, { modeles: [] }],
        ['/v1/modele/morceau', { modele: 'm', version: '1', nom: 'n', debut: 0, taille: 10 }, a, 404, null],
        ['/v1/modele/morceau', { modele: 'm', version: '1', nom: 'n', debut: 0 }, a, 400, null],
      ];
      for (const [chemin, corps, qui, statut, reponse] of cas) {
        const rep = await client.requete(chemin, corps, qui);
        assert.equal(rep.statut, statut, `${chemin} ${JSON.stringify(corps)}`);
        assert.ok(rep.scellee && rep.ouverte);
        if (reponse) assert.deepEqual(rep.r, reponse);
      }
      assert.deepEqual((await r.controler({ commande: 'boite', boite: en_base64(a.boite) })).notifications, { canal: 'fcm', jeton: 'abc', voip: null });
    });

    test('suppression de l\'appareil : la boîte, ses jetons et ses invitations disparaissent', async () => {
      const d = await client.inscrire();
      const j = jeton();
      await client.requete('/v1/boite/jetons', { ajouter: [en_base64(j)], retirer: [] }, d);
      const emplacement = en_base64(crypto.randomBytes(32));
      await client.requete('/v1/invitations', { emplacement, contenu: en_base64(crypto.randomBytes(40)), duree: 'lien' }, d);
      const connexion = client.direct(d);
      assert.equal((await connexion.prochain()).notice.type, 'pret');
      assert.equal((await client.requete('/v1/appareil/supprimer', { x: 1 }, d)).statut, 400);
      assert.equal((await client.requete('/v1/appareil/supprimer', {}, d)).statut, 200);
      assert.ok('ferme' in (await connexion.prochain()));
      assert.equal((await client.requete('/v1/appareil/supprimer', {}, d)).statut, 401);
      assert.equal((await deposer({ boite: d.boite, jeton: j })).statut, 404);
      assert.equal((await client.requete('/v1/invitations/lire', { emplacement })).statut, 404);
    });
  });

  describe('Connexion directe', { timeout: DELAI_MAX_MS }, () => {
    let r;
    let client;
    let a;
    const jeton_a = jeton();
    before(async () => {
      r = await lancer_relais(['--difficulte', '4', '--battement', '0']);
      client = r.client;
      a = await client.inscrire();
      await client.requete('/v1/boite/jetons', { ajouter: [en_base64(jeton_a)], retirer: [] }, a);
    });
    after(() => r.arreter());

    const deposer = (enveloppe, ephemere = false) =>
      client.requete('/v1/depot', { boite: en_base64(a.boite), jeton: en_base64(jeton_a), enveloppe: en_base64(enveloppe), ephemere, silencieux: false });

    test('« pret », puis « courrier » ou « releve » à chaque dépôt, trames comptées', async () => {
      const c = client.direct(a);
      assert.deepEqual(await c.prochain(), { notice: { type: 'pret' } });
      await deposer(Buffer.from('petit'));
      const courrier = (await c.prochain()).notice;
      assert.equal(courrier.type, 'courrier');
      assert.equal(depuis_base64(courrier.enveloppe).toString(), 'petit');
      assert.deepEqual([courrier.ephemere, courrier.sonne], [false, true]);
      await deposer(crypto.randomBytes(70_000));
      assert.deepEqual(await c.prochain(), { notice: { type: 'releve' } });
      // An ephemeral envelope goes to the connected device, not the mailbox.
      const ephemere = await deposer(Buffer.from('tape'), true);
      assert.deepEqual(ephemere.r, { jetee: false });
      const notice = (await c.prochain()).notice;
      assert.deepEqual([notice.type, notice.ephemere], ['courrier', true]);
      assert.equal(notice.rang, courrier.rang + 2);
      const etat = await r.controler({ commande: 'boite', boite: en_base64(a.boite) });
      assert.deepEqual(etat.enveloppes, [courrier.rang, courrier.rang + 1]);
      assert.equal(etat.connexions, 1);
      assert.equal(c.n, 4n);
      c.fermer();
      // A device that connects while envelopes wait is told to fetch.
      const seconde = client.direct(a);
      assert.deepEqual(await seconde.prochain(), { notice: { type: 'pret' } });
      assert.deepEqual(await seconde.prochain(), { notice: { type: 'releve' } });
      seconde.fermer();
      await client.requete('/v1/boite/accuse', { rangs: etat.enveloppes }, a);
    });

    test('poignée de main refusée', async () => {
      const inconnu = nouvel_appareil();
      inconnu.boite = crypto.randomBytes(32);
      const nonce = crypto.randomBytes(16);
      const premiere = client.direct(a, { nonce });
      assert.equal((await premiere.prochain()).notice.type, 'pret');
      premiere.fermer();
      const cas = [
        ['boîte inconnue', inconnu, {}, 'appareil inconnu'],
        ['heure décalée de 301 s', a, { heure: Date.now() - 301_000 }, 'horloge'],
        ['nonce déjà utilisé', a, { nonce }, 'nonce déjà utilisé'],
      ];
      for (const [nom, qui, options, erreur] of cas) {
        const c = client.direct(qui, options);
        assert.deepEqual(await c.prochain(), { notice: { type: 'refus', erreur } }, nom);
        assert.deepEqual(await c.prochain(), { ferme: 1008 }, nom);
      }
    });

    test('trames du contrôle : compte décalé, trame texte, silence', async () => {
      const c = client.direct(a);
      await c.prochain();
      const commander = (ordre) => r.controler({ commande: 'direct', boite: en_base64(a.boite), ...ordre });
      assert.deepEqual(await commander({ envoyer: { type: 'battement' } }), { connexions: 1 });
      assert.deepEqual(await c.prochain(), { notice: { type: 'battement' } });
      await commander({ texte: 'bonjour' });
      assert.deepEqual(await c.prochain(), { texte: 'bonjour' });
      await commander({ decaler_n: 1, envoyer: { type: 'releve' } });
      assert.ok('illisible' in (await c.prochain()));
      // A silent relay answers no ping.
      await commander({ muet: true });
      const pong = new Promise((resoudre) => {
        c.ws.once('pong', () => resoudre(true));
        setTimeout(() => resoudre(false), 500);
      });
      c.ws.ping();
      assert.equal(await pong, false);
      await commander({ muet: false });
      const pong2 = new Promise((resoudre) => c.ws.once('pong', () => resoudre(true)));
      c.ws.ping();
      assert.equal(await pong2, true);
      await commander({ fermer: true });
      assert.deepEqual(await c.prochain(), { ferme: 1000 });
    });

    test('battement périodique', async () => {
      const rb = await lancer_relais(['--difficulte', '0', '--battement', '100']);
      try {
        const d = await rb.client.inscrire();
        const c = rb.client.direct(d);
        assert.equal((await c.prochain()).notice.type, 'pret');
        assert.deepEqual(await c.prochain(1000), { notice: { type: 'battement' } });
        assert.deepEqual(await c.prochain(1000), { notice: { type: 'battement' } });
        c.fermer();
      } finally {
        await rb.arreter();
      }
    });
  });

  describe('Injection de fautes', { timeout: DELAI_MAX_MS }, () => {
    let r;
    let client;
    let a;
    before(async () => {
      r = await lancer_relais(['--difficulte', '0']);
      client = r.client;
      a = await client.inscrire();
    });
    after(() => r.arreter());

    test('le contrôle exige son jeton', async () => {
      const sans = await fetch(r.base + '/controle', { method: 'POST', body: '{"commande":"journal"}' });
      assert.equal(sans.status, 403);
      const faux = await fetch(r.base + '/controle', { method: 'POST', headers: { 'X-Controle': 'f'.repeat(48) }, body: '{"commande":"journal"}' });
      assert.equal(faux.status, 403);
      const mauvaises = [
        { commande: 'inconnue' },
        { commande: 'injecter', genre: 'inconnu' },
        { commande: 'injecter', genre: 'statut' },
        { commande: 'injecter', genre: 'statut', statut: 429, retry_after: 2 },
        { commande: 'injecter', genre: 'sceau', sceau: { statut: 'deux cents' } },
        { commande: 'regler', decalage_ms: new Reel(1.5) },
        { commande: 'boite', boite: en_base64(crypto.randomBytes(32)) },
      ];
      for (const commande of mauvaises) await assert.rejects(r.controler(commande), undefined, JSON.stringify(simple(commande)));
      assert.deepEqual((await r.controler({ commande: 'oublier' })), {});
      assert.equal((await client.requete('/v1/defi', {})).statut, 200, 'aucune faute laissée en attente');
    });

    test('429 en clair avec Retry-After, puis la réponse normale; horodatage au relais', async () => {
      await r.controler({ commande: 'journal', vider: true });
      await r.controler({ commande: 'injecter', genre: 'statut', chemin: '/v1/defi', statut: 429, scellee: false, retry_after: '2.5', fois: 2 });
      const reponses = [];
      for (let i = 0; i < 3; i++) {
        reponses.push(await client.requete('/v1/defi', {}));
        await attendre(30);
      }
      assert.deepEqual(reponses.map((x) => [x.statut, x.scellee]), [[429, false], [429, false], [200, true]]);
      assert.equal(reponses[0].entetes['retry-after'], '2.5');
      const { requetes } = await r.controler({ commande: 'journal' });
      assert.deepEqual(requetes.map((q) => [q.chemin, q.statut]), [['/v1/defi', 429], ['/v1/defi', 429], ['/v1/defi', 200]]);
      assert.ok(requetes[1].recu_ms - requetes[0].recu_ms >= 25);
      assert.ok(requetes[2].recu_ms > requetes[1].recu_ms);
    });

    test('statut forcé, scellé ou non, sur le seul chemin visé', async () => {
      await r.controler({ commande: 'injecter', genre: 'statut', chemin: '/v1/modele/catalogue', statut: 418, erreur: 'théière' });
      assert.equal((await client.requete('/v1/defi', {})).statut, 200, 'autre chemin');
      const forcee = await client.requete('/v1/modele/catalogue', {}, a);
      assert.deepEqual([forcee.statut, forcee.scellee, forcee.r], [418, true, { erreur: 'théière' }]);
      assert.equal((await client.requete('/v1/modele/catalogue', {}, a)).statut, 200);
      await r.controler({ commande: 'injecter', genre: 'statut', statut: 200, scellee: false, corps: { modeles: [] } });
      const en_clair = await client.requete('/v1/modele/catalogue', {}, a);
      assert.deepEqual([en_clair.statut, en_clair.scellee, en_clair.r], [200, false, { modeles: [] }]);
    });

    test('réponse scellée pour un autre statut, chemin ou heure', async () => {
      for (const sceau of [{ statut: 201 }, { chemin: '/v1/depot' }, { heure: 1 }]) {
        await r.controler({ commande: 'injecter', genre: 'sceau', sceau });
        const rep = await client.requete('/v1/boite/jetons', { ajouter: [en_base64(jeton())], retirer: [] }, a);
        assert.deepEqual([rep.statut, rep.scellee, rep.ouverte], [200, true, false], JSON.stringify(sceau));
      }
      // The route itself ran: the three tokens are there.
      assert.equal((await r.controler({ commande: 'boite', boite: en_base64(a.boite) })).jetons, 3);
    });

    test('page qui ignore « apres »', async () => {
      const j = jeton();
      await client.requete('/v1/boite/jetons', { ajouter: [en_base64(j)], retirer: [] }, a);
      for (let i = 0; i < 3; i++) {
        await client.requete('/v1/depot', { boite: en_base64(a.boite), jeton: en_base64(j), enveloppe: 'AA==', ephemere: false, silencieux: true });
      }
      const tous = (await client.requete('/v1/boite/releve', { limite: 10 }, a)).r.enveloppes.map((e) => e.rang);
      await r.controler({ commande: 'injecter', genre: 'ignorer_apres', chemin: '/v1/boite/releve' });
      const ignoree = await client.requete('/v1/boite/releve', { limite: 10, apres: tous[1] }, a);
      assert.deepEqual(ignoree.r.enveloppes.map((e) => e.rang), tous);
      const normale = await client.requete('/v1/boite/releve', { limite: 10, apres: tous[1] }, a);
      assert.deepEqual(normale.r.enveloppes.map((e) => e.rang), [tous[2]]);
    });

    test('réponse coupée et réponse retardée', async () => {
      await r.controler({ commande: 'injecter', genre: 'coupure' });
      await assert.rejects(client.requete('/v1/defi', {}));
      await r.controler({ commande: 'injecter', genre: 'retard', delai_ms: 300 });
      const debut = performance.now();
      assert.equal((await client.requete('/v1/defi', {})).statut, 200);
      assert.ok(performance.now() - debut >= 290);
    });
  });
}
