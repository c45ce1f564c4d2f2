#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kit/correctifs/rendu_gpu/texte/base_de_polices.hpp"
#include "kit/correctifs/rendu_gpu/texte/feature_setting.hpp"
#include "kit/correctifs/rendu_gpu/texte/police_ouverte.hpp"

namespace orvath::kit::rendu_gpu {

// How a stretch of text asks to be shaped: a family by name (empty: the
// default family), weight, style, width step and features; the metadata word
// comes back on every glyph shaped with these attributes.
struct AttributsDeMiseEnForme {
  std::string famille;
  std::uint16_t poids = 400;
  StyleDePolice style = StyleDePolice::normal;
  std::uint8_t etirement = 5;
  std::vector<FeatureSetting> features;
  std::size_t metadonnee = 0;
};

// Attributes over the byte range [debut, fin) of a text.
struct PorteeDAttributs {
  std::size_t debut = 0;
  std::size_t fin = 0;
  AttributsDeMiseEnForme attributs;
};

// A glyph of a laid-out line: position relative to the line's start (x to
// the right, y downwards from the baseline), the byte range of its cluster,
// the face that drew it and the metadata of its attributes.
struct GlypheDisposee {
  std::uint32_t glyphe = 0;
  float x = 0;
  float y = 0;
  std::size_t debut = 0;
  std::size_t fin = 0;
  IdDeFace face = 0;
  std::size_t metadonnee = 0;
};

// One laid-out line; glyphs in visual order, ascent and descent positive.
struct LigneDisposee {
  std::vector<GlypheDisposee> glyphes;
  float largeur = 0;
  float ascent = 0;
  float descent = 0;
};

// The font system: the database, the opened faces, the cache of font
// matches per attribute set, and single-line shaping (bidirectional
// reordering, script runs, HarfBuzz shaping, and fallback to other faces for
// clusters the matched face cannot draw).
class SystemeDePolices {
 public:
  // The installed fonts are loaded when asked; the locale is a BCP 47 tag
  // ("fr-FR"), or empty for HarfBuzz's default language.
  static std::expected<std::unique_ptr<SystemeDePolices>, ErreurTexte> creer(bool polices_installees,
                                                                             std::string locale);
  ~SystemeDePolices();

  BaseDePolices& base() { return base_; }
  const BaseDePolices& base() const { return base_; }
  const BibliothequeFreeType& bibliotheque() const { return bibliotheque_; }

  // Opens a database face once and shares it afterwards. The weight names
  // the instance of a variable face; static faces ignore it.
  std::expected<std::shared_ptr<PoliceOuverte>, ErreurTexte> ouvrir(IdDeFace id, std::uint16_t poids);

  // The faces that can draw text with these attributes, best first: the
  // chosen face of the family, then one face of every other family.
  const std::vector<IdDeFace>& correspondances(const AttributsDeMiseEnForme& attributs);
  void vider_correspondances() { correspondances_.clear(); }
  std::size_t nombre_de_correspondances() const { return correspondances_.size(); }

  // Shapes the text as one line without width limit. Bytes outside every
  // range take the default attributes; ranges are in text order.
  LigneDisposee disposer(std::string_view texte, const AttributsDeMiseEnForme& defaut,
                         std::span<const PorteeDAttributs> portees, float taille);

 private:
  SystemeDePolices() = default;
  struct Interne;

  BaseDePolices base_;
  BibliothequeFreeType bibliotheque_;
  std::unordered_map<IdDeFace, std::shared_ptr<PoliceOuverte>> ouvertes_;
  std::unordered_map<std::string, std::vector<IdDeFace>> correspondances_;
  std::unique_ptr<Interne> interne_;
};

// Decodes the UTF-8 character at `position`; an invalid byte reads as
// U+FFFD of length 1.
char32_t decoder_utf8(std::string_view texte, std::size_t position, std::size_t& longueur);

}  // namespace orvath::kit::rendu_gpu
