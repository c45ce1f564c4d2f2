#include "kit/presentation.hpp"

#include <algorithm>
#include <cmath>

namespace orvath::kit {

namespace {

using Segment = PTextPresentation::Segment;

bool debut_de_caractere(std::string_view t, std::uint64_t i) {
  return i == 0 || i >= t.size() || (static_cast<unsigned char>(t[i]) & 0xC0) != 0x80;
}

// The length of the UTF-8 character at `i` (1 for a stray byte).
std::size_t longueur_du_caractere(std::string_view t, std::size_t i) {
  const auto c = static_cast<unsigned char>(t[i]);
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  if (i + n > t.size()) n = 1;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(t[i + k]) & 0xC0) != 0x80) return 1;
  return n;
}

const Segment* chercher(const std::vector<Segment>& segments, std::uint64_t p) {
  if (segments.empty()) return nullptr;
  for (const Segment& s : segments)
    if (s.source_end > p) return &s;
  return &segments.back();
}

// Stable sort by start: insertion up to 20 items, merging above.
void trier(std::vector<PresentationParts::Replacement>& r) {
  auto avant = [](const auto& a, const auto& b) { return a.start < b.start; };
  if (r.size() <= 20) {
    for (std::size_t i = 1; i < r.size(); ++i)
      for (std::size_t j = i; j > 0 && avant(r[j], r[j - 1]); --j) std::swap(r[j], r[j - 1]);
  } else {
    std::stable_sort(r.begin(), r.end(), avant);
  }
}

std::vector<float> facteurs(std::size_t lignes, const std::vector<PresentationParts::LineFactor>& donnes) {
  std::vector<float> f(lignes, 1.0f);
  for (const auto& d : donnes) {
    if (d.line < lignes && std::isfinite(d.factor) && d.factor > 0.0f) f[d.line] = d.factor;
  }
  return f;
}

}  // namespace

std::uint64_t PTextPresentation::display_start_of(std::uint64_t p) const {
  const Segment* s = chercher(segments, p);
  if (!s) return 0;
  if (p < s->source_end) return s->display_start + (s->kind == 1 ? p - std::min(p, s->source_start) : 0);
  return s->display_end;
}

std::uint64_t PTextPresentation::display_end_of(std::uint64_t p) const {
  if (p == 0) return display_start_of(0);
  const Segment* s = chercher(segments, p - 1);
  if (!s) return 0;
  if (s->kind == 1) return s->display_start + std::min(s->source_end, p) - s->source_start;
  return s->display_end;
}

std::uint64_t PTextPresentation::display_caret_of(std::uint64_t p) const {
  const Segment* s = chercher(segments, p);
  if (!s) return 0;
  if (p < s->source_end) {
    if (s->kind == 1) return s->display_start + p - std::min(p, s->source_start);
    if (p == s->source_start && !s->caret_after) return s->display_start;
    return s->display_end;
  }
  return s->display_end;
}

std::shared_ptr<const PTextPresentation> construire_la_presentation(const std::string& texte,
                                                                    PresentationParts parts) {
  auto p = std::make_shared<PTextPresentation>();
  p->source = texte;
  const std::uint64_t n = texte.size();
  std::vector<PresentationParts::Replacement> gardes;
  for (auto& r : parts.replacements) {
    if (!(r.start < r.end && r.end <= n)) continue;
    if (!debut_de_caractere(texte, r.start) || !debut_de_caractere(texte, r.end)) continue;
    if (std::string_view(texte).substr(r.start, r.end - r.start).find('\n') != std::string_view::npos) continue;
    if (r.text && r.text->find('\n') != std::string::npos) continue;
    gardes.push_back(std::move(r));
  }
  trier(gardes);
  p->display.reserve(n);
  std::uint64_t c = 0;
  for (const auto& r : gardes) {
    if (r.start < c) continue;  // overlaps the previous one
    if (c < r.start) {
      const std::uint64_t d = p->display.size();
      p->display.append(texte, c, r.start - c);
      p->segments.push_back({c, r.start, d, p->display.size(), 1, false});
    }
    const std::uint64_t d = p->display.size();
    if (r.text) p->display += *r.text;
    p->segments.push_back({r.start, r.end, d, p->display.size(), 0, r.caret_after});
    c = r.end;
  }
  if (c < n) {
    const std::uint64_t d = p->display.size();
    p->display.append(texte, c, n - c);
    p->segments.push_back({c, n, d, p->display.size(), 1, false});
  }

  const std::size_t lignes = static_cast<std::size_t>(std::count(texte.begin(), texte.end(), '\n')) + 1;
  p->first_line_factors = facteurs(lignes, parts.first_line_factors);
  p->second_line_factors = facteurs(lignes, parts.second_line_factors);

  for (auto& r : parts.style_runs) {
    const std::uint64_t debut = std::min(r.start, n), fin = std::min(r.end, n);
    if (fin == 0) continue;
    const std::uint64_t s = p->display_start_of(debut), e = p->display_end_of(fin);
    if (s < e) p->display_runs.push_back({s, e, r.start, r.end, std::move(r.style)});
  }
  for (auto& a : parts.annotations) {
    const std::uint64_t debut = std::min(a.start, n), fin = std::min(a.end, n);
    if (fin == 0) continue;
    const std::uint64_t s = p->display_start_of(debut), e = p->display_end_of(fin);
    if (s < e) p->annotations.push_back({s, e, std::move(a.text)});
  }
  for (auto& a : parts.anchored) {
    if (a.offset > n) continue;
    if (auto* ligne = std::get_if<PTableRow>(&a.payload)) {
      std::vector<std::pair<std::uint64_t, std::uint64_t>> bords;
      for (const auto& [q, compte] : ligne->bords_de_colonnes) {
        if (q > n) continue;
        std::uint64_t d = p->display_start_of(q);
        for (std::uint64_t k = 0; k < compte && d < p->display.size(); ++k)
          d += longueur_du_caractere(p->display, static_cast<std::size_t>(d));
        bords.push_back({d, 0});
      }
      ligne->bords_de_colonnes = std::move(bords);
    }
    p->anchored.push_back({p->display_start_of(a.offset), a.kind, std::move(a.payload)});
  }
  return p;
}

std::shared_ptr<const PTextPresentation> presentation(const std::string& texte,
                                                      const std::shared_ptr<PTextPresenter>& presentateur,
                                                      std::shared_ptr<const PTextPresentation>& cache,
                                                      cadriciel::cadre::Application& app) {
  if (!presentateur || texte.empty()) return nullptr;
  if (cache && cache->source == texte) return cache;
  cache = construire_la_presentation(texte, presentateur->present(texte, app));
  return cache;
}

std::pair<std::uint64_t, std::uint64_t> range_to_utf16(std::string_view t, std::uint64_t debut, std::uint64_t fin) {
  auto unites = [&](std::uint64_t o) {
    std::uint64_t u = 0;
    for (std::size_t i = 0; i < t.size() && i < o;) {
      const std::size_t l = longueur_du_caractere(t, i);
      u += l == 4 ? 2 : 1;
      i += l;
    }
    return u;
  };
  return {unites(debut), unites(fin)};
}

std::pair<std::uint64_t, std::uint64_t> range_from_utf16(std::string_view t, std::uint64_t debut, std::uint64_t fin) {
  auto octets = [&](std::uint64_t cible) -> std::uint64_t {
    std::uint64_t u = 0;
    std::size_t i = 0;
    while (i < t.size() && u < cible) {
      const std::size_t l = longueur_du_caractere(t, i);
      u += l == 4 ? 2 : 1;
      i += l;
    }
    return i;
  };
  return {octets(debut), octets(fin)};
}

float PLineLayout::height_of(std::size_t ligne) const {
  if (ligne < heights.size() && heights[ligne]) return *heights[ligne];
  return default_height;
}

cadriciel::cadre::Point2 position_for_index(const PLineLayout& layout, std::uint64_t i) {
  if (layout.lines.empty()) return {0, 0};
  std::size_t l = 0;
  for (std::size_t k = 0; k < layout.lines.size(); ++k)
    if (layout.lines[k].start <= i) l = k;
  float dessus = 0;
  for (std::size_t k = 0; k < l; ++k)
    dessus += static_cast<float>(layout.lines[k].wrap_count + 1) * layout.height_of(k);
  const PLaidLine& ligne = layout.lines[l];
  const float h = layout.height_of(l);
  std::optional<cadriciel::cadre::Point2> p;
  if (ligne.position) p = ligne.position(i - std::min(i, ligne.start), h);
  if (!p) return {0, dessus};
  return {p->x, p->y + dessus};
}

std::optional<cadriciel::cadre::Bornes> bounds_for_range(const PLineLayout& layout, const std::string& source,
                                                         const PTextPresentation* presentation,
                                                         std::uint64_t debut_utf16, std::uint64_t fin_utf16,
                                                         const cadriciel::cadre::Bornes& element) {
  const std::string& montre = presentation ? presentation->display : source;
  if (layout.display != montre) return std::nullopt;
  auto [debut, fin] = range_from_utf16(source, debut_utf16, fin_utf16);
  if (presentation) {
    debut = presentation->display_caret_of(debut);
    fin = presentation->display_caret_of(fin);
  }
  const auto a = position_for_index(layout, debut);
  const auto b = position_for_index(layout, fin);
  float h = layout.lines.empty() ? layout.default_height : layout.height_of(layout.lines.size() - 1);
  float bas = 0;
  for (std::size_t k = 0; k < layout.lines.size(); ++k) {
    bas += static_cast<float>(layout.lines[k].wrap_count + 1) * layout.height_of(k);
    if (bas > a.y + 0.5f) {
      h = layout.height_of(k);
      break;
    }
  }
  const float droite = b.y == a.y ? b.x : layout.width;
  return cadriciel::cadre::Bornes{element.x + layout.origin.x + a.x, element.y + layout.origin.y + a.y,
                                  droite - a.x, h};
}

}  // namespace orvath::kit
