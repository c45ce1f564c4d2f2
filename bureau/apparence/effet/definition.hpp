#pragma once

// The particle effects of the appearance catalogue: "effets/{nom}.effet.json"
// lists emitters, each naming an SVG image of "effets/images/" and the rules
// by which its particles are born, move, turn, grow and fade. The reader is
// total: an element that does not read is skipped, a missing key takes its
// default. `charger_effet` reads a definition once per process and
// rasterises each emitter image once, at the size its largest particle needs.
//
//   auto effet = charger_effet("neige");   // shared, or none

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bureau/composants/image_cairo.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::apparence::effet {

// Absent, one value, or a pair [bas, haut].
struct Plage {
  std::optional<double> bas, haut;  // haut only for a pair
  bool absente() const { return !bas; }
  bool paire() const { return bas && haut; }
  // The largest value (1 when absent).
  double maximum() const;
};

struct Rafales {
  double debut = 0;
  double toutes = 0;
  std::uint64_t nombre = 0;
};

struct EmetteurDEffet {
  std::string image;
  std::optional<std::string> zone;
  std::uint64_t salve = 0;
  double debit = 0;
  std::optional<double> arret;
  Plage vie, vitesse;
  double direction = -90;
  double dispersion = 0;
  Plage taille;
  std::vector<double> opacite{1};
  double oscillation = 0;
  double frequence = 0.6;
  double gravite = 0;
  bool orienter = false;
  std::optional<double> marches;
  bool addition = false;  // "melange": "addition"
  std::optional<double> battement;
  std::optional<std::pair<double, double>> croissance;
  std::optional<double> pulsation;
  std::optional<Rafales> rafales;
  Plage toupie, rotation;
  double decalage_x = 0, decalage_y = 0;
};

// An emitter image rasterised once: premultiplied pixels and their aspect.
struct ImageDEmetteur {
  composants::PixelsPremultiplies pixels;
  double rapport = 1;  // width / height
};

struct DefinitionDEffet {
  double duree = 6;
  double cadence = 30;
  std::uint64_t max = 60;
  std::vector<EmetteurDEffet> emetteurs;
  std::map<std::string, ImageDEmetteur, std::less<>> images;
};

std::optional<EmetteurDEffet> lire_emetteur(const donnees::ValeurRequete& e);
// The definition of a parsed file (its images not rasterised); none when the
// file is not an object.
std::optional<DefinitionDEffet> lire_definition_d_effet(const donnees::ValeurRequete& fichier);
// The pixel size an emitter image is rasterised at: clamp(2.5 × 24 × largest
// size × largest growth × (1.08 with a pulse), 24, 640) over the emitters
// that use it.
double taille_d_image(const DefinitionDEffet& d, std::string_view image);

// The process-wide cache of definitions by effect name, with their images;
// a missing or unreadable file is none (and looked for once).
std::shared_ptr<const DefinitionDEffet> charger_effet(std::string_view nom);

}  // namespace orvath::apparence::effet
