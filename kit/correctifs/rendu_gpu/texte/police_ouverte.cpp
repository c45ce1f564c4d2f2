#include "kit/correctifs/rendu_gpu/texte/police_ouverte.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ot.h>
#include <hb.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace orvath::kit::rendu_gpu {

std::expected<BibliothequeFreeType, ErreurTexte> creer_bibliotheque_freetype() {
  FT_Library bibliotheque = nullptr;
  if (FT_Init_FreeType(&bibliotheque) != 0) {
    return std::unexpected(ErreurTexte{"impossible d'initialiser le rastériseur de glyphes"});
  }
  return BibliothequeFreeType(bibliotheque, [](FT_Library b) { FT_Done_FreeType(b); });
}

// HarfBuzz reads the tables through FreeType, which also unpacks WOFF2.
// HarfBuzz loads a table lazily, possibly from several reading threads at
// once, and FreeType's stream is not safe for concurrent reads: one mutex a
// face serialises the loads (each table is loaded once).
struct PoliceOuverte::AccesAuxTables {
  FT_Face face = nullptr;
  std::mutex verrou;
};

namespace {

hb_blob_t* table_de_la_face(hb_face_t*, hb_tag_t etiquette, void* donnees) {
  auto* acces = static_cast<PoliceOuverte::AccesAuxTables*>(donnees);
  FT_Face face = acces->face;
  if (etiquette == 0) return nullptr;
  std::lock_guard verrou(acces->verrou);
  FT_ULong longueur = 0;
  if (FT_Load_Sfnt_Table(face, etiquette, 0, nullptr, &longueur) != 0 || longueur == 0) return nullptr;
  auto* tampon = static_cast<FT_Byte*>(std::malloc(longueur));
  if (tampon == nullptr) return nullptr;
  if (FT_Load_Sfnt_Table(face, etiquette, 0, tampon, &longueur) != 0) {
    std::free(tampon);
    return nullptr;
  }
  return hb_blob_create(reinterpret_cast<const char*>(tampon), static_cast<unsigned>(longueur),
                        HB_MEMORY_MODE_WRITABLE, tampon, std::free);
}

}  // namespace

std::expected<std::shared_ptr<PoliceOuverte>, ErreurTexte> PoliceOuverte::ouvrir(BibliothequeFreeType bibliotheque,
                                                                                 const FaceDeBase& face,
                                                                                 FichierDePolice octets) {
  std::shared_ptr<PoliceOuverte> police(new PoliceOuverte());
  police->bibliotheque_ = std::move(bibliotheque);
  police->octets_ = std::move(octets);
  police->id_de_face_ = face.id;
  police->index_ = face.index;
  const auto donnees = police->octets_.octets();
  FT_Face ft = nullptr;
  if (FT_New_Memory_Face(police->bibliotheque_.get(), donnees.data(), static_cast<FT_Long>(donnees.size()),
                         static_cast<FT_Long>(face.index), &ft) != 0) {
    return std::unexpected(ErreurTexte{"impossible d'ouvrir la face"});
  }
  police->face_ft_ = ft;
  // Prefer a Unicode map; keep the symbol map of symbol fonts.
  if (FT_Select_Charmap(ft, FT_ENCODING_UNICODE) != 0) {
    if (FT_Select_Charmap(ft, FT_ENCODING_MS_SYMBOL) == 0) police->carte_symbole_ = true;
  }

  police->acces_aux_tables_ = std::make_unique<AccesAuxTables>();
  police->acces_aux_tables_->face = ft;
  hb_face_t* face_hb = hb_face_create_for_tables(table_de_la_face, police->acces_aux_tables_.get(), nullptr);
  hb_face_set_index(face_hb, face.index);
  police->police_hb_ = hb_font_create(face_hb);
  const int upem = static_cast<int>(hb_face_get_upem(face_hb));
  hb_font_set_scale(police->police_hb_, upem, upem);
  {
    hb_blob_t* vmtx = hb_face_reference_table(face_hb, HB_TAG('v', 'm', 't', 'x'));
    police->metriques_verticales_ = hb_blob_get_length(vmtx) > 0;
    hb_blob_destroy(vmtx);
  }
  hb_face_destroy(face_hb);
  hb_font_make_immutable(police->police_hb_);

  // Metrics from the face's tables (typographic ones when the face asks
  // for them), which bitmap-only faces also carry.
  MetriquesDeFace& m = police->metriques_;
  m.unites_par_em = static_cast<std::uint16_t>(upem);
  const auto lire = [&](hb_ot_metrics_tag_t etiquette) {
    hb_position_t v = 0;
    hb_ot_metrics_get_position(police->police_hb_, etiquette, &v);
    return static_cast<float>(v);
  };
  m.ascent = lire(HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER);
  m.descent = -lire(HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER);
  m.interligne = lire(HB_OT_METRICS_TAG_HORIZONTAL_LINE_GAP);
  m.position_soulignement = lire(HB_OT_METRICS_TAG_UNDERLINE_OFFSET);
  m.epaisseur_soulignement = lire(HB_OT_METRICS_TAG_UNDERLINE_SIZE);
  m.hauteur_capitales = lire(HB_OT_METRICS_TAG_CAP_HEIGHT);
  m.hauteur_x = lire(HB_OT_METRICS_TAG_X_HEIGHT);
  if (auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HHEA)); hhea != nullptr) {
    m.avance_maximale = static_cast<float>(hhea->advance_Width_Max);
  }
  return police;
}

PoliceOuverte::~PoliceOuverte() {
  if (police_hb_ != nullptr) hb_font_destroy(police_hb_);
  if (face_ft_ != nullptr) FT_Done_Face(face_ft_);
}

std::optional<std::uint32_t> PoliceOuverte::glyphe_du_caractere(char32_t c) const {
  hb_codepoint_t glyphe = 0;
  if (hb_font_get_nominal_glyph(police_hb_, c, &glyphe) && glyphe != 0) return glyphe;
  if (carte_symbole_ && c <= 0xFF) {
    glyphe = FT_Get_Char_Index(face_ft_, 0xF000 + c);
    if (glyphe != 0) return glyphe;
  }
  return std::nullopt;
}

float PoliceOuverte::avance_horizontale(std::uint16_t glyphe) const {
  return static_cast<float>(hb_font_get_glyph_h_advance(police_hb_, glyphe));
}

float PoliceOuverte::avance_verticale(std::uint16_t glyphe) const {
  if (!metriques_verticales_) return 0;
  // HarfBuzz counts vertical advances downwards as negative.
  return static_cast<float>(-hb_font_get_glyph_v_advance(police_hb_, glyphe));
}

}  // namespace orvath::kit::rendu_gpu
