#pragma once

// The Lottie subset that the appearance decorations and name plates use, as
// read from their JSON: shape layers of groups, paths, ellipses, rectangles,
// stars, fills, gradients, strokes and trims, with keyframed properties.
// Everything the reader does not read (time stretch, parenting, blend modes,
// skew, star roundness, gradient highlights, trim modes) is absent from the
// model: layers have no parents and always blend normally.
//
//   auto calques = lire_calques(*document.trouver("layers"));
//
// The reader never fails as a whole: malformed layers, shapes and keyframes
// are skipped one by one and missing properties take fixed defaults. "a": 1
// means animated only as the integer 1 (1.0 is not), likewise the integer
// codes of hold, fill rule, gradient kind, caps and joins.

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "donnees/requete/valeur_requete.hpp"

namespace orvath::apparence::lottie {

using Poignee = std::pair<float, float>;

struct CleDAnimation {
  float t = 0;
  std::vector<float> s;
  std::optional<Poignee> o, i;  // out and in easing handles
  bool h = false;               // hold
};

// Static (a list of reals, possibly empty) or animated (keyframes, never
// an empty list).
struct ProprieteAnimee {
  std::vector<float> statique;
  std::vector<CleDAnimation> cles;
  bool animee() const { return !cles.empty(); }
};

struct TransformationLottie {
  ProprieteAnimee ancre{{0, 0}, {}};
  ProprieteAnimee position{{0, 0}, {}};
  ProprieteAnimee echelle{{100, 100}, {}};  // percent
  ProprieteAnimee rotation{{0}, {}};        // degrees
  ProprieteAnimee opacite{{100}, {}};       // percent
};

struct PointLottie {
  float x = 0, y = 0;
};

// A Bézier path: vertices, in and out tangents relative to their vertex.
struct TraceLottie {
  std::vector<PointLottie> v, i, o;
  bool ferme = false;
};

struct CleDeTrace {
  float t = 0;
  TraceLottie s;
  std::optional<Poignee> o, i;
  bool h = false;
};

struct ProprieteDeTrace {
  TraceLottie statique;
  std::vector<CleDeTrace> cles;
};

enum class RegleDeRemplissage : std::uint8_t { NonNul, PairImpair };
enum class Bout : std::uint8_t { Plat, Rond, Carre };
enum class Jointure : std::uint8_t { Onglet, Ronde, Biseau };

struct StyleDeTrait {
  ProprieteAnimee largeur{{1}, {}};
  Bout bout = Bout::Plat;
  Jointure jointure = Jointure::Onglet;
  float limite_d_onglet = 4;
  std::vector<ProprieteAnimee> tirets;
  std::optional<ProprieteAnimee> decalage_des_tirets;
};

struct DegradeLottie {
  bool radial = false;
  ProprieteAnimee debut{{0, 0}, {}};
  ProprieteAnimee fin{{0, 0}, {}};
  std::uint64_t nombre_d_arrets = 0;
  ProprieteAnimee valeurs;
};

struct FormeLottie;

struct Groupe {
  std::vector<FormeLottie> elements;
  std::optional<TransformationLottie> transformation;
};
struct Chemin {
  ProprieteDeTrace trace;
};
struct Ellipse {
  ProprieteAnimee position{{0, 0}, {}};
  ProprieteAnimee taille{{0, 0}, {}};
};
struct Rectangle {
  ProprieteAnimee position{{0, 0}, {}};  // centre
  ProprieteAnimee taille{{0, 0}, {}};
  ProprieteAnimee arrondi{{0}, {}};
};
struct Etoile {
  std::uint8_t type = 1;  // 2 polygon, anything else star
  ProprieteAnimee points{{5}, {}};
  ProprieteAnimee rayon_interieur{{0}, {}};
  ProprieteAnimee rayon_exterieur{{0}, {}};
  ProprieteAnimee rotation{{0}, {}};
  ProprieteAnimee position{{0, 0}, {}};
};
struct Remplissage {
  ProprieteAnimee couleur{{0, 0, 0, 1}, {}};
  ProprieteAnimee opacite{{100}, {}};
  RegleDeRemplissage regle = RegleDeRemplissage::NonNul;
};
// "gf" fills with its rule, "gs" strokes with its style.
struct Degrade {
  DegradeLottie degrade;
  ProprieteAnimee opacite{{100}, {}};
  bool trait = false;
  RegleDeRemplissage regle = RegleDeRemplissage::NonNul;
  StyleDeTrait style;
};
struct Contour {
  ProprieteAnimee couleur{{0, 0, 0, 1}, {}};
  ProprieteAnimee opacite{{100}, {}};
  StyleDeTrait style;
};
struct Rognage {
  ProprieteAnimee debut{{0}, {}};
  ProprieteAnimee fin{{100}, {}};
  ProprieteAnimee decalage{{0}, {}};
};

struct FormeLottie {
  std::variant<Groupe, Chemin, Ellipse, Rectangle, Etoile, Remplissage, Degrade, Contour, Rognage> v;
};

struct CalqueLottie {
  TransformationLottie transformation;
  std::vector<FormeLottie> formes;
  float entree = 0;                                          // "ip"
  float sortie = std::numeric_limits<float>::infinity();     // "op"
  float debut = 0;                                           // "st"
};

// One document, immutable once built and shared.
struct AnimationLottie {
  std::vector<CalqueLottie> calques;
  float largeur = 0;         // "w"
  float hauteur = 0;         // "h"
  float derniere_image = 0;  // "op", 0 when it is not a number
};

using donnees::ValeurRequete;

std::vector<CalqueLottie> lire_calques(const ValeurRequete& layers);
std::optional<FormeLottie> lire_forme(const ValeurRequete& forme);
TransformationLottie lire_transformation(const ValeurRequete* objet);
ProprieteAnimee lire_propriete(const ValeurRequete* valeur, std::vector<float> defauts);
std::vector<float> lire_nombres(const ValeurRequete* valeur);
DegradeLottie lire_degrade(const ValeurRequete& forme);
StyleDeTrait lire_style_de_trait(const ValeurRequete& forme);
RegleDeRemplissage lire_regle_de_remplissage(const ValeurRequete& forme);

}  // namespace orvath::apparence::lottie
