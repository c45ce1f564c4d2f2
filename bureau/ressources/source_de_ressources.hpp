#pragma once

// The program's embedded assets, served to the GUI framework by path: the
// brand mark and the two logos ("marque.png", "logo-clair.png",
// "logo-sombre.png"), and the icons "icons/<name>.svg" of the program's
// table (200), then of the kit's (46). Paths compare byte for byte; it never
// reads the disk and never fails.
//
//   SourceDeRessources ressources;
//   app.fixer_source_d_actifs(&ressources);

#include "cadriciel/cadre/app/actifs.hpp"

namespace orvath::bureau {

class SourceDeRessources final : public cadriciel::cadre::SourceDActifs {
 public:
  std::optional<std::span<const std::uint8_t>> charger(std::string_view chemin) const override;
  std::vector<std::shared_ptr<const std::string>> lister(std::string_view prefixe) const override;
};

// The program's own icons: (name, SVG bytes) in table order.
struct IconeDuProgramme {
  std::string_view nom;
  std::span<const std::uint8_t> octets;
};
std::span<const IconeDuProgramme> icones_du_programme();

}  // namespace orvath::bureau
