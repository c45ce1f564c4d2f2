#pragma once

// The kit's editable text: one `PTextInput` entity per field, owned by the
// screen that shows it. The entity holds the text, the selection, the
// input method's composition and what the last layout left for the pointer
// and the caret; every edit goes through `replace_text` or `compose_text`,
// and the owner hears of it through `PTextInputEvent`.
//
//   auto champ = app.nouvelle_entite<PTextInput>();
//   app.mettre_a_jour(champ, [](PTextInput& t, PTextInputCx&) { t.placeholder = "Rechercher"; });
//   auto ab = app.abonner<PTextInputEvent>(champ.id(), [&](const PTextInputEvent& e, Application&) {
//     if (e == PTextInputEvent::Submitted) chercher(champ.lire().text);
//   });
//   ... racine->enfant(text_input_view(champ));       // in a frame
//
// Offsets are byte offsets into the UTF-8 `text`, always on character
// boundaries; the input-method channel speaks UTF-16 and is converted at
// the edge. A presenter may show the text differently (a token as one
// picture); the caret and the selection then move in display terms through
// the presentation's offset maps. Everything runs on the GUI thread.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <unordered_map>
#include <variant>
#include <vector>

#include "cadriciel/cadre/actions/arbre_de_dispatch.hpp"
#include "cadriciel/cadre/app/application.hpp"
#include "cadriciel/cadre/elements/contexte_de_fenetre.hpp"
#include "cadriciel/cadre/elements/element.hpp"
#include "cadriciel/cadre/elements/ligne_enveloppee.hpp"
#include "cadriciel/plateforme/saisie_de_texte.hpp"
#include "kit/presentation.hpp"

namespace orvath::kit {

namespace cadre = cadriciel::cadre;

struct PTextInput;
using PTextInputCx = cadre::ContexteDEntite<PTextInput>;

// What the input tells its owner.
enum class PTextInputEvent : std::uint8_t {
  Changed = 0,    // after every replacement or composition, even when the text stays the same
  Submitted = 1,  // Enter in a single-line input, or in a multi-line one that submits
};

struct PTextRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool empty() const { return start == end; }
  friend bool operator==(const PTextRange&, const PTextRange&) = default;
};

// One logical line as laid out: its start in the display text and its rows.
struct PInputLine {
  std::uint64_t start = 0;
  std::shared_ptr<const cadre::LigneEnveloppee> line;
};

// The lines an input laid out in its last frames, by text, runs and wrap
// width: a keystroke changes one line, and the others are not shaped
// again. Lines not used during a frame are dropped at the next.
class PLineCache {
 public:
  std::shared_ptr<const cadre::LigneEnveloppee> line(cadre::SystemeDeTexte& systeme, std::string_view texte,
                                                     std::vector<cadre::RunDeTexte> runs, std::optional<float> largeur);
  // A new frame: what the last one did not use goes.
  void next_frame();

 private:
  std::unordered_map<std::string, std::shared_ptr<const cadre::LigneEnveloppee>> courant_, precedent_;
};

// The display text as the last layout placed it.
struct PShapedText {
  std::string display;
  std::vector<PInputLine> lines;
  std::vector<float> row_heights;  // one a line
  float line_height = 0;           // the base row height
  cadre::Bornes bounds;            // the element's, in the window
  cadre::Point2 origin;            // the text's top left in the window (scroll included)

  float total_height() const;
  // The line whose vertical extent holds y (lines stacked from 0); the
  // last when none does.
  std::size_t line_at(float y) const;
  float top_of(std::size_t line) const;
  // The caret's top left at a display offset, relative to the origin.
  cadre::Point2 position_for_offset(std::uint64_t display_offset) const;
  // The display offset nearest a point relative to the origin.
  std::uint64_t offset_for_position(cadre::Point2 p) const;
  // The rectangles (relative to the origin) that highlight a display
  // range, one a visual row, for an available width.
  std::vector<cadre::Bornes> selection_rects(std::uint64_t a, std::uint64_t b, float width) const;
};

// A clickable piece of the shown text: a link, or a box whose press
// replaces a range of the text.
struct PHotZone {
  struct OpenLink {
    std::shared_ptr<const std::string> target;
  };
  struct ReplaceRange {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::shared_ptr<const std::string> text;
  };
  cadre::Bornes rect;  // window pixels
  std::optional<cadre::IdZone> hitbox;
  std::variant<OpenLink, ReplaceRange> action;
};

struct PTextInput {
  // Set by the owner.
  std::string text;
  std::string placeholder;
  std::string label;
  bool multi_line = false;
  bool enter_submits = false;
  bool read_only = false;
  std::uint32_t min_rows = 1;
  std::uint32_t max_rows = 1;
  std::shared_ptr<PTextPresenter> presenter;

  // Editing state.
  std::shared_ptr<PLineCache> line_cache = std::make_shared<PLineCache>();
  PTextRange selection;
  bool cursor_at_start = false;
  std::optional<PTextRange> composition;
  std::optional<float> column_x;
  cadre::IdFocus focus_handle = cadre::nouvelle_poignee_de_focus();
  std::shared_ptr<const PTextPresentation> presentation;
  bool dragging = false;
  bool caret_shown = true;
  std::optional<cadre::Tache> blink_task;

  // Left by the last layout.
  std::optional<PShapedText> shaped_text;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> scrolled_for;
  cadre::Point2 scroll;
  float scroll_limit = 0;
  std::vector<PHotZone> hot_zones;

  // The caret blinks this often.
  static constexpr std::chrono::milliseconds blink_period{530};

  // `w`, when given, is the window the input is shown in: the platform's
  // text notices go there while the input holds its focus. An owner
  // changing the text outside any window passes none.
  using Window = cadre::ContexteDeFenetre*;

  std::uint64_t cursor_offset() const { return cursor_at_start ? selection.start : selection.end; }
  void place_cursor(std::uint64_t offset, PTextInputCx& cx, Window w = nullptr);
  void extend_selection(std::uint64_t offset, PTextInputCx& cx, Window w = nullptr);
  void select_utf16(std::uint64_t start, std::uint64_t end, PTextInputCx& cx, Window w = nullptr);
  void wake_caret(PTextInputCx& cx);
  // Empties the text, resets the caret and the selection, and redraws.
  void clear(PTextInputCx& cx, Window w = nullptr);

  // The input-method operations, ranges in UTF-16 code units.
  std::pair<std::string, cadriciel::plateforme::PlageUtf16> text_in_range(cadriciel::plateforme::PlageUtf16 r) const;
  cadriciel::plateforme::SelectionUtf16 selection_utf16() const;
  std::optional<cadriciel::plateforme::PlageUtf16> composition_utf16() const;
  void end_composition(PTextInputCx& cx, Window w = nullptr);
  void replace_text(std::optional<cadriciel::plateforme::PlageUtf16> range, std::string_view new_text,
                    PTextInputCx& cx, Window w = nullptr);
  void compose_text(std::optional<cadriciel::plateforme::PlageUtf16> range, std::string_view new_text,
                    std::optional<cadriciel::plateforme::PlageUtf16> new_selection, PTextInputCx& cx,
                    Window w = nullptr);

  // Offsets between the text and what is shown (identity without a
  // presentation for this text).
  const PTextPresentation* current_presentation() const;
  std::uint64_t to_display_offset(std::uint64_t offset) const;
  std::uint64_t to_text_offset(std::uint64_t display) const;
  std::uint64_t snap_offset(std::uint64_t offset) const { return to_text_offset(to_display_offset(offset)); }
  enum class Boundary : std::uint8_t { next_grapheme, previous_grapheme, next_word, previous_word };
  std::uint64_t boundary_offset(std::uint64_t offset, Boundary b) const;
  // The text the element lays out now.
  const std::string& display_text() const;

  // The keyboard's editing operations, by action name without its
  // namespace ("Left", "SelectWordRight", "Paste"); false for an unknown
  // name.
  bool run_action(std::string_view action, PTextInputCx& cx, Window w = nullptr);
  std::uint64_t vertical_target(int direction);

  // The pointer.
  std::uint64_t offset_at_point(cadre::Point2 p) const;
  void press(cadre::Point2 p, int click_count, bool shift, PTextInputCx& cx, Window w);
  // The platform's vertical wheel delta (positive: towards the end), in
  // lines or pixels. True when the input scrolled (the wheel stops there).
  bool wheel(float delta_y, bool in_lines, PTextInputCx& cx);

 private:
  void selection_notice(Window w) const;
  void text_notice(Window w) const;
  void backspace(PTextInputCx& cx, Window w);
  void delete_forward(PTextInputCx& cx, Window w);
};

// UTF-16 ranges of the text and back (the walk of the input method).
std::pair<std::uint64_t, std::uint64_t> utf16_to_offsets(std::string_view text, std::uint64_t a, std::uint64_t b);
std::pair<std::uint64_t, std::uint64_t> offsets_to_utf16(std::string_view text, std::uint64_t a, std::uint64_t b);
// Start and end of the logical line (between line feeds) at an offset.
PTextRange line_bounds(std::string_view text, std::uint64_t offset);

// The entity drawn as an element: the box "p-text-input" in the key
// context "PTextInput" with the text inside.
cadre::ElementBoite text_input_view(const cadre::Entite<PTextInput>& input);

}  // namespace orvath::kit
