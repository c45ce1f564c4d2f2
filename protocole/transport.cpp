#include "protocole/transport.hpp"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>

#include "protocole/aead.hpp"
#include "protocole/aleatoire.hpp"

namespace orvath::protocole {
namespace {

constexpr std::string_view etiquette_preuve = "zerval1-preuve";
// How many candidates are tried between two looks at the stop request.
constexpr std::uint64_t intervalle_d_arret = 4096;

}  // namespace

Octets message_requete_complet(std::string_view methode, std::string_view chemin,
                               std::uint64_t temps_ms, std::span<const std::uint8_t, 16> aleatoire,
                               VueOctets materiel_transport, VueOctets corps) {
  const Empreinte materiel = empreinte(materiel_transport);
  const Empreinte du_corps = empreinte(corps);
  return encoder_canonique({
      ChampCanonique::texte("zerval1-requete"),
      ChampCanonique::texte(methode),
      ChampCanonique::texte(chemin),
      ChampCanonique::entier(temps_ms),
      ChampCanonique::octets(aleatoire),
      ChampCanonique::octets(materiel),
      ChampCanonique::octets(du_corps),
  });
}

std::uint32_t bits_nuls_en_tete(const Empreinte& e) noexcept {
  std::uint32_t bits = 0;
  for (std::uint8_t octet : e) {
    if (octet != 0) return bits + static_cast<std::uint32_t>(std::countl_zero(octet));
    bits += 8;
  }
  return bits;
}

std::expected<PreuveDeTravail, ErreurPreuve> preuve_de_travail(VueOctets defi,
                                                                std::uint32_t difficulte,
                                                                std::stop_token arret) {
  if (difficulte > difficulte_max) return std::unexpected(ErreurPreuve::DifficulteExcessive);
  // The candidate: label, challenge, then the counter in the last 8 bytes,
  // rewritten in place for each value.
  Octets candidat(etiquette_preuve.begin(), etiquette_preuve.end());
  candidat.insert(candidat.end(), defi.begin(), defi.end());
  candidat.resize(candidat.size() + 8);
  std::uint8_t* compteur_octets = candidat.data() + candidat.size() - 8;

  for (std::uint64_t compteur = 0;; ++compteur) {
    if (compteur % intervalle_d_arret == 0 && arret.stop_requested()) {
      return std::unexpected(ErreurPreuve::Annulee);
    }
    for (int k = 0; k < 8; ++k) compteur_octets[k] = static_cast<std::uint8_t>(compteur >> (56 - 8 * k));
    if (bits_nuls_en_tete(empreinte(candidat)) >= difficulte) {
      PreuveDeTravail preuve;
      std::copy_n(compteur_octets, 8, preuve.begin());
      return preuve;
    }
  }
}

Octets sceller_transport(const Cle32& cle, VueOctets donnees_associees, VueOctets clair) {
  Nonce nonce;
  tirer_octets(nonce);
  auto scelle = sceller_aes_gcm(cle, nonce, clair, donnees_associees);
  if (!scelle) {
    // The key is 32 bytes by type: the cipher cannot refuse it.
    std::fputs("chiffrement AES-GCM\n", stderr);
    std::abort();
  }
  return std::move(*scelle);
}

Empreinte engagement(VueOctets secret) {
  return empreinte(encoder_canonique(
      {ChampCanonique::texte("zerval1-engagement"), ChampCanonique::octets(secret)}));
}

}  // namespace orvath::protocole
