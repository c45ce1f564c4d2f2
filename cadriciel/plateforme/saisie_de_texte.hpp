#pragma once

// The input-method channel: what a window's input method (a composing
// server, the system's text services, a test playing one) sees of the
// focused text input. Ranges count UTF-16 code units, as input methods do;
// the text input converts them to its own offsets. The framework hands the
// window the channel of the input that holds the focus after each frame,
// and none when no text input does:
//
//   if (auto* s = fenetre.saisie()) {
//     s->composer(std::nullopt, "e\u0302", PlageUtf16{2, 2});   // preedit, caret after it
//     s->remplacer(std::nullopt, "ê");                           // commit
//   }
//
// Every call runs on the GUI thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "cadriciel/plateforme/geometrie.hpp"

namespace orvath::cadriciel::plateforme {

struct PlageUtf16 {
  std::uint64_t debut = 0;
  std::uint64_t fin = 0;
  friend bool operator==(const PlageUtf16&, const PlageUtf16&) = default;
};

// The selection, and whether its moving end (the caret) is its start.
struct SelectionUtf16 {
  PlageUtf16 plage;
  bool curseur_au_debut = false;
  friend bool operator==(const SelectionUtf16&, const SelectionUtf16&) = default;
};

class SaisieDeTexte {
 public:
  virtual ~SaisieDeTexte() = default;
  // The text of a range and the range actually used (its ends moved to
  // character boundaries and into the text).
  virtual std::optional<std::pair<std::string, PlageUtf16>> texte_dans(PlageUtf16 plage) = 0;
  virtual std::optional<SelectionUtf16> selection() = 0;
  // The range of the uncommitted (marked) text, if any.
  virtual std::optional<PlageUtf16> composition() = 0;
  // Keeps the marked text as it stands and forgets that it was marked.
  virtual void finir_la_composition() = 0;
  // Commits text in place of the range, or else of the marked text, or
  // else of the selection.
  virtual void remplacer(std::optional<PlageUtf16> plage, std::string_view texte) = 0;
  // Sets the marked text in place of the same range, with a selection
  // inside it (relative to the new text; none: the caret after it); empty
  // text removes the marked text.
  virtual void composer(std::optional<PlageUtf16> plage, std::string_view texte,
                        std::optional<PlageUtf16> selection) = 0;
  // Where a range is drawn, in the window's logical pixels, for the input
  // method's candidate window; none when the input is not laid out.
  virtual std::optional<Rectangle> bornes_de(PlageUtf16 plage) = 0;
};

}  // namespace orvath::cadriciel::plateforme
