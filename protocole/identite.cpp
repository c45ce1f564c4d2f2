#include "protocole/identite.hpp"

#include <algorithm>
#include <charconv>

#include "protocole/accord_hybride.hpp"
#include "protocole/fournisseur.hpp"
#include "protocole/hkdf.hpp"
#include "protocole/utf8.hpp"

namespace orvath::protocole {
namespace {

constexpr std::size_t taille_identifiant_appareil = 16;
constexpr std::size_t taille_boite_relais = 32;

}  // namespace

Octets encoder_liste_appareils(const ListeAppareils& liste) {
  ChampCanonique::Entrees entrees;
  entrees.reserve(liste.appareils.size());
  for (const Appareil& a : liste.appareils) {
    entrees.push_back({ChampCanonique::octets(a.id), ChampCanonique::octets(a.cle_publique),
                       ChampCanonique::octets(a.cle_accord), ChampCanonique::octets(a.boite),
                       ChampCanonique::texte(a.nom)});
  }
  return encoder_canonique({ChampCanonique::texte(libelle_liste_appareils),
                            ChampCanonique::octets(liste.identite),
                            ChampCanonique::entier(liste.version),
                            ChampCanonique::entier(liste.date),
                            ChampCanonique::liste(std::move(entrees))});
}

std::optional<ListeAppareils> lire_liste_appareils(VueOctets octets) {
  const auto champs = decoder_canonique(octets, 5);
  if (!champs) return std::nullopt;
  const auto& c = *champs;
  if (texte_de(c[0]) != libelle_liste_appareils) return std::nullopt;
  const auto version = lire_entier_canonique(c[2]);
  const auto date = lire_entier_canonique(c[3]);
  if (!version || !date) return std::nullopt;
  const auto entrees = decoder_liste_canonique(c[4], 5);
  if (!entrees) return std::nullopt;
  if (c[1].size() != std::tuple_size_v<Empreinte>) return std::nullopt;

  ListeAppareils liste;
  std::copy(c[1].begin(), c[1].end(), liste.identite.begin());
  liste.version = *version;
  liste.date = *date;
  liste.appareils.reserve(entrees->size());
  for (const auto& e : *entrees) {
    if (e[0].size() != taille_identifiant_appareil || e[1].size() != taille_blob_public ||
        e[2].size() != taille_cle_accord || e[3].size() != taille_boite_relais ||
        !est_utf8(e[4])) {
      return std::nullopt;
    }
    Appareil a;
    std::copy(e[0].begin(), e[0].end(), a.id.begin());
    a.cle_publique.assign(e[1].begin(), e[1].end());
    a.cle_accord.assign(e[2].begin(), e[2].end());
    std::copy(e[3].begin(), e[3].end(), a.boite.begin());
    a.nom.assign(texte_de(e[4]));
    liste.appareils.push_back(std::move(a));
  }
  return liste;
}

std::optional<ListeAppareils> verifier_liste_appareils(VueOctets blob_identite, VueOctets liste,
                                                       VueOctets signature_p256,
                                                       VueOctets signature_mldsa) {
  if (!verifier_signature_en_deux(blob_identite, liste, signature_p256, signature_mldsa)) {
    return std::nullopt;
  }
  auto lue = lire_liste_appareils(liste);
  if (!lue || lue->identite != empreinte(blob_identite)) return std::nullopt;
  return lue;
}

Secret<64> graine_identite(VueOctets entropie) {
  return hkdf_fixe<64>(entropie, octets_du_texte("zerval1"), octets_du_texte("zerval1-graine"));
}

PaireDeSignature paire_d_identite(VueOctets entropie) {
  return paire_depuis_graine(graine_identite(entropie), libelles_identite);
}

std::string code_sas(VueOctets a, VueOctets b, VueOctets c) {
  const Octets m = encoder_canonique(
      {ChampCanonique::octets(a), ChampCanonique::octets(b), ChampCanonique::octets(c)});
  const Secret<2> okm = hkdf_fixe<2>(m, {}, octets_du_texte("zerval1-sas"));
  const unsigned n = ((unsigned{okm.data()[0]} << 8) | okm.data()[1]) % 10000;
  std::string code(4, '0');
  char chiffres[4];
  const auto [fin, erreur] = std::to_chars(chiffres, chiffres + 4, n);
  (void)erreur;
  std::copy(chiffres, fin, code.end() - (fin - chiffres));
  return code;
}

}  // namespace orvath::protocole
