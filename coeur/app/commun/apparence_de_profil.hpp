#pragma once

// The profile appearance record as other devices receive it: under "theme"
// of the messaging profile and inside the community profile. Only the
// writer lives here; the desktop and the profile reader read the same form.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "donnees/foundation_json/dates.hpp"
#include "donnees/foundation_json/erreur_json.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"
#include "donnees/foundation_json/valeur.hpp"

namespace orvath::coeur::commun {

// A catalogue item and its number, written together as "{nom}@{numero}".
struct Ornement {
  std::string nom;
  std::int64_t numero = 0;

  friend bool operator==(const Ornement&, const Ornement&) = default;
};

enum class PoliceDePseudo : std::uint8_t {
  Plex,
  PlexMono,
  Serif,
  Ronde,
  Manuscrite,
  Pixel,
  Etroite,
  Grasse,
};
enum class EffetDePseudo : std::uint8_t { Aucun, Reflet, Lueur, Contour };

// "plex", "plex-mono", "serif", "ronde", "manuscrite", "pixel", "etroite",
// "grasse".
std::string_view nom_de_police(PoliceDePseudo police) noexcept;
// "aucun", "reflet", "lueur", "contour".
std::string_view nom_d_effet(EffetDePseudo effet) noexcept;

struct StylePseudo {
  std::optional<PoliceDePseudo> police;
  std::optional<std::vector<std::string>> couleurs;
  std::optional<EffetDePseudo> effet;

  friend bool operator==(const StylePseudo&, const StylePseudo&) = default;
};

struct ApparenceDeProfil {
  std::int64_t v = 0;
  std::optional<std::vector<std::string>> couleurs;
  std::optional<Ornement> decoration;
  std::optional<Ornement> effet;
  std::optional<Ornement> plaque;
  std::optional<StylePseudo> pseudo;

  friend bool operator==(const ApparenceDeProfil&, const ApparenceDeProfil&) = default;
};

// Appends (cle, "{nom}@{numero}") when present, nothing when absent.
void ecrire_champ_ornement(donnees::ObjetEnConstruction& objet, std::string_view cle,
                           const std::optional<Ornement>& ornement);

// Appends ("pseudo", {"police"?, "couleurs", "effet"?}) when present; the
// colours are null when absent, the font and the effect left out.
void ecrire_champ_pseudo(donnees::ObjetEnConstruction& objet, const std::optional<StylePseudo>& pseudo);

// The record's object: "v", "couleurs" (null when absent), "decoration",
// "effet", "plaque", "pseudo" (each left out when absent). Cannot fail for
// this record; the signature follows the other record writers.
std::expected<donnees::Valeur, donnees::ErreurJson> ecrire_apparence_de_profil(
    donnees::StrategieDate strategie, const ApparenceDeProfil& apparence);

}  // namespace orvath::coeur::commun
