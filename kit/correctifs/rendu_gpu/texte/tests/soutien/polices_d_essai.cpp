#include "polices_d_essai.hpp"

#include <filesystem>

#include "tests/soutien/chemins.hpp"

namespace orvath::kit::rendu_gpu::essai {

std::optional<FichierDePolice> police_plex(const std::string& paquet, const std::string& nom) {
  const std::filesystem::path chemin =
      std::filesystem::path(orvath::essais::outils()) / "node_modules/@ibm" / paquet / "fonts/complete/woff2" / nom;
  auto fichier = FichierDePolice::projeter(chemin.string());
  if (!fichier) return std::nullopt;
  return *fichier;
}

std::optional<std::vector<FichierDePolice>> polices_plex() {
  const std::pair<const char*, const char*> faces[] = {
      {"plex-sans", "IBMPlexSans-Regular.woff2"},  {"plex-sans", "IBMPlexSans-Medium.woff2"},
      {"plex-sans", "IBMPlexSans-SemiBold.woff2"}, {"plex-sans", "IBMPlexSans-Italic.woff2"},
      {"plex-sans-condensed", "IBMPlexSansCondensed-SemiBold.woff2"},
      {"plex-mono", "IBMPlexMono-Regular.woff2"},  {"plex-mono", "IBMPlexMono-Medium.woff2"},
  };
  std::vector<FichierDePolice> fichiers;
  for (const auto& [paquet, nom] : faces) {
    auto f = police_plex(paquet, nom);
    if (!f) return std::nullopt;
    fichiers.push_back(std::move(*f));
  }
  return fichiers;
}

std::shared_ptr<RendererTextSystem> systeme_avec_plex() {
  auto plex = polices_plex();
  if (!plex) return nullptr;
  auto systeme = RendererTextSystem::creer({.polices_installees = true, .locale = "fr-FR"});
  if (!systeme) return nullptr;
  (*systeme)->register_fonts(std::move(*plex));
  return *systeme;
}

DescriptionDePolice description(std::string famille, float poids, StyleDePolice style) {
  DescriptionDePolice d;
  d.famille = std::move(famille);
  d.features = std::make_shared<const std::vector<std::pair<std::string, std::uint32_t>>>();
  d.poids = poids;
  d.style = style;
  return d;
}

}  // namespace orvath::kit::rendu_gpu::essai
