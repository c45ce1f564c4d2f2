#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kit/correctifs/rendu_gpu/texte/base_de_polices.hpp"

namespace orvath::kit::rendu_gpu {

// The records that travel through the framework's platform text interface.

// A font id: an index into the text system's loaded fonts, issued from 0
// and never reused.
using IdDePolice = std::size_t;

// What the framework asks for: a family with its features, optional
// fallback families, a weight and a style.
struct DescriptionDePolice {
  std::string famille;
  std::shared_ptr<const std::vector<std::pair<std::string, std::uint32_t>>> features;
  std::shared_ptr<const std::vector<std::string>> familles_de_repli;  // null: none
  float poids = 400;
  StyleDePolice style = StyleDePolice::normal;
};

// A run of text in one font.
struct PorteeDePolice {
  std::size_t longueur = 0;
  IdDePolice police = 0;
};

struct GlypheFaconne {
  std::uint32_t id = 0;
  float x = 0;
  float y = 0;
  // Start byte of the glyph's cluster in the text.
  std::size_t index = 0;
  bool est_emoji = false;
};

struct RunDeGlyphes {
  IdDePolice police = 0;
  std::vector<GlypheFaconne> glyphes;
};

// One laid-out line, in logical pixels.
struct MiseEnLigne {
  float taille_de_police = 0;
  float largeur = 0;
  float ascent = 0;
  float descent = 0;
  std::vector<RunDeGlyphes> runs;
  std::size_t longueur = 0;
};

template <class T>
struct Taille {
  T largeur{};
  T hauteur{};
  friend bool operator==(const Taille&, const Taille&) = default;
};

template <class T>
struct Bornes {
  T x{};
  T y{};
  T largeur{};
  T hauteur{};
  friend bool operator==(const Bornes&, const Bornes&) = default;
};

// Font metrics in font units; descent is zero or negative.
struct MetriquesDePolice {
  std::uint32_t unites_par_em = 0;
  float ascent = 0;
  float descent = 0;
  float interligne = 0;
  float position_soulignement = 0;
  float epaisseur_soulignement = 0;
  float hauteur_capitales = 0;
  float hauteur_x = 0;
  Bornes<float> boite;
};

}  // namespace orvath::kit::rendu_gpu
