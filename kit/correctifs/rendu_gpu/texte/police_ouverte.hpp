#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>

#include "kit/correctifs/rendu_gpu/texte/base_de_polices.hpp"

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct hb_font_t;

namespace orvath::kit::rendu_gpu {

// One FreeType library shared by the faces opened from it; it is released
// after the last of them.
using BibliothequeFreeType = std::shared_ptr<FT_LibraryRec_>;
std::expected<BibliothequeFreeType, ErreurTexte> creer_bibliotheque_freetype();

// Face metrics in font units, as the face's tables give them (descent
// positive below the baseline).
struct MetriquesDeFace {
  std::uint16_t unites_par_em = 1000;
  float ascent = 0;
  float descent = 0;
  float interligne = 0;
  float position_soulignement = 0;
  float epaisseur_soulignement = 0;
  float hauteur_capitales = 0;
  float hauteur_x = 0;
  float avance_maximale = 0;
};

// An opened database face: its bytes, a HarfBuzz font for shaping and the
// read-only questions (safe from several threads at once), and a FreeType
// face for rendering (used by one thread at a time, under the text state's
// exclusive lock).
class PoliceOuverte {
 public:
  static std::expected<std::shared_ptr<PoliceOuverte>, ErreurTexte> ouvrir(BibliothequeFreeType bibliotheque,
                                                                           const FaceDeBase& face,
                                                                           FichierDePolice octets);
  ~PoliceOuverte();
  PoliceOuverte(const PoliceOuverte&) = delete;
  PoliceOuverte& operator=(const PoliceOuverte&) = delete;

  IdDeFace id_de_face() const { return id_de_face_; }
  const FichierDePolice& octets() const { return octets_; }
  std::uint32_t index() const { return index_; }
  const MetriquesDeFace& metriques() const { return metriques_; }

  // The glyph of a character from the character map; for a symbol map, a
  // character up to U+00FF is looked up again at U+F000 plus its value.
  // Nothing when the face lacks it (never glyph 0).
  std::optional<std::uint32_t> glyphe_du_caractere(char32_t c) const;

  // Advance width and height of a glyph in font units (variations applied);
  // the height is 0 for a face without vertical metrics.
  float avance_horizontale(std::uint16_t glyphe) const;
  float avance_verticale(std::uint16_t glyphe) const;

  hb_font_t* police_harfbuzz() const { return police_hb_; }
  struct AccesAuxTables;
  FT_FaceRec_* face_freetype() const { return face_ft_; }

 private:
  PoliceOuverte() = default;

  BibliothequeFreeType bibliotheque_;
  FichierDePolice octets_;
  IdDeFace id_de_face_ = 0;
  std::uint32_t index_ = 0;
  FT_FaceRec_* face_ft_ = nullptr;
  // Declared before the HarfBuzz font, which reads through it until it is
  // destroyed.
  std::unique_ptr<AccesAuxTables> acces_aux_tables_;
  hb_font_t* police_hb_ = nullptr;
  MetriquesDeFace metriques_;
  bool carte_symbole_ = false;
  bool metriques_verticales_ = false;
};

}  // namespace orvath::kit::rendu_gpu
