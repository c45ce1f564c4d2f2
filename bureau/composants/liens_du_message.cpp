#include "bureau/composants/liens_du_message.hpp"

#include <algorithm>
#include <array>

#include "coeur/espaces_unicode.hpp"
#include "donnees/utf8.hpp"

namespace orvath::composants {

namespace {

constexpr Hsla blanc{0, 0, 1, 1};

bool debut_de_caractere(std::string_view texte, std::size_t i) noexcept {
  return i >= texte.size() || (static_cast<unsigned char>(texte[i]) & 0xC0) != 0x80;
}

// The character that ends just before `i` (> 0).
char32_t caractere_avant(std::string_view texte, std::size_t i) noexcept {
  std::size_t debut = i - 1;
  while (debut > 0 && i - debut < 4 && !debut_de_caractere(texte, debut)) --debut;
  std::size_t p = debut;
  return donnees::lire_scalaire(texte, p);
}

bool admis_avant_un_lien(char32_t c) noexcept {
  return coeur::est_espace_unicode(c) || c == U'(' || c == U'«' || c == U'"' || c == U'\'';
}

// The length of the trailing punctuation character that ends `texte`, or 0.
std::size_t ponctuation_finale(std::string_view texte) noexcept {
  if (texte.empty()) return 0;
  if (texte.ends_with("»")) return std::string_view("»").size();
  switch (texte.back()) {
    case ',': case '.': case '!': case '"': case '\'': case ')': case ':': case ';': case '?':
      return 1;
    default:
      return 0;
  }
}

std::string_view sans_ponctuation_finale(std::string_view texte) noexcept {
  while (const std::size_t n = ponctuation_finale(texte)) texte.remove_suffix(n);
  return texte;
}

}  // namespace

std::string normaliser_lien(std::string_view lien) {
  const std::string_view coupe = sans_ponctuation_finale(lien);
  if (coupe.starts_with("http://") || coupe.starts_with("https://")) return std::string(coupe);
  return "https://" + std::string(coupe);
}

std::vector<LienTrouve> liens_du_message(std::string_view texte) {
  static constexpr std::array<std::string_view, 3> motifs{"https://", "http://", "www."};
  std::vector<LienTrouve> liens;
  std::size_t p = 0;
  while (p < texte.size()) {
    std::size_t s = std::string_view::npos;
    for (const std::string_view motif : motifs) s = std::min(s, texte.find(motif, p));
    if (s == std::string_view::npos) break;
    if (s > 0 && !admis_avant_un_lien(caractere_avant(texte, s))) {
      p = s + 4;
      continue;
    }
    std::size_t r = s;
    while (r < texte.size()) {
      std::size_t suivant = r;
      if (coeur::est_espace_unicode(donnees::lire_scalaire(texte, suivant))) break;
      r = suivant;
    }
    const std::string_view lien = sans_ponctuation_finale(texte.substr(s, r - s));
    if (lien.size() >= 5) liens.push_back({s, s + lien.size(), normaliser_lien(lien)});
    p = r;
  }
  return liens;
}

std::vector<Surlignage> surlignages_du_message(std::span<const PlageDeMention> mentions, std::string_view texte,
                                               bool mien, const kit::PPalette& palette) {
  const Hsla encre = mien ? blanc : palette.accent_strong;
  std::vector<Surlignage> surlignages;
  for (const PlageDeMention& m : mentions) {
    if (m.fin > texte.size() || m.debut > m.fin) continue;
    if (!debut_de_caractere(texte, m.debut) || !debut_de_caractere(texte, m.fin)) continue;
    const Hsla fond = mien ? blanc.fois_alpha(0.16f) : palette.accent.fois_alpha(m.accentuee ? 0.16f : 0.08f);
    surlignages.push_back({m.debut, m.fin, {.couleur = encre, .graisse = 600, .fond = fond}});
  }
  for (LienTrouve& lien : liens_du_message(texte)) {
    const bool chevauche = std::any_of(surlignages.begin(), surlignages.end(), [&](const Surlignage& s) {
      return s.debut < lien.fin && s.fin > lien.debut;
    });
    if (chevauche) continue;
    surlignages.push_back({lien.debut, lien.fin, {.couleur = encre, .soulignement = 1.0f}});
  }
  std::stable_sort(surlignages.begin(), surlignages.end(),
                   [](const Surlignage& a, const Surlignage& b) { return a.debut < b.debut; });
  return surlignages;
}

}  // namespace orvath::composants
