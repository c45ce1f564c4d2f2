// Writes on standard output the known answers of the hybrid constructions
// (signatures, agreement, sealed boxes, backups, safety codes, voice-room
// keys and sounds, statements, tags, call identities, short codes, registry
// roots), computed from independent primitives and the published layouts.
// Every input comes from SHAKE256 of a fixed name, so the output never
// changes; the tests compare it with protocole/tests/vecteurs_hybrides.json.
import {
  aes_gcm, canon, cle_accord, gros_boutiste, hexa, hkdf32, hmac, joindre, nouvelle_boite,
  paire_de_signature, sceller_kem, sha256, sha512, signer_hybride, utf8, vide,
} from './commun.mjs';

const { shake256 } = await import(process.env.ORVATH_PAIRS + '/node_modules/@noble/hashes/sha3.js');
const entree = (nom, n) => shake256(utf8('orvath-vecteurs:' + nom), { dkLen: n });

const sortie = {};

// --- Hybrid signatures ---------------------------------------------------
const libelles = {
  identite: ['zerval1-identite-p256', 'zerval1-identite-mldsa'],
  communaute: ['zerval1-communaute-p256', 'zerval1-communaute-mldsa'],
  invitation: ['zerval1-communaute-invitation-p256', 'zerval1-communaute-invitation-mldsa'],
};
sortie.identites = [16, 32].map((n, i) => {
  const entropie = entree('entropie' + i, n);
  const graine = hkdf32(entropie, utf8('zerval1'), utf8('zerval1-graine'), 64);
  const paire = paire_de_signature(graine, ...libelles.identite);
  return { entropie: hexa(entropie), graine: hexa(graine), blob: hexa(paire.blob) };
});
sortie.signatures = [
  ['communaute', 64, 0], ['invitation', 32, 5], ['identite', 64, 1000],
].map(([genre, taille, longueur], i) => {
  const graine = entree('graine-signature' + i, taille);
  const message = entree('message-signature' + i, longueur);
  const paire = paire_de_signature(graine, ...libelles[genre]);
  return {
    graine: hexa(graine), libelle_p256: libelles[genre][0], libelle_mldsa: libelles[genre][1],
    message: hexa(message), compteur: paire.compteur, scalaire: hexa(paire.scalaire),
    blob: hexa(paire.blob), signature: hexa(signer_hybride(paire, message)),
  };
});

// --- Hybrid key agreement ------------------------------------------------
sortie.accords = ['zerval1-scelle', 'zerval-boite-v1', ''].map((libelle, i) => {
  const graine = entree('graine-accord' + i, 96);
  const ephemere = entree('ephemere-accord' + i, 32);
  const alea = entree('alea-accord' + i, 32);
  const publique = cle_accord(graine);
  const { e, chiffre, secret } = sceller_kem(publique, ephemere, alea, libelle);
  return {
    graine: hexa(graine), ephemere: hexa(ephemere), alea: hexa(alea), libelle,
    publique: hexa(publique), e: hexa(e), chiffre: hexa(chiffre), secret: hexa(secret),
  };
});

// --- Sealed boxes: draws in order ephemeral secret, ML-KEM randomness, nonce
sortie.boites = [[32, 0], [0, 40]].map(([taille, taille_da], i) => {
  const graine = entree('graine-boite' + i, 96);
  const contenu = entree('contenu-boite' + i, taille);
  const da = entree('da-boite' + i, taille_da);
  const tirages = entree('tirages-boite' + i, 76);
  const boite = nouvelle_boite(contenu, cle_accord(graine), da, tirages.subarray(0, 32),
                               tirages.subarray(32, 64), tirages.subarray(64, 76));
  return {
    graine: hexa(graine), contenu: hexa(contenu), donnees_associees: hexa(da),
    tirages: hexa(tirages), boite: hexa(boite),
  };
});

// --- Account backups -----------------------------------------------------
sortie.sauvegardes = [0, 100].map((taille, i) => {
  const secret = entree('secret-sauvegarde' + i, 32);
  const publique = entree('publique-sauvegarde' + i, 2657);
  const clair = entree('clair-sauvegarde' + i, taille);
  const nonce = entree('nonce-sauvegarde' + i, 12);
  const cle = hkdf32(secret, vide, utf8('zerval1-sauvegarde-cle'), 32);
  const da = canon(['zerval1-sauvegarde', sha256(publique)]);
  return {
    secret: hexa(secret), publique: hexa(publique), clair: hexa(clair), nonce: hexa(nonce),
    blob: hexa(joindre(utf8('zerval1-sauvegarde'), aes_gcm(cle, nonce, clair, da))),
  };
});

// --- Safety codes ----------------------------------------------------------
function avant(a, b) {
  for (let i = 0; i < Math.min(a.length, b.length); i++) {
    if (a[i] !== b[i]) return a[i] < b[i];
  }
  return a.length < b.length;
}
function groupes(condense) {
  const code = [];
  for (let g = 0; g < 12; g++) {
    const n = BigInt('0x' + hexa(condense.subarray(5 * g, 5 * g + 5)));
    code.push((n % 100000n).toString().padStart(5, '0'));
  }
  return code;
}
const trier = (a, b) => (avant(b, a) ? [b, a] : [a, b]);
sortie.codes_securite = [[2657, 2657], [40, 41], [0, 3]].map(([ta, tb], i) => {
  let a = entree('cle-a' + i, ta);
  const b = entree('cle-b' + i, tb);
  if (i === 1) a = b.subarray(0, 40);  // a proper prefix of b sorts first
  return { a: hexa(a), b: hexa(b), code: groupes(sha512(joindre(...trier(a, b)))) };
});
sortie.codes_communaute = [0, 1].map((i) => {
  const communaute = entree('communaute-code' + i, 16);
  const propre = entree('propre-code' + i, 32);
  const autre = entree('autre-code' + i, 32);
  return {
    communaute: hexa(communaute), propre: hexa(propre), autre: hexa(autre),
    code: groupes(sha512(joindre(utf8('zerval1-communaute-securite'), communaute,
                                 ...trier(propre, autre)))),
  };
});

// --- Voice-room keys and sound packets --------------------------------------
{
  const communaute = entree('communaute-vocale', 16);
  const salon = entree('salon-vocal', 16);
  const graine_membre = entree('graine-membre-vocal', 64);
  const membre = paire_de_signature(graine_membre, ...libelles.communaute);
  const expediteur = sha256(membre.blob);
  const graine_destinataire = entree('graine-destinataire-vocal', 96);
  const destinataire = entree('destinataire-vocal', 32);
  const cle_vocale = entree('cle-vocale', 32);
  const generation = 7n;
  const heure = 1767225600123n;
  const tirages = entree('tirages-vocal', 76);
  const da = joindre(utf8('zerval1-communaute-vocal-cle'), communaute, salon, expediteur,
                     destinataire, gros_boutiste(generation, 8));
  const boite = nouvelle_boite(cle_vocale, cle_accord(graine_destinataire), da,
                               tirages.subarray(0, 32), tirages.subarray(32, 64),
                               tirages.subarray(64, 76));
  const enregistrement = canon(['zerval1-communaute-vocal-cle', communaute, salon, expediteur,
                                destinataire, generation, heure, sha256(boite)]);
  const message = canon(['zerval1-vocal-cle', expediteur, destinataire, generation, heure, boite,
                         signer_hybride(membre, enregistrement)]);
  sortie.cle_vocale = {
    communaute: hexa(communaute), salon: hexa(salon), graine_membre: hexa(graine_membre),
    graine_destinataire: hexa(graine_destinataire), destinataire: hexa(destinataire),
    cle_vocale: hexa(cle_vocale), generation: Number(generation), heure: heure.toString(),
    tirages: hexa(tirages), message: hexa(message),
  };

  const son = entree('son-vocal', 333);
  const nonce = entree('nonce-son', 12);
  const cle_son = hkdf32(cle_vocale, vide,
                         joindre(utf8('zerval1-communaute-vocal-son'), communaute, salon), 32);
  const scelle = aes_gcm(cle_son, nonce, son, canon([expediteur, generation, heure]));
  const a_signer = canon(['zerval1-communaute-vocal-son', communaute, salon, expediteur,
                          generation, heure, sha256(scelle)]);
  sortie.son_vocal = {
    son: hexa(son), nonce: hexa(nonce),
    paquet: hexa(canon(['zerval1-vocal-son', expediteur, generation, heure, scelle,
                        signer_hybride(membre, a_signer)])),
  };
}

// --- Statements, tags, call identities ------------------------------------
{
  const identite = entree('identite-messagerie', 32);
  sortie.cle_messagerie = {
    identite: hexa(identite),
    message: hexa(canon(['ooydym6-jhuyrpremf-nljjghxrie', identite])),
  };
  const t1 = 'étiquette';
  const b2 = entree('tag-2', 20);
  const t3 = 'rôle';
  const b4 = entree('tag-4', 33);
  const communaute = entree('communaute-tag', 16);
  const porte = entree('tag-porte', 48);
  const a_hacher = entree('tag-a-hacher', 70);
  sortie.tags = {
    champ1: t1, champ2: hexa(b2), champ3: t3, champ4: hexa(b4), communaute: hexa(communaute),
    empreinte: hexa(sha256(canon(['zerval1-tag', t1, b2, t3, b4]))),
    communautaire: hexa(sha256(joindre(utf8('zerval1-tag-communaute'), communaute, b4))),
    octets_porte: hexa(porte), a_hacher: hexa(a_hacher),
    porte: hexa(canon(['zerval1-tag-porte', porte, sha256(a_hacher)])),
  };
  sortie.appels = [0, 1].map((i) => {
    const engagement = entree('engagement' + i, 32);
    const d = sha256(joindre(utf8('ihlrdp6-kslsc-srbfwbbw'), engagement));
    return { engagement: hexa(engagement), identite: hexa(joindre(utf8('ZRV'), d.subarray(0, 13))) };
  });
}

// --- Short authentication codes --------------------------------------------
sortie.sas = [[32, 32, 16], [0, 5, 2657], [1, 1, 1]].map(([ta, tb, tc], i) => {
  const [a, b, c] = [entree('sas-a' + i, ta), entree('sas-b' + i, tb), entree('sas-c' + i, tc)];
  const okm = hkdf32(canon([a, b, c]), vide, utf8('zerval1-sas'), 2);
  return {
    a: hexa(a), b: hexa(b), c: hexa(c),
    code: (((okm[0] << 8) | okm[1]) % 10000).toString().padStart(4, '0'),
  };
});

// --- Registry roots ----------------------------------------------------------
{
  const communaute = entree('communaute-racine', 16);
  const fondateurs = [0, 1, 2].map((i) => entree('fondateur' + i, 32));
  const cle = entree('cle-racine', 32);
  const tries = [...fondateurs].sort((a, b) => (avant(a, b) ? -1 : avant(b, a) ? 1 : 0));
  const champ = canon([{ liste: tries.map((f) => [f]) }]).subarray(4);
  const preuve = hmac(sha256, cle, canon(['zerval1-communaute-racine', communaute, fondateurs[1],
                                          sha256(champ)]));
  sortie.racine = {
    communaute: hexa(communaute), fondateurs: fondateurs.map(hexa), fondateur: hexa(fondateurs[1]),
    cle: hexa(cle), epoque: 3,
    avec_cle: hexa(canon([champ, 3n, preuve])),
    sans_cle: hexa(canon([champ, 0n, vide])),
  };
}

process.stdout.write(JSON.stringify(sortie, null, 1) + '\n');
