#include "protocole/ouverture.hpp"

#include <algorithm>
#include <array>

#include "protocole/aleatoire.hpp"
#include "protocole/hachage.hpp"
#include "protocole/hkdf.hpp"
#include "protocole/horloge_murale.hpp"
#include "protocole/signature.hpp"
#include "protocole/x25519.hpp"

namespace orvath::protocole {

namespace {

constexpr std::string_view libelle_ouverture = "zerval1-ouverture";
constexpr std::string_view libelle_id_session = "zerval1-session-id-v2";
constexpr std::string_view libelle_cle_session = "zerval1-session-v2";
constexpr std::string_view libelle_pre_cle = "zerval1-pre-cle";

std::array<std::uint8_t, 8> gros_boutiste(std::uint64_t n) {
  std::array<std::uint8_t, 8> o{};
  for (int i = 7; i >= 0; --i) {
    o[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(n);
    n >>= 8;
  }
  return o;
}

void ajouter(Octets& tampon, VueOctets octets) {
  tampon.insert(tampon.end(), octets.begin(), octets.end());
}

Octets concatener(VueOctets a, VueOctets b) {
  Octets o;
  o.reserve(a.size() + b.size());
  ajouter(o, a);
  ajouter(o, b);
  return o;
}

}  // namespace

Octets encoder_ouverture(const OuvertureSession& o) {
  const auto signee = gros_boutiste(o.id_pre_cle_signee);
  const auto unique = gros_boutiste(o.id_pre_cle_unique);
  return encoder_canonique({
      ChampCanonique::octets(o.ephemere),
      ChampCanonique::octets(o.ct1),
      ChampCanonique::octets(o.ct2),
      ChampCanonique::octets(o.ct3),
      ChampCanonique::octets(signee),
      ChampCanonique::octets(unique),
      ChampCanonique::octets(o.signature_p256),
      ChampCanonique::octets(o.signature_mldsa),
  });
}

std::optional<OuvertureSession> decoder_ouverture(VueOctets octets) {
  auto champs = decoder_canonique(octets, 8);
  if (!champs) return std::nullopt;
  const auto& c = *champs;
  if (c[0].size() != 32 || c[1].size() != pq::mlkem_taille_chiffre ||
      c[2].size() != pq::mlkem_taille_chiffre ||
      (!c[3].empty() && c[3].size() != pq::mlkem_taille_chiffre) || c[6].size() != 64 ||
      c[7].size() > taille_signature_mldsa_ouverture_max) {
    return std::nullopt;
  }
  const auto signee = lire_entier_canonique(c[4]);
  const auto unique = lire_entier_canonique(c[5]);
  if (!signee || !unique) return std::nullopt;
  if (c[3].empty() != (*unique == 0)) return std::nullopt;
  OuvertureSession o;
  o.ephemere.assign(c[0].begin(), c[0].end());
  o.ct1.assign(c[1].begin(), c[1].end());
  o.ct2.assign(c[2].begin(), c[2].end());
  o.ct3.assign(c[3].begin(), c[3].end());
  o.id_pre_cle_signee = *signee;
  o.id_pre_cle_unique = *unique;
  o.signature_p256.assign(c[6].begin(), c[6].end());
  o.signature_mldsa.assign(c[7].begin(), c[7].end());
  return o;
}

Octets enonce_pre_cle(VueOctets appareil, std::uint64_t id, VueOctets publique) {
  return encoder_canonique({
      ChampCanonique::texte(libelle_pre_cle),
      ChampCanonique::octets(appareil),
      ChampCanonique::entier(id),
      ChampCanonique::octets(publique),
  });
}

Octets transcription_ouverture(const PartieOuverture& ouvreur, const PartieOuverture& receveur,
                               VueOctets pre_cle_signee, VueOctets pre_cle_unique,
                               const OuvertureSession& o) {
  return encoder_canonique({
      ChampCanonique::texte(libelle_ouverture),
      ChampCanonique::octets(ouvreur.identite),
      ChampCanonique::octets(ouvreur.appareil),
      ChampCanonique::octets(ouvreur.accord),
      ChampCanonique::octets(receveur.identite),
      ChampCanonique::octets(receveur.appareil),
      ChampCanonique::octets(receveur.accord),
      ChampCanonique::octets(pre_cle_signee),
      ChampCanonique::octets(pre_cle_unique),
      ChampCanonique::entier(o.id_pre_cle_signee),
      ChampCanonique::entier(o.id_pre_cle_unique),
      ChampCanonique::octets(o.ephemere),
      ChampCanonique::octets(o.ct1),
      ChampCanonique::octets(o.ct2),
      ChampCanonique::octets(o.ct3),
  });
}

Identifiant16 identifiant_session(VueOctets ouvreur, VueOctets receveur, VueOctets ephemere) {
  const Octets champs = encoder_canonique({
      ChampCanonique::texte(libelle_id_session),
      ChampCanonique::octets(ouvreur),
      ChampCanonique::octets(receveur),
      ChampCanonique::octets(ephemere),
  });
  const Empreinte h = empreinte(champs);
  Identifiant16 id{};
  std::copy_n(h.begin(), id.size(), id.begin());
  return id;
}

Secret<64> cle_session(VueOctets materiel, VueOctets transcription) {
  const Empreinte sel = empreinte(transcription);
  return hkdf_fixe<64>(materiel, sel, octets_du_texte(libelle_cle_session));
}

Secret<128> tirer_cles_de_cliquet() {
  Secret<128> r;
  for (std::size_t i = 0; i < 4; ++i) {
    const Cle32 c = tirer_cle();
    std::copy(c.vue().begin(), c.vue().end(), r.data() + 32 * i);
  }
  return r;
}

std::optional<Cle32> echange_x25519(VueOctets secret, VueOctets publique) {
  auto s = Cle32::depuis(secret);
  if (!s) return std::nullopt;
  return x25519_accord(*s, publique);
}

std::expected<EtatCliquet, EchecOuvertureSortante> ouvrir_session_sortante(
    const IdentiteLocale& locale, VueOctets identite_distante, const ClesDistantes& distantes,
    const PreCleSignee& signee, const std::optional<PreCleUnique>& unique,
    std::int64_t maintenant_ms) {
  const auto refus = [] { return std::unexpected(EchecOuvertureSortante{}); };
  // 1. The signed pre-key must be the remote device's.
  const Octets enonce = enonce_pre_cle(distantes.appareil, signee.id, signee.publique);
  if (!verifier_signature_en_deux(distantes.signature, enonce, signee.signature_p256,
                                  signee.signature_mldsa) ||
      distantes.accord.size() != taille_cle_accord || !locale.accord) {
    return refus();
  }
  // 2. Random draws, in their fixed order.
  const Cle32 e = tirer_cle();
  const Cle32 m1 = tirer_cle();
  const Cle32 m2 = tirer_cle();
  const Cle32 m3 = tirer_cle();
  const Secret<128> r = tirer_cles_de_cliquet();
  // 4. Pre-key sizes.
  if (signee.publique.size() != taille_cle_accord ||
      (unique && unique->publique.size() != taille_cle_accord)) {
    return refus();
  }
  const VueOctets spk(signee.publique);
  const VueOctets rak(distantes.accord);
  // The agreement key is the one that every following envelope seals to, and
  // the signed pre-key serves every opening to the device for a while: both
  // are read through the thread's cache of keys sealed to. Either refused
  // fails the opening, as at steps 6 and 7.
  const auto spk_preparee = preparer_cle_accord(spk);
  const auto rak_preparee = preparer_cle_accord(rak);
  if (!spk_preparee || !rak_preparee) return refus();
  // 5, 6. Agreements.
  const CleX25519 ephemere = x25519_cle_publique(e);
  const auto dh1 = accord_x25519(*locale.accord, spk.first(32));
  const auto dh2 = x25519_accord(e, rak_preparee->x25519);
  const auto dh3 = x25519_accord(e, spk_preparee->x25519);
  if (!dh1 || !dh2 || !dh3) return refus();
  std::optional<Cle32> dh4;
  if (unique) {
    dh4 = x25519_accord(e, VueOctets(unique->publique).first(32));
    if (!dh4) return refus();
  }
  // 7. Encapsulations.
  auto k1 = std::optional(pq::encapsuler_mlkem(spk_preparee->mlkem, m1.vue()));
  auto k2 = std::optional(pq::encapsuler_mlkem(rak_preparee->mlkem, m2.vue()));
  std::optional<pq::ResultatEncapsulationMlkem> k3;
  if (unique) {
    auto k = pq::encapsuler_mlkem(VueOctets(unique->publique).subspan(32), m3.vue());
    if (!k) return refus();
    k3 = *k;
  }
  // 8. Key material.
  OctetsSecrets materiel;
  materiel.reserve(224);
  const auto mettre = [&materiel](VueOctets v) { materiel.insert(materiel.end(), v.begin(), v.end()); };
  mettre(*dh1);
  mettre(*dh2);
  mettre(*dh3);
  if (dh4) mettre(*dh4);
  mettre(k1->secret);
  mettre(k2->secret);
  if (k3) mettre(k3->secret);
  effacer(k1->secret);
  effacer(k2->secret);
  if (k3) effacer(k3->secret);
  // 9 to 11. Prologue, transcript, signature.
  OuvertureSession o;
  o.ephemere.assign(ephemere.begin(), ephemere.end());
  o.ct1.assign(k1->chiffre.begin(), k1->chiffre.end());
  o.ct2.assign(k2->chiffre.begin(), k2->chiffre.end());
  if (k3) o.ct3.assign(k3->chiffre.begin(), k3->chiffre.end());
  o.id_pre_cle_signee = signee.id;
  o.id_pre_cle_unique = unique ? unique->id : 0;
  const VueOctets upk = unique ? VueOctets(unique->publique) : VueOctets{};
  const Octets t = transcription_ouverture(
      {locale.identite, locale.appareil, locale.accord->publique()},
      {identite_distante, distantes.appareil, distantes.accord}, spk, upk, o);
  if (!locale.signer_en_deux) return refus();
  auto signature = locale.signer_en_deux(t);
  if (!signature) return std::unexpected(EchecOuvertureSortante{signature.error()});
  o.signature_p256 = std::move(signature->first);
  o.signature_mldsa = std::move(signature->second);
  // 12 to 14. The state.
  const Identifiant16 id = identifiant_session(concatener(locale.identite, locale.appareil),
                                               concatener(identite_distante, distantes.appareil),
                                               o.ephemere);
  const Secret<64> okm = cle_session(materiel, t);
  const VueOctets cles(okm);
  EtatCliquet etat = nouvel_etat_cliquet(id, identite_distante, distantes.appareil,
                                         cles.first(32), secondes_depuis_2001(maintenant_ms));
  const VueOctets rv(r);
  etat.ownRatchet = secret_depuis(rv.subspan(64, 32));
  etat.ownKEM = secret_depuis(rv.first(64));
  etat.sendChain = secret_depuis(cles.subspan(32, 32));
  etat.pendingInit = encoder_ouverture(o);
  return etat;
}

std::optional<Secret<64>> repondre_ouverture(const ReponseOuverture& r, const OuvertureSession& o,
                                             VueOctets id_session) {
  if (!r.accord_propre || !r.pre_cle_signee) return std::nullopt;
  if (o.id_pre_cle_unique != 0 && !r.pre_cle_unique) return std::nullopt;
  const VueOctets upk = o.id_pre_cle_unique != 0 ? VueOctets(r.pre_cle_unique->publique())
                                                  : VueOctets{};
  const Octets t = transcription_ouverture(
      {r.identite_ouvreur, r.appareil_ouvreur, r.accord_ouvreur},
      {r.identite_propre, r.appareil_propre, r.accord_propre->publique()},
      r.pre_cle_signee->publique(), upk, o);
  if (r.signature_ouvreur.size() != taille_blob_public || o.signature_p256.size() != 64 ||
      !verifier_signature_en_deux(r.signature_ouvreur, t, o.signature_p256, o.signature_mldsa)) {
    return std::nullopt;
  }
  if (r.accord_ouvreur.size() < 32 || o.ephemere.size() != 32) return std::nullopt;
  const auto dh1 = accord_x25519(*r.pre_cle_signee, r.accord_ouvreur.first(32));
  if (!dh1) return std::nullopt;
  const auto dh2 = accord_x25519(*r.accord_propre, o.ephemere);
  if (!dh2) return std::nullopt;
  const auto dh3 = accord_x25519(*r.pre_cle_signee, o.ephemere);
  if (!dh3) return std::nullopt;
  std::optional<Cle32> dh4;
  if (o.id_pre_cle_unique != 0) {
    dh4 = accord_x25519(*r.pre_cle_unique, o.ephemere);
    if (!dh4) return std::nullopt;
  }
  auto k1 = pq::decapsuler_mlkem(r.pre_cle_signee->cle_mlkem(), o.ct1);
  auto k2 = pq::decapsuler_mlkem(r.accord_propre->cle_mlkem(), o.ct2);
  if (!k1 || !k2) return std::nullopt;
  std::optional<pq::SecretMlkem> k3;
  if (o.id_pre_cle_unique != 0) {
    auto k = pq::decapsuler_mlkem(r.pre_cle_unique->cle_mlkem(), o.ct3);
    if (!k) return std::nullopt;
    k3 = *k;
  }
  OctetsSecrets materiel;
  materiel.reserve(224);
  const auto mettre = [&materiel](VueOctets v) { materiel.insert(materiel.end(), v.begin(), v.end()); };
  mettre(*dh1);
  mettre(*dh2);
  mettre(*dh3);
  if (dh4) mettre(*dh4);
  mettre(*k1);
  mettre(*k2);
  if (k3) mettre(*k3);
  effacer(*k1);
  effacer(*k2);
  if (k3) effacer(*k3);
  const Identifiant16 id = identifiant_session(concatener(r.identite_ouvreur, r.appareil_ouvreur),
                                               concatener(r.identite_propre, r.appareil_propre),
                                               o.ephemere);
  if (!std::equal(id.begin(), id.end(), id_session.begin(), id_session.end())) {
    return std::nullopt;
  }
  return cle_session(materiel, t);
}

}  // namespace orvath::protocole
