#include "coeur/portees_de_mention.hpp"

#include <algorithm>

namespace orvath::coeur {

namespace {

// Length in bytes of the UTF-8 character that starts with `octet`; a byte
// that starts no valid character counts as one character of one byte.
std::size_t longueur_du_caractere(unsigned char octet) noexcept {
  if (octet < 0x80) return 1;
  if ((octet & 0xE0) == 0xC0) return 2;
  if ((octet & 0xF0) == 0xE0) return 3;
  if ((octet & 0xF8) == 0xF0) return 4;
  return 1;
}

// UTF-16 units of the character that starts with `octet`.
std::uint64_t unites_du_caractere(unsigned char octet) noexcept { return (octet & 0xF8) == 0xF0 ? 2 : 1; }

}  // namespace

std::uint64_t unites_utf16(std::string_view texte) noexcept {
  std::uint64_t unites = 0;
  for (std::size_t i = 0; i < texte.size();) {
    const auto octet = static_cast<unsigned char>(texte[i]);
    unites += unites_du_caractere(octet);
    i += std::min(longueur_du_caractere(octet), texte.size() - i);
  }
  return unites;
}

std::size_t position_en_octets(std::string_view texte, std::uint64_t unites) noexcept {
  std::uint64_t compte = 0;
  for (std::size_t i = 0; i < texte.size();) {
    if (compte >= unites) return i;
    const auto octet = static_cast<unsigned char>(texte[i]);
    compte += unites_du_caractere(octet);
    i += std::min(longueur_du_caractere(octet), texte.size() - i);
  }
  return texte.size();
}

std::vector<CandidatDeMention> portees_du_texte(std::string_view texte, std::span<const PorteeDeMention> portees) {
  std::vector<CandidatDeMention> couverts;
  if (texte.empty()) return couverts;
  for (const PorteeDeMention& portee : portees) {
    const std::uint64_t fin_en_unites =
        portee.longueur > UINT64_MAX - portee.debut ? UINT64_MAX : portee.debut + portee.longueur;
    const std::size_t debut = position_en_octets(texte, portee.debut);
    const std::size_t fin = position_en_octets(texte, fin_en_unites);
    if (fin <= debut) continue;
    couverts.push_back(CandidatDeMention{std::string(texte.substr(debut, fin - debut)), portee.cible});
  }
  return couverts;
}

std::vector<PorteeDeMention> trouver_les_portees(std::string_view texte,
                                                std::span<const CandidatDeMention> candidats) {
  struct Acceptee {
    std::size_t debut;
    std::size_t fin;
    const CibleDeMention* cible;
  };
  std::vector<Acceptee> acceptees;
  for (const CandidatDeMention& candidat : candidats) {
    if (candidat.etiquette.empty()) continue;
    for (std::size_t depart = 0;;) {
      const std::size_t debut = texte.find(candidat.etiquette, depart);
      if (debut == std::string_view::npos) break;
      const std::size_t fin = debut + candidat.etiquette.size();
      const bool chevauche = std::any_of(acceptees.begin(), acceptees.end(),
                                         [&](const Acceptee& a) { return debut < a.fin && a.debut < fin; });
      if (!chevauche) acceptees.push_back(Acceptee{debut, fin, &candidat.cible});
      depart = fin;
    }
  }
  std::stable_sort(acceptees.begin(), acceptees.end(),
                   [](const Acceptee& a, const Acceptee& b) { return a.debut < b.debut; });
  std::vector<PorteeDeMention> portees;
  portees.reserve(acceptees.size());
  for (const Acceptee& a : acceptees) {
    portees.push_back(PorteeDeMention{*a.cible, unites_utf16(texte.substr(0, a.debut)),
                                      unites_utf16(texte.substr(a.debut, a.fin - a.debut))});
  }
  return portees;
}

}  // namespace orvath::coeur
