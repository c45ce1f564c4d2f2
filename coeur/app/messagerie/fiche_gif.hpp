#pragma once

// The GIF record `FicheGif`: one GIF as the relay's GIF catalogue describes
// it. Two forms exist:
// - the stored form, inside the favourites file and the synced favourites:
//   {"id", "gif", "preview", "width", "height"};
// - the argument form of the screens' requests: {"id", "gif", "apercu",
//   "largeur", "hauteur"}.
// Sizes are unsigned: a whole real is accepted, a negative number refused.

#include <cstdint>
#include <expected>
#include <string>

#include "donnees/foundation_json/dates.hpp"
#include "donnees/foundation_json/erreur_json.hpp"
#include "donnees/foundation_json/valeur.hpp"

namespace orvath::coeur::messagerie {

struct FicheGif {
  std::string id;      // the catalogue's identifier, compared bytewise
  std::string gif;     // address of the animated file
  std::string apercu;  // address of the preview image
  std::uint64_t largeur = 0;
  std::uint64_t hauteur = 0;
  friend bool operator==(const FicheGif&, const FicheGif&) = default;
};

// The stored form. The value must be an object ("un objet attendu, {}
// trouvé"); unknown keys are skipped; the first missing key of "id", "gif",
// "preview", "width", "height" is named ("missing field `{}`").
std::expected<FicheGif, donnees::ErreurJson> lire_fiche_gif_stockee(donnees::Valeur valeur,
                                                                    donnees::StrategieDate strategie);

// The stored form, keys in the order "id", "gif", "preview", "width",
// "height". The record holds no date; the strategy is that of the document.
donnees::Valeur ecrire_fiche_gif(const FicheGif& fiche, donnees::StrategieDate strategie);

// The argument form of requests: "id", "gif", "apercu", "largeur",
// "hauteur", all required and checked in that order.
std::expected<FicheGif, donnees::ErreurJson> lire_fiche_gif(donnees::Valeur valeur);

}  // namespace orvath::coeur::messagerie
