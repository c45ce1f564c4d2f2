#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/correctifs/rendu_gpu/texte/fichier_de_police.hpp"
#include "kit/correctifs/rendu_gpu/texte/renderer_text_system.hpp"
#include "tests/soutien/absent.hpp"

namespace orvath::kit::rendu_gpu::essai {

// The IBM Plex faces the component kit embeds (sans regular, medium,
// semibold, italic; condensed semibold; mono regular, medium), read from the
// npm build tools; nothing when they are not installed.
std::optional<std::vector<FichierDePolice>> polices_plex();

// A file of the build tools' Plex faces by its file name.
std::optional<FichierDePolice> police_plex(const std::string& paquet, const std::string& nom);

// A text system with the installed fonts and the kit's Plex faces.
std::shared_ptr<RendererTextSystem> systeme_avec_plex();

DescriptionDePolice description(std::string famille, float poids = 400,
                                StyleDePolice style = StyleDePolice::normal);

}  // namespace orvath::kit::rendu_gpu::essai

#define ORVATH_EXIGER_PLEX(systeme)                                                                  \
  auto systeme = ::orvath::kit::rendu_gpu::essai::systeme_avec_plex();                               \
  if (!systeme) ORVATH_ABSENT() << "polices IBM Plex absentes : lancer scripts/installer-outils"
