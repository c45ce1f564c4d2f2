#pragma once

// Text presentation: what a text input shows in place of its source text.
// A presenter attached to the input replaces stretches of the source by
// other text, styles ranges, scales lines and anchors decorations; the
// presentation is the result: the display text, an exact map between
// source and display offsets, and the presenter's lists in display offsets.
// The input lays out and paints the display text and moves its caret,
// selects and answers the input method in source terms through the map.
//
//   auto p = presentation(texte, presentateur, cache, app);   // none: show the source
//   std::uint64_t d = p->display_caret_of(curseur);
//
// Offsets are byte offsets into UTF-8 text; ranges are end-exclusive. A
// presentation is built on the GUI thread and shared read-only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "cadriciel/cadre/app/application.hpp"
#include "cadriciel/cadre/scene/bornes.hpp"
#include "cadriciel/cadre/scene/hsla.hpp"
#include "cadriciel/cadre/scene/scene.hpp"

namespace orvath::kit {

using cadriciel::cadre::Hsla;

// How a styled run of the display text looks.
struct PStyleSpan {
  std::optional<Hsla> couleur;
  std::optional<Hsla> fond;
  bool gras = false;
  bool italique = false;
  bool barre = false;
  bool souligne = false;
  bool monospace = false;
  friend bool operator==(const PStyleSpan&, const PStyleSpan&) = default;
};

// The decorations anchored at an offset, by kind: a task box (0), a quote
// bar (1), a rule (2), a table row (3).
struct PTaskBox {
  bool fait = false;
  Hsla couleur;
  Hsla couleur_de_coche;
  // Ticking the box replaces the source range by the text.
  struct Action {
    std::string remplacement;
    std::uint64_t debut = 0;
    std::uint64_t fin = 0;
    friend bool operator==(const Action&, const Action&) = default;
  };
  std::optional<Action> action;
  friend bool operator==(const PTaskBox&, const PTaskBox&) = default;
};
struct PQuoteBar {
  Hsla couleur;
  friend bool operator==(const PQuoteBar&, const PQuoteBar&) = default;
};
struct PRule {
  Hsla couleur;
  friend bool operator==(const PRule&, const PRule&) = default;
};
struct PTableRow {
  bool ligne_au_dessus = false;
  bool premiere = false;
  bool derniere = false;
  bool remplie = false;
  Hsla remplissage;
  Hsla bordure;
  // The column edges: (source offset, characters after it) from the
  // presenter, (display offset, 0) in a presentation.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> bords_de_colonnes;
  friend bool operator==(const PTableRow&, const PTableRow&) = default;
};
using PAnchorPayload = std::variant<PTaskBox, PQuoteBar, PRule, PTableRow>;

// What a presenter gives, in source offsets.
struct PresentationParts {
  struct Replacement {
    std::shared_ptr<const std::string> text;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    bool caret_after = false;
  };
  struct StyleRun {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    PStyleSpan style;
  };
  struct LineFactor {
    std::uint64_t line = 0;
    float factor = 1;
  };
  struct Anchored {
    std::uint8_t kind = 0;  // the index of the payload's alternative
    PAnchorPayload payload;
    std::uint64_t offset = 0;
  };
  struct Annotation {
    std::shared_ptr<const std::string> text;  // a link's target
    std::uint64_t start = 0;
    std::uint64_t end = 0;
  };
  std::vector<Replacement> replacements;
  std::vector<StyleRun> style_runs;
  std::vector<LineFactor> first_line_factors;   // sizes of lines
  std::vector<LineFactor> second_line_factors;  // spacing of lines
  std::vector<Anchored> anchored;
  std::vector<Annotation> annotations;
};

// A screen's presenter, held by the input as a shared object.
class PTextPresenter {
 public:
  virtual ~PTextPresenter() = default;
  virtual PresentationParts present(const std::string& source, cadriciel::cadre::Application& app) = 0;
};

struct PTextPresentation {
  struct Segment {
    std::uint64_t source_start = 0;
    std::uint64_t source_end = 0;
    std::uint64_t display_start = 0;
    std::uint64_t display_end = 0;
    std::uint8_t kind = 1;  // 1 copied text, 0 replacement
    bool caret_after = false;
    friend bool operator==(const Segment&, const Segment&) = default;
  };
  struct DisplayRun {
    std::uint64_t display_start = 0;
    std::uint64_t display_end = 0;
    std::uint64_t source_start = 0;
    std::uint64_t source_end = 0;
    PStyleSpan style;
    friend bool operator==(const DisplayRun&, const DisplayRun&) = default;
  };
  struct DisplayAnchored {
    std::uint64_t display_offset = 0;
    std::uint8_t kind = 0;
    PAnchorPayload payload;
    friend bool operator==(const DisplayAnchored&, const DisplayAnchored&) = default;
  };
  struct DisplayAnnotation {
    std::uint64_t display_start = 0;
    std::uint64_t display_end = 0;
    std::shared_ptr<const std::string> text;
  };

  std::string source;
  std::string display;
  // Cover the source from 0 to its length, in order, without gaps.
  std::vector<Segment> segments;
  std::vector<DisplayRun> display_runs;
  // One factor a source line ("\n" separates lines), 1 by default.
  std::vector<float> first_line_factors;
  std::vector<float> second_line_factors;
  std::vector<DisplayAnchored> anchored;
  std::vector<DisplayAnnotation> annotations;

  // Segment lookup: the first segment whose source end is beyond the
  // offset, else the last; no segment gives 0.
  std::uint64_t display_start_of(std::uint64_t source) const;
  std::uint64_t display_end_of(std::uint64_t source) const;  // source > 0
  // Inside a replacement the caret sits after it; at its start only when
  // it does not ask for the caret after it.
  std::uint64_t display_caret_of(std::uint64_t source) const;
};

// The input's presentation of `texte`: none without a presenter or with an
// empty text; the cached one while its source equals the text; else a new
// one, stored in the cache. Invalid items of the presenter are dropped.
std::shared_ptr<const PTextPresentation> presentation(const std::string& texte,
                                                      const std::shared_ptr<PTextPresenter>& presentateur,
                                                      std::shared_ptr<const PTextPresentation>& cache,
                                                      cadriciel::cadre::Application& app);
// Builds a presentation from a presenter's parts (what `presentation` does
// on a miss).
std::shared_ptr<const PTextPresentation> construire_la_presentation(const std::string& texte,
                                                                    PresentationParts parts);

// UTF-16 offsets of a byte range and back: a character counts one unit
// below U+10000 and two above; an offset inside a character counts the whole
// character; past the end is the text's length.
std::pair<std::uint64_t, std::uint64_t> range_to_utf16(std::string_view texte, std::uint64_t debut, std::uint64_t fin);
std::pair<std::uint64_t, std::uint64_t> range_from_utf16(std::string_view texte, std::uint64_t debut,
                                                         std::uint64_t fin);

// The input's laid-out lines, in display order.
struct PLaidLine {
  std::uint64_t start = 0;      // display offset of the line's first byte
  std::uint32_t wrap_count = 0; // visual rows are this + 1
  // The wrapped line's own position of an offset within it (relative to
  // the line's top left), with the line's row height; none past it.
  std::function<std::optional<cadriciel::cadre::Point2>(std::uint64_t, float)> position;
};
struct PLineLayout {
  std::string display;
  std::vector<PLaidLine> lines;
  std::vector<std::optional<float>> heights;  // one a line
  float default_height = 0;
  float width = 0;
  cadriciel::cadre::Point2 origin;  // the text's origin in the element
  float height_of(std::size_t line) const;
};

cadriciel::cadre::Point2 position_for_index(const PLineLayout& layout, std::uint64_t display);
// The bounds of a UTF-16 range of the source for the input method's
// candidate window, in the coordinates of `element`'s bounds; none when the
// layout is not of the text the input would show now.
std::optional<cadriciel::cadre::Bornes> bounds_for_range(const PLineLayout& layout, const std::string& source,
                                                         const PTextPresentation* presentation,
                                                         std::uint64_t debut_utf16, std::uint64_t fin_utf16,
                                                         const cadriciel::cadre::Bornes& element);

}  // namespace orvath::kit
