#include "bureau/ressources/source_de_ressources.hpp"

#include "embarques/icones_du_programme.hpp"
#include "embarques/images_du_programme.hpp"
#include "kit/icones.hpp"

namespace orvath::bureau {

std::span<const IconeDuProgramme> icones_du_programme() {
  static const std::vector<IconeDuProgramme> table = [] {
    std::vector<IconeDuProgramme> t;
    for (const auto& f : embarques::icones_du_programme()) t.push_back({f.nom.substr(0, f.nom.size() - 4), f.octets});
    return t;
  }();
  return table;
}

std::optional<std::span<const std::uint8_t>> SourceDeRessources::charger(std::string_view chemin) const {
  for (const auto& image : embarques::images_du_programme())
    if (image.nom == chemin) return image.octets;
  constexpr std::string_view prefixe = "icons/", suffixe = ".svg";
  if (!chemin.starts_with(prefixe) || chemin.size() < prefixe.size() + 4 || !chemin.ends_with(suffixe))
    return std::nullopt;
  const std::string_view nom = chemin.substr(prefixe.size(), chemin.size() - prefixe.size() - suffixe.size());
  for (const auto& i : icones_du_programme())
    if (i.nom == nom) return i.octets;
  for (const auto& i : kit::icones_du_kit())
    if (i.nom == nom) return i.octets;
  return std::nullopt;
}

std::vector<std::shared_ptr<const std::string>> SourceDeRessources::lister(std::string_view prefixe) const {
  std::vector<std::shared_ptr<const std::string>> chemins;
  auto garder = [&](std::string_view nom) {
    std::string chemin = "icons/" + std::string(nom) + ".svg";
    if (std::string_view(chemin).starts_with(prefixe)) chemins.push_back(std::make_shared<const std::string>(std::move(chemin)));
  };
  for (const auto& i : icones_du_programme()) garder(i.nom);
  for (const auto& i : kit::icones_du_kit()) garder(i.nom);
  return chemins;
}

}  // namespace orvath::bureau
