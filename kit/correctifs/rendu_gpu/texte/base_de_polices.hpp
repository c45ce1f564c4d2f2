#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "kit/correctifs/rendu_gpu/texte/fichier_de_police.hpp"

namespace orvath::kit::rendu_gpu {

// Style numbering shared by descriptions and faces.
enum class StyleDePolice : std::uint8_t { normal = 0, italique = 1, oblique = 2 };

// Identifier of a face in the font database: issued in load order from 0,
// never reused.
using IdDeFace = std::uint32_t;

// One face of the database, as the matching and the layout see it.
struct FaceDeBase {
  IdDeFace id = 0;
  // Family names, the preferred (typographic, English) one first.
  std::vector<std::string> familles;
  std::string nom_postscript;
  std::uint16_t poids = 400;
  StyleDePolice style = StyleDePolice::normal;
  // Width step 1 (ultra-condensed) to 9 (ultra-expanded), 5 is normal.
  std::uint8_t etirement = 5;
  bool monospace = false;
  // Registered bytes, or empty for an installed file mapped when opened.
  FichierDePolice octets;
  std::string chemin;
  // Face index inside the file (named instances in the upper 16 bits).
  std::uint32_t index = 0;
};

// The font database: the installed faces that fontconfig lists, then the
// faces of the files handed in. Faces are only ever added.
class BaseDePolices {
 public:
  // Adds every installed face that the fontconfig configuration lists, in
  // the order of their file paths (so that database order is stable).
  void charger_polices_installees();

  // Adds every face that the file holds; a file that is not a font adds
  // nothing. Answers the ids of the new faces.
  std::vector<IdDeFace> charger_fichier(const FichierDePolice& fichier);

  const std::vector<FaceDeBase>& faces() const { return faces_; }
  // The face of that id, or null when the database never had it.
  const FaceDeBase* face(IdDeFace id) const;

  // The bytes of a face: its registered block, or its installed file mapped
  // now (and kept for the next call).
  std::expected<FichierDePolice, ErreurTexte> octets_de(IdDeFace id);

  // The family fontconfig picks for the generic "sans-serif" name; the
  // default family of text without attributes.
  const std::string& famille_par_defaut() const { return famille_par_defaut_; }

 private:
  std::vector<FaceDeBase> faces_;
  std::string famille_par_defaut_;
};

// Width step of a stretch fraction (0.5 .. 2.0) and back.
float etirement_en_fraction(std::uint8_t etape);

}  // namespace orvath::kit::rendu_gpu
