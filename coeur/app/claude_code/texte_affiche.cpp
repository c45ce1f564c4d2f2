#include "coeur/app/claude_code/texte_affiche.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

#include "coeur/app/claude_code/texte_unicode.hpp"

namespace orvath::coeur::claude_code {

namespace {

// The code point at `i` and the offset after it; an invalid sequence reads
// as a negative value of one byte.
UChar32 lire_point(std::string_view texte, std::size_t& i) {
  auto j = static_cast<std::int32_t>(i);
  UChar32 c;
  U8_NEXT(texte.data(), j, static_cast<std::int32_t>(texte.size()), c);
  i = static_cast<std::size_t>(j);
  return c;
}

bool est_espace(UChar32 c) { return c >= 0 && u_isUWhiteSpace(c); }

// Every non-overlapping occurrence of `motif`, left to right, replaced.
std::string remplacer(std::string_view texte, std::string_view motif, std::string_view par) {
  std::string r;
  r.reserve(texte.size());
  std::size_t i = 0;
  for (std::size_t p = texte.find(motif); p != std::string_view::npos; p = texte.find(motif, i)) {
    r.append(texte.substr(i, p - i));
    r.append(par);
    i = p + motif.size();
  }
  r.append(texte.substr(i));
  return r;
}

// One to six "#" and then at least one white space, at a line start; the
// match runs through the whole run of white space. Like a multi-line
// pattern replaced everywhere: a search resumes after a match, and a
// position is a line start when the byte before it is a line feed.
std::string sans_titres(std::string_view texte) {
  std::string r;
  r.reserve(texte.size());
  std::size_t i = 0;
  while (i < texte.size()) {
    if (i == 0 || texte[i - 1] == '\n') {
      std::size_t k = 0;
      while (k < 6 && i + k < texte.size() && texte[i + k] == '#') ++k;
      if (k > 0) {
        std::size_t j = i + k;
        std::size_t apres = j;
        bool au_moins_un = false;
        while (apres < texte.size()) {
          std::size_t suivant = apres;
          if (!est_espace(lire_point(texte, suivant))) break;
          apres = suivant;
          au_moins_un = true;
        }
        if (au_moins_un) {
          i = apres;
          continue;
        }
      }
    }
    r.push_back(texte[i]);
    ++i;
  }
  return r;
}

}  // namespace

std::string couper_graphemes(std::string_view texte, std::size_t n) {
  return std::string(texte.substr(0, texte.size() - sauter_graphemes(texte, n).size()));
}

std::string resserrer_texte(std::string_view texte, std::size_t n) {
  std::string joint;
  joint.reserve(texte.size());
  std::size_t i = 0;
  bool espace_en_attente = false;
  while (i < texte.size()) {
    const std::size_t debut = i;
    if (est_espace(lire_point(texte, i))) {
      espace_en_attente = !joint.empty();
      continue;
    }
    if (espace_en_attente) joint.push_back(' ');
    espace_en_attente = false;
    joint.append(texte.substr(debut, i - debut));
  }
  if (compter_graphemes(joint) <= n) return joint;
  std::string r = couper_graphemes(joint, n == 0 ? 0 : n - 1);
  r.append("…");
  return r;
}

std::string texte_sans_markdown(std::string_view texte) {
  std::string r = remplacer(texte, "```", " ");
  r = sans_titres(r);
  r = remplacer(r, "**", "");
  r = remplacer(r, "__", "");
  return remplacer(r, "`", "");
}

}  // namespace orvath::coeur::claude_code
