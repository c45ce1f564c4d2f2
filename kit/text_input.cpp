#include "kit/text_input.hpp"

#include <algorithm>
#include <cmath>

#include "kit/limites_de_texte.hpp"

namespace orvath::kit {

namespace plateforme = cadriciel::plateforme;
using cadre::Bornes;
using cadre::Point2;
using plateforme::PlageUtf16;

namespace {

bool debut_de_caractere(std::string_view t, std::uint64_t i) {
  return i == 0 || i >= t.size() || (static_cast<unsigned char>(t[i]) & 0xC0) != 0x80;
}

// A single-line input takes every CR and LF as one space.
std::string plier(std::string_view texte, bool multi_ligne) {
  std::string r(texte);
  if (!multi_ligne) std::replace_if(r.begin(), r.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return r;
}

cadre::Tache clignoter(cadre::Application& app, cadre::EntiteFaible<PTextInput> entite) {
  return app.minuterie(PTextInput::blink_period, [entite](cadre::Application& a) {
    (void)a.mettre_a_jour(entite, [](PTextInput& t, PTextInputCx& cx) {
      t.caret_shown = !t.caret_shown;
      cx.notifier();
      t.blink_task = clignoter(cx.app(), cx.entite());
    });
  });
}

}  // namespace

// ---- Conversions ----

std::pair<std::uint64_t, std::uint64_t> utf16_to_offsets(std::string_view text, std::uint64_t a, std::uint64_t b) {
  if (text.empty()) return {0, 0};
  return range_from_utf16(text, a, b);
}

std::pair<std::uint64_t, std::uint64_t> offsets_to_utf16(std::string_view text, std::uint64_t a, std::uint64_t b) {
  if (text.empty()) return {0, 0};
  return range_to_utf16(text, a, b);
}

PTextRange line_bounds(std::string_view text, std::uint64_t offset) {
  offset = std::min<std::uint64_t>(offset, text.size());
  const auto avant = offset == 0 ? std::string_view::npos : text.rfind('\n', offset - 1);
  const auto apres = text.find('\n', offset);
  return {avant == std::string_view::npos ? 0 : avant + 1, apres == std::string_view::npos ? text.size() : apres};
}

// ---- Laid-out text ----

float PShapedText::total_height() const {
  float h = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) h += static_cast<float>(lines[i].line->rangees()) * row_heights[i];
  return h;
}

float PShapedText::top_of(std::size_t ligne) const {
  float h = 0;
  for (std::size_t i = 0; i < ligne && i < lines.size(); ++i)
    h += static_cast<float>(lines[i].line->rangees()) * row_heights[i];
  return h;
}

std::size_t PShapedText::line_at(float y) const {
  float bas = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    bas += static_cast<float>(lines[i].line->rangees()) * row_heights[i];
    if (bas > y) return i;
  }
  return lines.empty() ? 0 : lines.size() - 1;
}

Point2 PShapedText::position_for_offset(std::uint64_t d) const {
  if (lines.empty()) return {0, 0};
  std::size_t l = 0;
  for (std::size_t k = 0; k < lines.size(); ++k)
    if (lines[k].start <= d) l = k;
  const float dessus = top_of(l);
  const auto p = lines[l].line->position(static_cast<std::size_t>(d - std::min(d, lines[l].start)), row_heights[l]);
  if (!p) return {0, dessus};
  return {p->x, p->y + dessus};
}

std::uint64_t PShapedText::offset_for_position(Point2 p) const {
  if (lines.empty()) return display.size();
  std::size_t l = lines.size() - 1;
  float dessus = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const float h = static_cast<float>(lines[k].line->rangees()) * row_heights[k];
    if (dessus + h > p.y) {
      l = k;
      break;
    }
    dessus += h;
  }
  dessus = top_of(l);
  const auto& ligne = *lines[l].line;
  const float hauteur = static_cast<float>(ligne.rangees()) * row_heights[l];
  const float y = std::clamp(p.y - dessus, 0.0f, std::max(0.0f, hauteur - 0.5f));
  const std::size_t i = std::min(ligne.indice_le_plus_proche({std::max(p.x, 0.0f), y}, row_heights[l]), ligne.longueur());
  return lines[l].start + i;
}

std::vector<Bornes> PShapedText::selection_rects(std::uint64_t a, std::uint64_t b, float largeur) const {
  std::vector<Bornes> r;
  if (a >= b || lines.empty()) return r;
  const Point2 p1 = position_for_offset(a), p2 = position_for_offset(b);
  for (float y = p1.y; y <= p2.y + 0.01f;) {
    const std::size_t l = line_at(y + 0.5f);
    const float h = row_heights[l];
    const bool premiere = std::abs(y - p1.y) < 0.01f, derniere = std::abs(y - p2.y) < 0.01f;
    const float gauche = premiere ? p1.x : 0;
    float droite;
    if (derniere) {
      droite = p2.x;
    } else if (lines[l].line->rangees() > 1) {
      droite = largeur;
    } else {
      droite = lines[l].line->largeur();
      if (lines[l].line->largeur_max()) droite = std::min(droite, *lines[l].line->largeur_max());
      droite += 4;
    }
    if (gauche < droite) r.push_back({gauche, y, droite - gauche, h});
    if (h <= 0) break;
    y += h;
  }
  return r;
}

// ---- The presentation's offsets ----

const PTextPresentation* PTextInput::current_presentation() const {
  return presentation && presentation->source == text ? presentation.get() : nullptr;
}

const std::string& PTextInput::display_text() const {
  const auto* p = current_presentation();
  return p ? p->display : text;
}

std::uint64_t PTextInput::to_display_offset(std::uint64_t offset) const {
  const auto* p = current_presentation();
  if (!p) return std::min<std::uint64_t>(offset, text.size());
  return p->display_caret_of(offset);
}

std::uint64_t PTextInput::to_text_offset(std::uint64_t d) const {
  const auto* pr = current_presentation();
  if (!pr) return std::min<std::uint64_t>(d, text.size());
  const auto& segments = pr->segments;
  const std::string& affiche = pr->display;
  const std::uint64_t p = std::min<std::uint64_t>(d, affiche.size());
  const bool fin_de_ligne = p >= affiche.size() || affiche[p] == '\n';
  std::optional<std::uint64_t> choisi, saut;
  const auto candidat = [&](std::uint64_t c) {
    if (!choisi) choisi = c;
    else choisi = fin_de_ligne ? std::max(*choisi, c) : std::min(*choisi, c);
  };
  std::size_t i = 0;
  while (i < segments.size() && segments[i].display_end < p) ++i;
  for (; i < segments.size() && segments[i].display_start <= p; ++i) {
    const auto& s = segments[i];
    if (s.kind == 1) {
      candidat(s.source_start + (p - s.display_start));
    } else if (s.display_start < p && p < s.display_end) {
      if (s.display_end - p <= p - s.display_start) candidat(s.source_end);
      else if (!s.caret_after) candidat(s.source_start);
    } else if (p == s.display_start) {
      if (!s.caret_after) candidat(s.source_start);
      if (s.display_start == s.display_end) candidat(s.source_end);
    } else if (p == s.display_end) {
      candidat(s.source_end);
    }
  }
  for (const auto& s : segments)
    if (s.caret_after && s.display_start == p) saut = std::max(saut.value_or(0), s.source_end);
  if (choisi && saut) return std::max(*choisi, *saut);
  if (choisi) return *choisi;
  if (saut) return *saut;
  return text.size();
}

std::uint64_t PTextInput::boundary_offset(std::uint64_t offset, Boundary b) const {
  const auto appliquer = [b](std::string_view t, std::uint64_t o) -> std::uint64_t {
    switch (b) {
      case Boundary::next_grapheme: return next_grapheme(t, o);
      case Boundary::previous_grapheme: return previous_grapheme(t, o);
      case Boundary::next_word: return next_word(t, o);
      case Boundary::previous_word: return previous_word(t, o);
    }
    return o;
  };
  const auto* p = current_presentation();
  if (!p) return appliquer(text, offset);
  return to_text_offset(appliquer(p->display, to_display_offset(offset)));
}

// ---- Model ----

void PTextInput::selection_notice(Window w) const {
  if (w && w->fenetre() && w->dispatch().est_focalise(focus_handle)) w->fenetre()->selection_changee();
}

void PTextInput::text_notice(Window w) const {
  if (w && w->fenetre() && w->dispatch().est_focalise(focus_handle)) w->fenetre()->texte_change();
}

void PTextInput::wake_caret(PTextInputCx& cx) {
  caret_shown = true;
  blink_task = clignoter(cx.app(), cx.entite());
}

void PTextInput::place_cursor(std::uint64_t offset, PTextInputCx& cx, Window w) {
  selection = {offset, offset};
  cursor_at_start = false;
  selection_notice(w);
  wake_caret(cx);
  cx.notifier();
}

void PTextInput::extend_selection(std::uint64_t offset, PTextInputCx& cx, Window w) {
  if (cursor_at_start) selection.start = offset;
  else selection.end = offset;
  if (selection.end < selection.start) {
    std::swap(selection.start, selection.end);
    cursor_at_start = !cursor_at_start;
  }
  selection_notice(w);
  wake_caret(cx);
  cx.notifier();
}

void PTextInput::select_utf16(std::uint64_t start, std::uint64_t end, PTextInputCx& cx, Window w) {
  auto [a, b] = utf16_to_offsets(text, start, end);
  if (b < a) std::swap(a, b);
  selection = {a, b};
  cursor_at_start = false;
  selection_notice(w);
  wake_caret(cx);
  cx.notifier();
}

void PTextInput::clear(PTextInputCx& cx, Window w) {
  text.clear();
  selection = {};
  cursor_at_start = false;
  composition.reset();
  column_x.reset();
  text_notice(w);
  wake_caret(cx);
  cx.notifier();
}

std::pair<std::string, PlageUtf16> PTextInput::text_in_range(PlageUtf16 r) const {
  auto [a, b] = utf16_to_offsets(text, r.debut, r.fin);
  // A range given backwards is read forwards.
  if (b < a) std::swap(a, b);
  const auto [u, v] = offsets_to_utf16(text, a, b);
  return {text.substr(a, b - a), PlageUtf16{u, v}};
}

plateforme::SelectionUtf16 PTextInput::selection_utf16() const {
  const auto [u, v] = offsets_to_utf16(text, selection.start, selection.end);
  return {{u, v}, cursor_at_start};
}

std::optional<PlageUtf16> PTextInput::composition_utf16() const {
  if (!composition) return std::nullopt;
  const auto [u, v] = offsets_to_utf16(text, composition->start, composition->end);
  return PlageUtf16{u, v};
}

void PTextInput::end_composition(PTextInputCx& cx, Window w) {
  composition.reset();
  text_notice(w);
  cx.notifier();
}

void PTextInput::replace_text(std::optional<PlageUtf16> range, std::string_view new_text, PTextInputCx& cx,
                              Window w) {
  if (read_only) return;
  const std::string insere = plier(new_text, multi_line);
  PTextRange cible = selection;
  if (range) {
    auto [a, b] = utf16_to_offsets(text, range->debut, range->fin);
    cible = {std::min(a, b), std::max(a, b)};
  } else if (composition) {
    cible = *composition;
  }
  cible.end = std::min<std::uint64_t>(cible.end, text.size());
  cible.start = std::min(cible.start, cible.end);
  text.replace(cible.start, cible.end - cible.start, insere);
  selection = {cible.start + insere.size(), cible.start + insere.size()};
  cursor_at_start = false;
  composition.reset();
  column_x.reset();
  text_notice(w);
  wake_caret(cx);
  cx.emettre(PTextInputEvent::Changed);
  cx.notifier();
}

void PTextInput::compose_text(std::optional<PlageUtf16> range, std::string_view new_text,
                              std::optional<PlageUtf16> new_selection, PTextInputCx& cx, Window w) {
  if (read_only) return;
  const std::string insere = plier(new_text, multi_line);
  PTextRange cible = selection;
  if (range) {
    auto [a, b] = utf16_to_offsets(text, range->debut, range->fin);
    cible = {std::min(a, b), std::max(a, b)};
  } else if (composition) {
    cible = *composition;
  }
  cible.end = std::min<std::uint64_t>(cible.end, text.size());
  cible.start = std::min(cible.start, cible.end);
  text.replace(cible.start, cible.end - cible.start, insere);
  if (insere.empty()) composition.reset();
  else composition = PTextRange{cible.start, cible.start + insere.size()};
  if (new_selection) {
    const std::uint64_t longueur = offsets_to_utf16(insere, 0, insere.size()).second;
    const std::uint64_t base = offsets_to_utf16(text, 0, cible.start).second;
    const auto [a, b] = utf16_to_offsets(text, base + std::min(new_selection->debut, longueur),
                                         base + std::min(new_selection->fin, longueur));
    selection = {std::min(a, b), std::max(a, b)};
  } else {
    selection = {cible.start + insere.size(), cible.start + insere.size()};
  }
  cursor_at_start = false;
  text_notice(w);
  cx.emettre(PTextInputEvent::Changed);
  cx.notifier();
}

// ---- Editing ----

void PTextInput::backspace(PTextInputCx& cx, Window w) {
  if (read_only) return;
  if (selection.empty()) {
    const std::uint64_t c = cursor_offset();
    const auto* p = current_presentation();
    if (!p) {
      const std::uint64_t b = previous_grapheme(text, c);
      if (b == c) return;
      extend_selection(b, cx, w);
    } else {
      bool fait = false;
      for (const auto& s : p->segments)
        if (s.caret_after && s.source_end == c) {
          selection = {s.source_start, c};
          cursor_at_start = false;
          fait = true;
          break;
        }
      if (!fait) {
        const std::uint64_t e = to_display_offset(c);
        const std::uint64_t d = previous_grapheme(p->display, e);
        if (d < e)
          for (const auto& s : p->segments)
            if (s.display_start <= d && d < s.display_end) {
              if (s.kind == 1)
                selection = {s.source_start + d - s.display_start,
                             s.source_start + std::min(s.display_end, e) - s.display_start};
              else selection = {s.source_start, s.source_end};
              cursor_at_start = false;
              break;
            }
      }
      if (selection.empty()) return;
    }
  }
  replace_text(std::nullopt, "", cx, w);
}

void PTextInput::delete_forward(PTextInputCx& cx, Window w) {
  if (read_only) return;
  if (selection.empty()) {
    const std::uint64_t c = cursor_offset();
    const auto* p = current_presentation();
    if (!p) {
      const std::uint64_t b = next_grapheme(text, c);
      if (b == c) return;
      extend_selection(b, cx, w);
    } else {
      const std::uint64_t e = to_display_offset(c);
      const std::uint64_t f = next_grapheme(p->display, e);
      if (e < f)
        for (const auto& s : p->segments)
          if (s.display_start <= e && e < s.display_end) {
            if (s.kind == 1)
              selection = {s.source_start + e - s.display_start,
                           s.source_start + std::min(s.display_end, f) - s.display_start};
            else selection = {s.source_start, s.source_end};
            cursor_at_start = false;
            break;
          }
      if (selection.empty()) return;
    }
  }
  replace_text(std::nullopt, "", cx, w);
}

std::uint64_t PTextInput::vertical_target(int direction) {
  const std::uint64_t c = cursor_offset();
  if (!shaped_text) return c;
  const PShapedText& s = *shaped_text;
  const Point2 p = s.position_for_offset(to_display_offset(c));
  float x = p.x;
  if (column_x) x = *column_x;
  else column_x = x;
  const std::size_t l = s.line_at(p.y + 0.5f);
  const float h = s.lines.empty() ? s.line_height : s.row_heights[l];
  const float y = direction < 0 ? p.y - 1 : p.y + h + 1;
  if (y < 0) return 0;
  if (y >= s.total_height()) return text.size();
  return to_text_offset(s.offset_for_position({x, y}));
}

bool PTextInput::run_action(std::string_view a, PTextInputCx& cx, Window w) {
  using B = Boundary;
  const std::uint64_t c = cursor_offset();
  if (a == "Left" || a == "Right") {
    column_x.reset();
    if (!selection.empty()) {
      if (a == "Left") selection.end = selection.start;
      else selection.start = selection.end;
      cursor_at_start = false;
      selection_notice(w);
      wake_caret(cx);
      cx.notifier();
    } else {
      place_cursor(boundary_offset(c, a == "Left" ? B::previous_grapheme : B::next_grapheme), cx, w);
    }
  } else if (a == "SelectLeft" || a == "SelectRight") {
    column_x.reset();
    extend_selection(boundary_offset(c, a == "SelectLeft" ? B::previous_grapheme : B::next_grapheme), cx, w);
  } else if (a == "WordLeft" || a == "WordRight") {
    column_x.reset();
    place_cursor(boundary_offset(c, a == "WordLeft" ? B::previous_word : B::next_word), cx, w);
  } else if (a == "SelectWordLeft" || a == "SelectWordRight") {
    extend_selection(boundary_offset(c, a == "SelectWordLeft" ? B::previous_word : B::next_word), cx, w);
  } else if (a == "Home" || a == "End") {
    column_x.reset();
    const PTextRange l = line_bounds(text, c);
    place_cursor(snap_offset(a == "Home" ? l.start : l.end), cx, w);
  } else if (a == "SelectHome" || a == "SelectEnd") {
    const PTextRange l = line_bounds(text, c);
    extend_selection(snap_offset(a == "SelectHome" ? l.start : l.end), cx, w);
  } else if (a == "Up" || a == "Down") {
    place_cursor(vertical_target(a == "Up" ? -1 : 1), cx, w);
  } else if (a == "SelectUp" || a == "SelectDown") {
    extend_selection(vertical_target(a == "SelectUp" ? -1 : 1), cx, w);
  } else if (a == "SelectAll") {
    place_cursor(0, cx, w);
    extend_selection(text.size(), cx, w);
  } else if (a == "Backspace") {
    backspace(cx, w);
  } else if (a == "Delete") {
    delete_forward(cx, w);
  } else if (a == "DeleteWordLeft") {
    if (read_only) return true;
    if (selection.empty()) extend_selection(boundary_offset(c, B::previous_word), cx, w);
    replace_text(std::nullopt, "", cx, w);
  } else if (a == "Copy" || a == "Cut") {
    if (selection.empty() || (a == "Cut" && read_only)) return true;
    (void)cx.app().plateforme().ecrire_selection(plateforme::Selection::presse_papiers,
                                                 text.substr(selection.start, selection.end - selection.start));
    if (a == "Cut") replace_text(std::nullopt, "", cx, w);
  } else if (a == "Paste") {
    if (read_only) return true;
    auto lu = cx.app().plateforme().lire_selection(plateforme::Selection::presse_papiers);
    if (!lu || !*lu) return true;
    std::string t = std::move(**lu);
    if (multi_line) {
      std::string r;
      r.reserve(t.size());
      for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') continue;
        r += t[i];
      }
      t = std::move(r);
    }
    replace_text(std::nullopt, t, cx, w);
  } else if (a == "Newline") {
    if (multi_line) replace_text(std::nullopt, "\n", cx, w);
  } else if (a == "Enter") {
    if (multi_line && !enter_submits) replace_text(std::nullopt, "\n", cx, w);
    else cx.emettre(PTextInputEvent::Submitted);
  } else if (a == "ShowCharacterPalette") {
    if (w && w->fenetre()) w->fenetre()->montrer_la_palette_de_caracteres();
  } else {
    return false;
  }
  return true;
}

// ---- Pointer ----

std::uint64_t PTextInput::offset_at_point(Point2 p) const {
  if (!shaped_text || shaped_text->display != display_text()) return text.size();
  return to_text_offset(shaped_text->offset_for_position({p.x - shaped_text->origin.x, p.y - shaped_text->origin.y}));
}

void PTextInput::press(Point2 p, int click_count, bool shift, PTextInputCx& cx, Window w) {
  if (read_only) return;
  if (!shift && click_count == 1) {
    for (const PHotZone& z : hot_zones) {
      if (!(p.x >= z.rect.x && p.x < z.rect.x + z.rect.largeur && p.y >= z.rect.y && p.y < z.rect.y + z.rect.hauteur))
        continue;
      if (const auto* lien = std::get_if<PHotZone::OpenLink>(&z.action)) {
        if (lien->target) (void)cx.app().ouvrir_adresse(*lien->target);
        return;
      }
      const auto& r = std::get<PHotZone::ReplaceRange>(z.action);
      if (r.start <= r.end && r.end <= text.size() && debut_de_caractere(text, r.start) &&
          debut_de_caractere(text, r.end)) {
        const std::string insere = r.text ? *r.text : std::string();
        text.replace(r.start, r.end - r.start, insere);
        const std::int64_t ecart = static_cast<std::int64_t>(insere.size()) - static_cast<std::int64_t>(r.end - r.start);
        for (std::uint64_t* bout : {&selection.start, &selection.end}) {
          if (*bout >= r.end) *bout = static_cast<std::uint64_t>(static_cast<std::int64_t>(*bout) + ecart);
          else if (*bout > r.start) *bout = r.start + insere.size();
        }
        composition.reset();
        text_notice(w);
        cx.emettre(PTextInputEvent::Changed);
        cx.notifier();
      }
      return;
    }
  }
  dragging = true;
  column_x.reset();
  if (w) w->dispatch().focaliser(focus_handle);
  const std::uint64_t t = offset_at_point(p);
  if (shift) {
    extend_selection(t, cx, w);
  } else if (click_count == 2) {
    const std::uint64_t u = boundary_offset(boundary_offset(t, Boundary::next_grapheme), Boundary::previous_word);
    const std::uint64_t v = boundary_offset(u, Boundary::next_word);
    place_cursor(u, cx, w);
    extend_selection(v, cx, w);
  } else if (click_count >= 3) {
    const PTextRange l = line_bounds(text, t);
    place_cursor(snap_offset(l.start), cx, w);
    extend_selection(snap_offset(l.end), cx, w);
  } else {
    place_cursor(t, cx, w);
  }
}

bool PTextInput::wheel(float delta_y, bool in_lines, PTextInputCx& cx) {
  if (!multi_line || scroll_limit <= 0) return false;
  const float ligne = shaped_text ? shaped_text->line_height : 20.0f;
  // A positive delta moves the view towards the end: the text goes up.
  const float delta = in_lines ? delta_y * ligne : delta_y;
  const float y = std::clamp(scroll.y - delta, -scroll_limit, 0.0f);
  if (y == scroll.y) return false;
  scroll.y = y;
  cx.notifier();
  return true;
}

}  // namespace orvath::kit
