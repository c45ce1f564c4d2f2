#include "hook/ecrivain_trie.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numeric>
#include <variant>

#include "hook/utf8.hpp"

namespace orvath::hook {

namespace {

// Rank of each printable ASCII punctuation character; -1 elsewhere.
constexpr std::array<int, 128> rangs_de_ponctuation = [] {
  std::array<int, 128> rangs{};
  rangs.fill(-1);
  constexpr std::string_view ordre = " _-,;:!?.'\"()[]{}@*/\\&#%`^+<=>|~$";
  for (std::size_t i = 0; i < ordre.size(); ++i) {
    rangs[static_cast<unsigned char>(ordre[i])] = static_cast<int>(i);
  }
  return rangs;
}();

std::strong_ordering comparer_jetons(const JetonDeCle& a, const JetonDeCle& b) {
  if (a.genre != b.genre) return a.genre <=> b.genre;
  if (a.genre == JetonDeCle::Genre::chiffres) {
    if (a.chiffres.size() != b.chiffres.size()) return a.chiffres.size() <=> b.chiffres.size();
    return a.chiffres.compare(b.chiffres) <=> 0;
  }
  return a.valeur <=> b.valeur;
}

void ecrire_objet(const Objet& objet, std::string& sortie) {
  sortie.push_back('{');
  const std::size_t n = objet.size();
  // The object itself is left as it is: an index is sorted instead. The
  // order is total, so any correct sort gives the same output.
  std::vector<FormeDeCle> formes;
  formes.reserve(n);
  for (const Membre& m : objet) formes.push_back(decouper_cle(m.cle));
  std::vector<std::size_t> ordre(n);
  std::iota(ordre.begin(), ordre.end(), std::size_t{0});
  std::stable_sort(ordre.begin(), ordre.end(), [&](std::size_t a, std::size_t b) {
    return comparer_formes(formes[a], objet[a].cle, formes[b], objet[b].cle) < 0;
  });
  bool premier = true;
  for (const std::size_t i : ordre) {
    if (!premier) sortie.push_back(',');
    premier = false;
    ecrire_texte_json(objet[i].cle, sortie);
    sortie.push_back(':');
    ecrire_json_trie(objet[i].valeur, sortie);
  }
  sortie.push_back('}');
}

template <typename Entier>
void ecrire_entier(Entier n, std::string& sortie) {
  char tampon[24];
  const auto r = std::to_chars(tampon, tampon + sizeof tampon, n);
  sortie.append(tampon, r.ptr);
}

}  // namespace

std::string_view rogner_reel(std::string_view nombre) {
  if (nombre.find('.') == std::string_view::npos) return nombre;
  while (!nombre.empty() && nombre.back() == '0') nombre.remove_suffix(1);
  while (!nombre.empty() && nombre.back() == '.') nombre.remove_suffix(1);
  return nombre;
}

void ecrire_reel(double reel, std::string& sortie) {
  if (!std::isfinite(reel)) {
    sortie += "null";
    return;
  }
  if (reel == 0) {
    sortie += std::signbit(reel) ? "-0" : "0";
    return;
  }
  // Scientific form with 16 digits after the point: its exponent is the one
  // after rounding to 17 significant digits, which picks the form below.
  char scientifique[40];
  const auto fin_sci = std::to_chars(scientifique, scientifique + sizeof scientifique, reel,
                                     std::chars_format::scientific, 16).ptr;
  const std::string_view sci(scientifique, static_cast<std::size_t>(fin_sci - scientifique));
  const std::size_t e = sci.find('e');
  std::string_view texte_exposant = sci.substr(e + 1);
  const bool exposant_negatif = texte_exposant.front() == '-';
  if (texte_exposant.front() == '-' || texte_exposant.front() == '+') texte_exposant.remove_prefix(1);
  int grandeur = 0;
  std::from_chars(texte_exposant.data(), texte_exposant.data() + texte_exposant.size(), grandeur);
  const int exposant = exposant_negatif ? -grandeur : grandeur;

  if (exposant < -4 || exposant > 16) {
    sortie += rogner_reel(sci.substr(0, e));
    sortie.push_back('e');
    sortie.push_back(exposant < 0 ? '-' : '+');
    if (grandeur < 10) sortie.push_back('0');
    ecrire_entier(grandeur, sortie);
    return;
  }
  char fixe[48];
  const auto fin_fixe = std::to_chars(fixe, fixe + sizeof fixe, reel, std::chars_format::fixed,
                                      16 - exposant).ptr;
  sortie += rogner_reel(std::string_view(fixe, static_cast<std::size_t>(fin_fixe - fixe)));
}

void ecrire_texte_json(std::string_view texte, std::string& sortie) {
  static constexpr char hexa[] = "0123456789abcdef";
  sortie.push_back('"');
  std::size_t debut = 0;
  for (std::size_t i = 0; i < texte.size(); ++i) {
    const auto c = static_cast<unsigned char>(texte[i]);
    if (c >= 0x20 && c != '"' && c != '\\' && c != '/') continue;
    sortie.append(texte.substr(debut, i - debut));
    debut = i + 1;
    switch (c) {
      case '"': sortie += "\\\""; break;
      case '\\': sortie += "\\\\"; break;
      case '/': sortie += "\\/"; break;
      case 0x08: sortie += "\\b"; break;
      case 0x09: sortie += "\\t"; break;
      case 0x0A: sortie += "\\n"; break;
      case 0x0C: sortie += "\\f"; break;
      case 0x0D: sortie += "\\r"; break;
      default:
        sortie += "\\u00";
        sortie.push_back(hexa[c >> 4]);
        sortie.push_back(hexa[c & 0xF]);
    }
  }
  sortie.append(texte.substr(debut));
  sortie.push_back('"');
}

void ecrire_json_trie(const Valeur& valeur, std::string& sortie) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::nullptr_t>) {
          sortie += "null";
        } else if constexpr (std::is_same_v<T, bool>) {
          sortie += v ? "true" : "false";
        } else if constexpr (std::is_same_v<T, std::uint64_t> || std::is_same_v<T, std::int64_t>) {
          ecrire_entier(v, sortie);
        } else if constexpr (std::is_same_v<T, double>) {
          ecrire_reel(v, sortie);
        } else if constexpr (std::is_same_v<T, std::string>) {
          ecrire_texte_json(v, sortie);
        } else if constexpr (std::is_same_v<T, Tableau>) {
          sortie.push_back('[');
          for (std::size_t i = 0; i < v.size(); ++i) {
            if (i != 0) sortie.push_back(',');
            ecrire_json_trie(v[i], sortie);
          }
          sortie.push_back(']');
        } else {
          ecrire_objet(v, sortie);
        }
      },
      valeur.contenu);
}

std::size_t taille_texte_json(std::string_view texte) {
  std::size_t taille = 2;
  for (const char octet : texte) {
    const auto c = static_cast<unsigned char>(octet);
    if (c >= 0x20 && c != '"' && c != '\\' && c != '/') {
      taille += 1;
    } else if (c == '"' || c == '\\' || c == '/' || c == 0x08 || c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D) {
      taille += 2;
    } else {
      taille += 6;
    }
  }
  return taille;
}

std::size_t taille_json_triee(const Valeur& valeur) {
  return std::visit(
      [](const auto& v) -> std::size_t {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::nullptr_t>) {
          return 4;
        } else if constexpr (std::is_same_v<T, bool>) {
          return v ? 4 : 5;
        } else if constexpr (std::is_same_v<T, std::uint64_t> || std::is_same_v<T, std::int64_t>) {
          char tampon[24];
          return static_cast<std::size_t>(std::to_chars(tampon, tampon + sizeof tampon, v).ptr - tampon);
        } else if constexpr (std::is_same_v<T, double>) {
          std::string texte;
          ecrire_reel(v, texte);
          return texte.size();
        } else if constexpr (std::is_same_v<T, std::string>) {
          return taille_texte_json(v);
        } else if constexpr (std::is_same_v<T, Tableau>) {
          std::size_t taille = 2 + (v.empty() ? 0 : v.size() - 1);
          for (const Valeur& element : v) taille += taille_json_triee(element);
          return taille;
        } else {
          std::size_t taille = 2 + (v.empty() ? 0 : v.size() - 1);
          for (const Membre& m : v) taille += taille_texte_json(m.cle) + 1 + taille_json_triee(m.valeur);
          return taille;
        }
      },
      valeur.contenu);
}

FormeDeCle decouper_cle(std::string_view cle) {
  FormeDeCle forme;
  std::size_t i = 0;
  while (i < cle.size()) {
    const char c = cle[i];
    if (c >= '0' && c <= '9') {
      std::size_t fin = i;
      while (fin < cle.size() && cle[fin] >= '0' && cle[fin] <= '9') ++fin;
      std::size_t significatif = i;
      while (significatif + 1 < fin && cle[significatif] == '0') ++significatif;
      // A run of zeros keeps one "0" and counts the others as leading.
      forme.jetons.push_back({JetonDeCle::Genre::chiffres, 0, cle.substr(significatif, fin - significatif)});
      forme.zeros_de_tete.push_back(static_cast<std::uint32_t>(significatif - i));
      i = fin;
      continue;
    }
    const char32_t scalaire = lire_scalaire(cle, i);
    if (scalaire < 0x20 || scalaire == 0x7F) continue;
    if (scalaire >= 0x80) {
      forme.jetons.push_back({JetonDeCle::Genre::autre, scalaire, {}});
    } else if (scalaire >= 'a' && scalaire <= 'z') {
      forme.jetons.push_back({JetonDeCle::Genre::lettre, scalaire, {}});
      forme.casses.push_back(0);
    } else if (scalaire >= 'A' && scalaire <= 'Z') {
      forme.jetons.push_back({JetonDeCle::Genre::lettre, scalaire - 'A' + 'a', {}});
      forme.casses.push_back(1);
    } else {
      const int rang = rangs_de_ponctuation[scalaire];
      forme.jetons.push_back({JetonDeCle::Genre::ponctuation, static_cast<char32_t>(rang), {}});
    }
  }
  return forme;
}

std::strong_ordering comparer_formes(const FormeDeCle& fa, std::string_view a,
                                     const FormeDeCle& fb, std::string_view b) {
  if (a == b) return std::strong_ordering::equal;
  if (const auto r = std::lexicographical_compare_three_way(
          fa.jetons.begin(), fa.jetons.end(), fb.jetons.begin(), fb.jetons.end(), comparer_jetons);
      r != 0) {
    return r;
  }
  if (const auto r = fa.zeros_de_tete <=> fb.zeros_de_tete; r != 0) return r;
  if (const auto r = fa.casses <=> fb.casses; r != 0) return r;
  // Unsigned bytes, the shorter first on a common prefix.
  return a.compare(b) <=> 0;
}

namespace {

// The tokens of a key one at a time, as `decouper_cle` lists them, without
// building the list.
class CurseurDeCle {
 public:
  explicit CurseurDeCle(std::string_view cle) : cle_(cle) {}

  struct Jeton {
    JetonDeCle jeton;
    std::uint32_t zeros = 0;  // digit runs
    std::uint8_t casse = 0;   // letters: 1 upper, 0 lower
  };

  bool suivant(Jeton& j) {
    while (i_ < cle_.size()) {
      const char c = cle_[i_];
      if (c >= '0' && c <= '9') {
        std::size_t fin = i_;
        while (fin < cle_.size() && cle_[fin] >= '0' && cle_[fin] <= '9') ++fin;
        std::size_t significatif = i_;
        while (significatif + 1 < fin && cle_[significatif] == '0') ++significatif;
        j = {{JetonDeCle::Genre::chiffres, 0, cle_.substr(significatif, fin - significatif)},
             static_cast<std::uint32_t>(significatif - i_), 0};
        i_ = fin;
        return true;
      }
      const char32_t scalaire = lire_scalaire(cle_, i_);
      if (scalaire < 0x20 || scalaire == 0x7F) continue;
      if (scalaire >= 0x80) {
        j = {{JetonDeCle::Genre::autre, scalaire, {}}, 0, 0};
      } else if (scalaire >= 'a' && scalaire <= 'z') {
        j = {{JetonDeCle::Genre::lettre, scalaire, {}}, 0, 0};
      } else if (scalaire >= 'A' && scalaire <= 'Z') {
        j = {{JetonDeCle::Genre::lettre, scalaire - 'A' + 'a', {}}, 0, 1};
      } else {
        j = {{JetonDeCle::Genre::ponctuation, static_cast<char32_t>(rangs_de_ponctuation[scalaire]), {}}, 0, 0};
      }
      return true;
    }
    return false;
  }

 private:
  std::string_view cle_;
  std::size_t i_ = 0;
};

}  // namespace

std::strong_ordering comparer_cles_naturel(std::string_view a, std::string_view b) {
  if (a == b) return std::strong_ordering::equal;
  // One walk over both keys: the tokens decide at their first difference
  // (a list that ends first comes first); when they are all equal, the
  // digit runs and letters pair up, and the first difference in leading
  // zeros, then in case, decides; the bytes last.
  CurseurDeCle ca(a);
  CurseurDeCle cb(b);
  std::strong_ordering zeros = std::strong_ordering::equal;
  std::strong_ordering casse = std::strong_ordering::equal;
  for (;;) {
    CurseurDeCle::Jeton ja;
    CurseurDeCle::Jeton jb;
    const bool encore_a = ca.suivant(ja);
    const bool encore_b = cb.suivant(jb);
    if (!encore_a || !encore_b) {
      if (encore_a != encore_b) return encore_a ? std::strong_ordering::greater : std::strong_ordering::less;
      break;
    }
    if (const auto r = comparer_jetons(ja.jeton, jb.jeton); r != 0) return r;
    if (zeros == 0) zeros = ja.zeros <=> jb.zeros;
    if (casse == 0) casse = ja.casse <=> jb.casse;
  }
  if (zeros != 0) return zeros;
  if (casse != 0) return casse;
  return a.compare(b) <=> 0;
}

}  // namespace orvath::hook
