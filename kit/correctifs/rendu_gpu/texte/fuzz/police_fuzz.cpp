// libFuzzer target of font files handed to the text system (a font sent in
// a message is outside bytes like any other): the file is registered in a
// fresh database, each of its first faces is opened, measured, used to lay
// out a line of mixed scripts and to render the line's first glyphs. A
// file that is not a font, or a face that cannot be opened or drawn, gives
// an error or nothing; none may stop the program.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "kit/correctifs/rendu_gpu/texte/fichier_de_police.hpp"
#include "kit/correctifs/rendu_gpu/texte/glyph_raster_params.hpp"
#include "kit/correctifs/rendu_gpu/texte/rasteriseur_de_glyphes.hpp"
#include "kit/correctifs/rendu_gpu/texte/systeme_de_polices.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille) {
  using namespace orvath::kit::rendu_gpu;
  auto systeme = SystemeDePolices::creer(false, "fr-FR");
  if (!systeme) std::abort();
  auto& s = **systeme;
  const auto ids = s.base().charger_fichier(
      FichierDePolice::possede(std::vector<std::uint8_t>(octets, octets + taille)));
  for (std::size_t i = 0; i < std::min<std::size_t>(ids.size(), 2); ++i) {
    const FaceDeBase* face = s.base().face(ids[i]);
    if (face == nullptr) std::abort();
    auto police = s.ouvrir(ids[i], 700);
    if (!police) continue;
    const auto& p = **police;
    (void)p.metriques();
    for (char32_t c : {U'A', U'é', U'ﬁ', U'😀'}) {
      if (auto g = p.glyphe_du_caractere(c)) {
        (void)p.avance_horizontale(static_cast<std::uint16_t>(*g));
        (void)p.avance_verticale(static_cast<std::uint16_t>(*g));
      }
    }
    AttributsDeMiseEnForme attributs;
    if (!face->familles.empty()) attributs.famille = face->familles.front();
    attributs.poids = 700;
    const LigneDisposee ligne = s.disposer("Aé ﬁ office – مرحبا 漢字 😀", attributs, {}, 17);
    std::size_t rendus = 0;
    for (const GlypheDisposee& g : ligne.glyphes) {
      if (rendus == 4) break;
      if (g.face != ids[i]) continue;
      GlyphRasterParams parametres;
      parametres.glyph_id = g.glyphe;
      parametres.font_size = 17;
      parametres.subpixel_variant = {static_cast<std::uint8_t>(rendus % 4), 0};
      parametres.subpixel_rendering = rendus % 2 == 1;
      if (auto rendu = rasteriser_glyphe(p, parametres)) {
        if (rendu->octets.size() < std::size_t{rendu->largeur} * rendu->hauteur) std::abort();
      }
      ++rendus;
    }
  }
  return 0;
}
