#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kit/correctifs/rendu_gpu/texte/erreur_texte.hpp"
#include "kit/correctifs/rendu_gpu/texte/feature_setting.hpp"
#include "kit/correctifs/rendu_gpu/texte/fichier_de_police.hpp"
#include "kit/correctifs/rendu_gpu/texte/glyph_raster_params.hpp"
#include "kit/correctifs/rendu_gpu/texte/interface_texte_du_cadre.hpp"
#include "kit/correctifs/rendu_gpu/texte/police_ouverte.hpp"
#include "kit/correctifs/rendu_gpu/texte/rendered_glyph.hpp"
#include "kit/correctifs/rendu_gpu/texte/systeme_de_polices.hpp"

namespace orvath::kit::rendu_gpu {

// A font that characters fall back to: its font id and family name.
struct FallbackFont {
  IdDePolice font_id = 0;
  std::string famille;
  friend bool operator==(const FallbackFont&, const FallbackFont&) = default;
};

struct LoadedFont {
  std::vector<FeatureSetting> features;
  std::shared_ptr<PoliceOuverte> font;
  // Replaced as a whole, never edited in place.
  std::shared_ptr<const std::vector<FallbackFont>> fallbacks;
  bool is_known_emoji = false;
};

// A grapheme cluster that came out as glyph 0.
struct MissingCluster {
  std::shared_ptr<const std::string> texte;
  bool monospace = false;
};

// Told the missing clusters of every shaped piece of text, under the text
// system's lock: it must not call back into the text system.
class MissingGlyphListener {
 public:
  virtual ~MissingGlyphListener() = default;
  virtual void glyphes_manquants(std::vector<MissingCluster> rapport) = 0;
};

using ListeDeFeatures = std::shared_ptr<const std::vector<std::pair<std::string, std::uint32_t>>>;
using ListeDeReplis = std::shared_ptr<const std::vector<std::string>>;

// The family cache's key: the name as requested (before aliasing), the
// features and the fallback families, compared by content.
struct FamilyKey {
  std::string famille;
  ListeDeFeatures features;
  ListeDeReplis fallbacks;
  friend bool operator==(const FamilyKey& a, const FamilyKey& b);
};

struct FaceKey {
  FamilyKey famille;
  IdDeFace face = 0;
  friend bool operator==(const FaceKey&, const FaceKey&) = default;
};

struct HachageDeFamille {
  std::size_t operator()(const FamilyKey& k) const noexcept;
  std::size_t operator()(const FaceKey& k) const noexcept;
};

// A loaded font described to the shaping.
struct FontAttributes {
  std::vector<FeatureSetting> features;
  std::string famille;
  std::shared_ptr<const std::vector<FallbackFont>> fallbacks;
  std::uint16_t poids = 400;
  StyleDePolice style = StyleDePolice::normal;
  std::uint8_t etirement = 5;
};

struct RendererTextState {
  std::unique_ptr<SystemeDePolices> font_system;
  std::vector<LoadedFont> loaded_fonts;
  std::string ui_family = "IBM Plex Sans";
  std::unordered_map<GlyphRasterParams, RenderedGlyph> raster_cache;
  std::unordered_map<FaceKey, IdDePolice, HachageDeFamille> face_cache;
  std::unordered_map<FamilyKey, std::vector<IdDePolice>, HachageDeFamille> family_cache;
  std::shared_ptr<MissingGlyphListener> missing_glyph_listener;
  // Diagnostics: glyph renderings done so far.
  std::uint64_t rendus = 0;
};

// Alias names that stand for the interface's own families.
inline constexpr std::string_view alias_interface_systeme = ".SystemUIFont";
inline constexpr std::string_view alias_sans_editeur = ".OrvSans";
inline constexpr std::string_view alias_mono_editeur = ".OrvMono";
inline constexpr std::string_view alias_long_sans_editeur = "Orvath UISans";
inline constexpr std::string_view alias_long_mono_editeur = "Orvath UIMono";

// The renderer's text system: fonts, metrics, line layout and glyph
// rasterisation for the framework. One read-write lock guards the state:
// lookups share it, everything that opens fonts or fills caches holds it
// alone.
class RendererTextSystem {
 public:
  struct Reglages {
    bool polices_installees = true;
    // BCP 47 tag; empty: taken from LC_ALL, LC_CTYPE or LANG.
    std::string locale;
  };

  static std::expected<std::shared_ptr<RendererTextSystem>, ErreurTexte> creer(Reglages reglages);
  static std::expected<std::shared_ptr<RendererTextSystem>, ErreurTexte> creer() { return creer(Reglages{}); }

  // 1. Adds the faces of the files; unreadable files add nothing. Answers
  // how many faces each file added, in order.
  std::vector<std::size_t> register_fonts(std::vector<FichierDePolice> fichiers);
  // 2.
  void set_missing_glyph_listener(std::shared_ptr<MissingGlyphListener> ecouteur);
  // 3. Family names of the database, sorted byte-wise, without duplicates.
  std::vector<std::string> family_names() const;
  // 4.
  std::expected<IdDePolice, ErreurTexte> resolve_font(const DescriptionDePolice& description);
  // 5.
  std::expected<void, ErreurTexte> warm_font_matches(std::span<const IdDePolice> polices);
  // 6. to 9. Font units.
  std::expected<MetriquesDePolice, ErreurTexte> face_metrics(IdDePolice police) const;
  std::expected<Bornes<float>, ErreurTexte> glyph_typographic_bounds(IdDePolice police, std::uint32_t glyphe) const;
  std::expected<Taille<float>, ErreurTexte> glyph_advance(IdDePolice police, std::uint32_t glyphe) const;
  std::expected<std::optional<std::uint32_t>, ErreurTexte> glyph_for_character(IdDePolice police, char32_t c) const;
  // 10. and 11. Device pixels.
  std::expected<Bornes<std::int32_t>, ErreurTexte> glyph_bounds(const GlyphRasterParams& parametres);
  std::expected<std::pair<Taille<std::int32_t>, std::vector<std::uint8_t>>, ErreurTexte> glyph_bitmap(
      const GlyphRasterParams& parametres, Bornes<std::int32_t> bornes);
  // 12. Runs cover the text in order and fall on character boundaries.
  std::expected<MiseEnLigne, ErreurTexte> shape_line(std::string_view texte, float taille,
                                                     std::span<const PorteeDePolice> runs);
  // 13. and 14.
  static int text_rendering_mode(IdDePolice, float) { return 1; }
  static std::uint8_t glyph_dilation(std::array<float, 4>) { return 0; }

  // What tests and diagnostics read of the state.
  std::size_t nombre_de_polices_chargees() const;
  std::optional<std::string> nom_postscript(IdDePolice police) const;
  std::optional<std::string> famille_de(IdDePolice police) const;
  std::vector<FallbackFont> replis_de(IdDePolice police) const;
  bool est_emoji_connu(IdDePolice police) const;
  std::size_t taille_du_cache_de_rendu() const;
  std::uint64_t rendus_effectues() const;
  std::size_t correspondances_en_cache() const;
  std::size_t familles_en_cache() const;

 private:
  RendererTextSystem() = default;

  std::expected<std::vector<IdDePolice>, ErreurTexte> load_family_faces(const std::string& famille,
                                                                        const ListeDeFeatures& features,
                                                                        const ListeDeReplis& fallbacks);
  std::optional<FontAttributes> font_attributes(IdDePolice police) const;
  AttributsDeMiseEnForme shaping_attributes(const FontAttributes& attributs, IdDePolice police) const;
  AttributsDeMiseEnForme attributs_de_repli(const FontAttributes& attributs, const FallbackFont& repli) const;
  std::expected<RenderedGlyph, ErreurTexte> render_glyph_image(const GlyphRasterParams& parametres);
  void shape_segment(std::string_view texte, std::span<const PorteeDePolice> runs, std::size_t debut, std::size_t fin,
                     float taille, MiseEnLigne& cumul);
  MiseEnLigne shape_text(std::string_view texte, std::span<const PorteeDePolice> runs, float taille);
  std::expected<IdDePolice, ErreurTexte> font_for_database_face(IdDeFace face);
  bool couvre(IdDePolice police, char32_t c) const;
  bool tout_couvert(std::string_view texte, IdDePolice police) const;

  mutable std::shared_mutex verrou_;
  RendererTextState etat_;
  struct Segmenteur;
  std::shared_ptr<Segmenteur> segmenteur_;
};

// The feature list as settings: every name must be exactly four bytes.
std::expected<std::vector<FeatureSetting>, ErreurTexte> feature_settings(const ListeDeFeatures& features);

}  // namespace orvath::kit::rendu_gpu
