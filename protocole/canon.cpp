#include "protocole/canon.hpp"

#include <cstdio>
#include <cstdlib>
#include <limits>

namespace orvath::protocole {
namespace {

constexpr std::uint64_t longueur_max = std::numeric_limits<std::uint32_t>::max();

// A length that does not fit its prefix would make the bytes mean another
// record: stop rather than write it.
[[noreturn]] void champ_trop_long() {
  std::fputs("encodage canonique : champ de 2^32 octets ou plus\n", stderr);
  std::abort();
}

std::uint64_t taille_contenu(const ChampCanonique& champ) noexcept {
  return std::visit(
      [](const auto& v) -> std::uint64_t {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::uint64_t>) {
          return 8;
        } else if constexpr (std::is_same_v<T, ChampCanonique::Entrees>) {
          std::uint64_t taille = 4;
          for (const auto& entree : v) taille += taille_canonique(entree);
          return taille;
        } else {
          return v.size();
        }
      },
      champ.valeur());
}

void ajouter_u32(Octets& tampon, std::uint64_t valeur) {
  if (valeur > longueur_max) champ_trop_long();
  tampon.push_back(static_cast<std::uint8_t>(valeur >> 24));
  tampon.push_back(static_cast<std::uint8_t>(valeur >> 16));
  tampon.push_back(static_cast<std::uint8_t>(valeur >> 8));
  tampon.push_back(static_cast<std::uint8_t>(valeur));
}

std::uint32_t lire_u32(const std::uint8_t* p) noexcept {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

// Takes the length-prefixed field at `position`, or `Tronque` when the
// prefix or the content runs past the end.
std::expected<VueOctets, ErreurCanonique> prendre_champ(VueOctets octets, std::size_t& position) {
  const std::size_t reste = octets.size() - position;
  if (reste < 4) return std::unexpected(ErreurCanonique::Tronque);
  const std::size_t longueur = lire_u32(octets.data() + position);
  if (longueur > reste - 4) return std::unexpected(ErreurCanonique::Tronque);
  VueOctets champ = octets.subspan(position + 4, longueur);
  position += 4 + longueur;
  return champ;
}

}  // namespace

std::uint64_t taille_canonique(std::span<const ChampCanonique> champs) noexcept {
  std::uint64_t taille = 0;
  for (const auto& champ : champs) taille += 4 + taille_contenu(champ);
  return taille;
}

void ecrire_canonique(std::span<const ChampCanonique> champs, Octets& tampon) {
  for (const auto& champ : champs) {
    ajouter_u32(tampon, taille_contenu(champ));
    std::visit(
        [&tampon](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::uint64_t>) {
            for (int decalage = 56; decalage >= 0; decalage -= 8)
              tampon.push_back(static_cast<std::uint8_t>(v >> decalage));
          } else if constexpr (std::is_same_v<T, ChampCanonique::Entrees>) {
            ajouter_u32(tampon, v.size());
            for (const auto& entree : v) ecrire_canonique(entree, tampon);
          } else {
            const auto* debut = reinterpret_cast<const std::uint8_t*>(v.data());
            tampon.insert(tampon.end(), debut, debut + v.size());
          }
        },
        champ.valeur());
  }
}

Octets encoder_canonique(std::span<const ChampCanonique> champs) {
  Octets tampon;
  tampon.reserve(taille_canonique(champs));
  ecrire_canonique(champs, tampon);
  return tampon;
}

std::expected<std::vector<VueOctets>, ErreurCanonique> decoder_canonique(VueOctets octets,
                                                                         std::size_t n) {
  if (n == 0) {
    return std::unexpected(octets.empty() ? ErreurCanonique::Tronque : ErreurCanonique::Surplus);
  }
  std::vector<VueOctets> champs;
  champs.reserve(n < 4 ? n : 4);
  std::size_t position = 0;
  while (champs.size() < n) {
    auto champ = prendre_champ(octets, position);
    if (!champ) return std::unexpected(champ.error());
    champs.push_back(*champ);
  }
  if (position != octets.size()) return std::unexpected(ErreurCanonique::Surplus);
  return champs;
}

std::expected<std::vector<VueOctets>, ErreurCanonique> decoder_champs(VueOctets octets,
                                                                      std::size_t minimum) {
  if (octets.empty()) return std::unexpected(ErreurCanonique::Tronque);
  std::vector<VueOctets> champs;
  champs.reserve(4);
  std::size_t position = 0;
  while (position < octets.size()) {
    if (champs.size() == champs_max) return std::unexpected(ErreurCanonique::Surplus);
    auto champ = prendre_champ(octets, position);
    if (!champ) return std::unexpected(champ.error());
    champs.push_back(*champ);
  }
  if (champs.size() < minimum) return std::unexpected(ErreurCanonique::Tronque);
  return champs;
}

std::expected<std::vector<std::vector<VueOctets>>, ErreurCanonique> decoder_liste_canonique(
    VueOctets octets, std::size_t k) {
  if (octets.size() < 4) return std::unexpected(ErreurCanonique::Tronque);
  const std::uint32_t compte = lire_u32(octets.data());
  if (compte > entrees_de_liste_max) return std::unexpected(ErreurCanonique::Tronque);
  std::vector<std::vector<VueOctets>> entrees;
  entrees.reserve(compte);
  std::size_t position = 4;
  for (std::uint32_t i = 0; i < compte; ++i) {
    std::vector<VueOctets> entree;
    entree.reserve(k);
    for (std::size_t j = 0; j < k; ++j) {
      auto champ = prendre_champ(octets, position);
      if (!champ) return std::unexpected(champ.error());
      entree.push_back(*champ);
    }
    entrees.push_back(std::move(entree));
  }
  if (position != octets.size()) return std::unexpected(ErreurCanonique::Surplus);
  return entrees;
}

std::vector<Identifiant16> decoder_liste_identifiants(VueOctets octets) {
  std::vector<Identifiant16> identifiants;
  if (octets.size() < 4 || std::uint64_t{lire_u32(octets.data())} + 4 != octets.size()) {
    return identifiants;
  }
  auto entrees = decoder_liste_canonique(octets.subspan(4), 1);
  if (!entrees) return identifiants;
  for (const auto& entree : *entrees) {
    if (entree[0].size() != 16) continue;
    Identifiant16 identifiant;
    std::copy(entree[0].begin(), entree[0].end(), identifiant.begin());
    identifiants.push_back(identifiant);
  }
  return identifiants;
}

std::optional<std::uint64_t> lire_entier_canonique(VueOctets champ) noexcept {
  if (champ.size() != 8) return std::nullopt;
  std::uint64_t valeur = 0;
  for (std::uint8_t octet : champ) valeur = valeur << 8 | octet;
  return valeur;
}

}  // namespace orvath::protocole
