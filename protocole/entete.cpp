#include "protocole/entete.hpp"

#include <array>

#include "protocole/utf8.hpp"

namespace orvath::protocole {

namespace {

constexpr std::string_view libelle_entete = "zerval1-entete";
constexpr std::string_view libelle_lien = "zerval1-lie";
constexpr std::uint64_t bit_de_poids_fort = std::uint64_t{1} << 63;

}  // namespace

Octets encoder_entete_brut(VueOctets session, VueOctets cliquet, VueOctets kem,
                           VueOctets chiffre_kem, std::uint64_t numero, std::uint64_t precedent,
                           VueOctets ouverture_encodee) {
  const std::array<ChampCanonique, 8> champs = {
      ChampCanonique::texte(libelle_entete), ChampCanonique::octets(session),
      ChampCanonique::octets(cliquet),       ChampCanonique::octets(kem),
      ChampCanonique::octets(chiffre_kem),   ChampCanonique::entier(numero),
      ChampCanonique::entier(precedent),     ChampCanonique::octets(ouverture_encodee),
  };
  return encoder_canonique(champs);
}

Octets encoder_entete(const EnteteSession& e) {
  const Octets ouverture = e.ouverture ? encoder_ouverture(*e.ouverture) : Octets{};
  return encoder_entete_brut(e.session, e.cliquet, e.kem, e.chiffre_kem, e.numero, e.precedent,
                             ouverture);
}

std::optional<EnteteSession> decoder_entete(VueOctets octets) {
  auto champs = decoder_canonique(octets, 8);
  if (!champs) return std::nullopt;
  const auto& c = *champs;
  if (texte_de(c[0]) != libelle_entete || c[1].size() != 16 || c[2].size() != 32 ||
      c[3].size() != pq::mlkem_taille_cle_encapsulation ||
      (!c[4].empty() && c[4].size() != pq::mlkem_taille_chiffre)) {
    return std::nullopt;
  }
  const auto numero = lire_entier_canonique(c[5]);
  const auto precedent = lire_entier_canonique(c[6]);
  if (!numero || !precedent || (*numero & bit_de_poids_fort) || (*precedent & bit_de_poids_fort)) {
    return std::nullopt;
  }
  EnteteSession e;
  if (!c[7].empty()) {
    e.ouverture = decoder_ouverture(c[7]);
    if (!e.ouverture) return std::nullopt;
  }
  e.session.assign(c[1].begin(), c[1].end());
  e.cliquet.assign(c[2].begin(), c[2].end());
  e.kem.assign(c[3].begin(), c[3].end());
  e.chiffre_kem.assign(c[4].begin(), c[4].end());
  e.numero = *numero;
  e.precedent = *precedent;
  return e;
}

Octets encoder_lien(VueOctets identite_expediteur, VueOctets appareil_expediteur,
                    VueOctets identite_destinataire, VueOctets appareil_destinataire) {
  return encoder_canonique({
      ChampCanonique::texte(libelle_lien),
      ChampCanonique::octets(identite_expediteur),
      ChampCanonique::octets(appareil_expediteur),
      ChampCanonique::octets(identite_destinataire),
      ChampCanonique::octets(appareil_destinataire),
  });
}

}  // namespace orvath::protocole
