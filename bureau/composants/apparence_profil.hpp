#pragma once

// The profile appearance as the screens draw it: `lire_apparence_profil`
// reads the record that travels with profiles and member records (an
// object with "v", "couleurs", "decoration", "effet", "plaque" and
// "pseudo", or an array of those six in that order), checks it exactly as
// the core's record writer does, and gives its display form.
//
//   if (auto a = lire_apparence_profil(membre["theme"])) { ... a->plaque ... }
//
// Pure; never fails otherwise than by giving nothing, and logs nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "coeur/app/commun/apparence_de_profil.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::composants {

using coeur::commun::EffetDePseudo;
using coeur::commun::PoliceDePseudo;

struct PseudoStyle {
  std::vector<std::uint32_t> couleurs;  // 0xRRGGBB, record order
  PoliceDePseudo police = PoliceDePseudo::Plex;
  EffetDePseudo effet = EffetDePseudo::Aucun;
  friend bool operator==(const PseudoStyle&, const PseudoStyle&) = default;
};

struct ApparenceDeProfil {
  std::optional<std::string> decoration;
  std::optional<std::string> effet;
  std::optional<std::string> plaque;
  std::optional<PseudoStyle> pseudo;
  // (c0, c1); c1 = c0 for a single colour.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> couleurs;
  friend bool operator==(const ApparenceDeProfil&, const ApparenceDeProfil&) = default;
};

// The record read, with the profile colours in upper case, before the
// core's check; or the reader's error text ("Version de thème inconnue :
// 2", "Couleurs invalides : [...]", or the shape's fault).
std::expected<coeur::commun::ApparenceDeProfil, std::string> lire_le_style_pseudo(const donnees::ValeurRequete& valeur);

std::optional<ApparenceDeProfil> lire_apparence_profil(const donnees::ValeurRequete& valeur);

std::optional<PoliceDePseudo> police_de_texte(std::string_view texte);
std::optional<EffetDePseudo> effet_de_texte(std::string_view texte);

}  // namespace orvath::composants
