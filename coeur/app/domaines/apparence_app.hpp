#pragma once

// The look of the desktop application, kept twice in "apparence.json" of
// the domains folder (under "local" and under "partage"), and its
// backgrounds record.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "donnees/foundation_json/dates.hpp"
#include "donnees/foundation_json/erreur_json.hpp"
#include "donnees/foundation_json/valeur.hpp"

namespace orvath::coeur::domaines {

enum class ModeDApparence : std::uint8_t { Systeme, Clair, Sombre, Noir };

// "systeme", "clair", "sombre", "noir".
std::string_view nom_du_mode(ModeDApparence mode) noexcept;

// The mode named exactly (case-sensitive) by `nom`; another text fails with
// "unknown variant `{}`, expected one of `systeme`, `clair`, `sombre`,
// `noir`".
std::expected<ModeDApparence, donnees::ErreurJson> mode_d_apparence_par_nom(std::string_view nom);

// The backgrounds; each member takes its default when missing or of
// another kind.
struct FondsApparence {
  std::string messages = "ambiance";
  std::int64_t couleur = 0;
  double voile = 0.25;
  std::string communautes = "photo";

  friend bool operator==(const FondsApparence&, const FondsApparence&) = default;
};

// The backgrounds from an object: "messages" and "communautes" when texts;
// "couleur" when a number (an integer unchanged, an unsigned one above the
// signed range giving 0, a real only when whole and of magnitude below
// 9.2e18, else 0); "voile" when a number, as a real. Another kind than an
// object fails with "les fonds ne sont pas un objet".
std::expected<FondsApparence, donnees::ErreurJson> lire_fonds(const donnees::Valeur& valeur);

struct ApparenceApp {
  ModeDApparence mode = ModeDApparence::Systeme;
  std::optional<std::string> couleur;
  std::optional<std::string> ambiance;
  std::optional<FondsApparence> fonds;

  friend bool operator==(const ApparenceApp&, const ApparenceApp&) = default;
};

// One copy from the value found under "local" or "partage" (nothing when
// the key is absent, which fails with "valeur sans clé"); null gives none.
// "mode" is required: a text, or a one-entry object whose key names it;
// "couleur" and "ambiance" optional texts; "fonds" read by `lire_fonds`,
// null giving none.
std::expected<std::optional<ApparenceApp>, donnees::ErreurJson> lire_apparence_app(
    std::optional<donnees::Valeur> valeur, donnees::StrategieDate strategie);

}  // namespace orvath::coeur::domaines
