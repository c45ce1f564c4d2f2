#pragma once
// The sample people's faces. No picture file is shipped for the sample
// mode: a portrait is painted from the colours of the sample cast, encoded
// as PNG in memory once per first word, and kept for the whole run.
//
//   ImagePartagee p = personne_exemple("Maëlle Perrin");   // Maëlle's face
//   personne_exemple("Yann");                              // none: no face
//
// Safe from any thread, also under the sample state's lock: the cache's
// lock is held from the lookup to the store (a face is painted once) and no
// other lock is taken meanwhile.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bureau/composants/image_partagee.hpp"

namespace orvath::bureau::exemple {

inline constexpr std::uint32_t cote_du_portrait = 192;

// The portrait of the person whose display name begins with one of the
// cast's first names (compared exactly: "maëlle" has none); none for any
// other name and for a blank one.
ImagePartagee personne_exemple(std::string_view nom);

// The RGBA pixels of the portrait of a first name of the cast (192 x 192,
// top row first); none for another word.
std::optional<std::vector<std::uint8_t>> pixels_du_portrait(std::string_view premier_mot);

// One person in a voice room.
struct OccupantVocal {
  std::string nom;
  std::string identifiant;  // "ex-" and the first name in lower case, unaccented
  ImagePartagee portrait;
  bool micro_coupe = false;
  bool camera = false;
  bool parle = false;
  bool est_moi = false;
  bool partage_ecran = false;
  bool casque_coupe = false;
  friend bool operator==(const OccupantVocal&, const OccupantVocal&) = default;
};

// The four people already in the sample voice room: Odile (camera,
// speaking, sharing her screen), Yann (microphone off), Nina (camera), Noé
// (microphone and sound off).
std::vector<OccupantVocal> occupants_vocaux_exemple();

}  // namespace orvath::bureau::exemple
