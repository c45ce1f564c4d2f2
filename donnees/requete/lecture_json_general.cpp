// Reader of standard JSON texts into request values. Its faults are named
// with the same French texts and byte positions as the dialect's reader; it
// differs from it in what a request value is: numbers go to the three
// request kinds and a repeated key keeps one member, the later value in the
// first one's place.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <numeric>
#include <vector>

#include <fmt/format.h>

#include "donnees/foundation_json/nombres.hpp"
#include "donnees/requete/valeur_requete.hpp"
#include "donnees/utf8.hpp"

namespace orvath::donnees {

namespace {

constexpr int profondeur_maximale = 512;

// One member per key, the later value in the first one's place. Small
// objects are checked pairwise; larger ones through an index sorted by key,
// so that an object of n members costs O(n log n), not the O(n²) of a
// lookup per member (a megabyte answer holds some 100,000 members).
ValeurRequete::Membres sans_cles_repetees(ValeurRequete::Membres membres) {
  const std::size_t n = membres.size();
  if (n < 2) return membres;
  std::vector<bool> retire(n, false);
  bool doublon = false;
  if (n <= 16) {
    for (std::size_t j = 1; j < n; ++j) {
      for (std::size_t i = 0; i < j; ++i) {
        if (!retire[i] && membres[i].first == membres[j].first) {
          membres[i].second = std::move(membres[j].second);
          retire[j] = true;
          doublon = true;
          break;
        }
      }
    }
  } else {
    std::vector<std::size_t> ordre(n);
    std::iota(ordre.begin(), ordre.end(), std::size_t{0});
    std::stable_sort(ordre.begin(), ordre.end(),
                     [&](std::size_t a, std::size_t b) { return membres[a].first < membres[b].first; });
    for (std::size_t k = 0; k < n;) {
      std::size_t fin = k + 1;
      while (fin < n && membres[ordre[fin]].first == membres[ordre[k]].first) ++fin;
      if (fin - k > 1) {
        // The sort is stable: the first place, then the later ones in order.
        membres[ordre[k]].second = std::move(membres[ordre[fin - 1]].second);
        for (std::size_t m = k + 1; m < fin; ++m) retire[ordre[m]] = true;
        doublon = true;
      }
      k = fin;
    }
  }
  if (!doublon) return membres;
  std::size_t ecrit = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (retire[i]) continue;
    if (ecrit != i) membres[ecrit] = std::move(membres[i]);
    ++ecrit;
  }
  membres.resize(ecrit);
  return membres;
}

struct Faute {
  const char* texte;
  std::size_t position;
};

class Lecteur {
 public:
  explicit Lecteur(std::string_view t) : t_(t) {}

  std::expected<ValeurRequete, Faute> document() {
    sauter_blancs();
    auto v = valeur(0);
    if (!v) return v;
    sauter_blancs();
    if (p_ != t_.size()) return std::unexpected(Faute{"des octets après la valeur", p_});
    return v;
  }

 private:
  std::string_view t_;
  std::size_t p_ = 0;

  bool fin() const { return p_ >= t_.size(); }
  unsigned char octet() const { return static_cast<unsigned char>(t_[p_]); }

  void sauter_blancs() {
    while (!fin()) {
      char c = t_[p_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      ++p_;
    }
  }

  std::unexpected<Faute> faute(const char* texte, std::size_t position) const {
    return std::unexpected(Faute{texte, position});
  }

  std::expected<ValeurRequete, Faute> valeur(int profondeur) {
    if (profondeur > profondeur_maximale) return faute("trop profond", p_);
    if (fin()) return faute("fin inattendue", p_);
    switch (t_[p_]) {
      case '"': {
        std::string s;
        if (auto r = texte(s); !r) return std::unexpected(r.error());
        return ValeurRequete(std::move(s));
      }
      case '[':
        return tableau(profondeur);
      case '{':
        return objet(profondeur);
      case 'n':
        return mot("null", ValeurRequete());
      case 't':
        return mot("true", ValeurRequete(true));
      case 'f':
        return mot("false", ValeurRequete(false));
      default:
        if (t_[p_] == '-' || (t_[p_] >= '0' && t_[p_] <= '9')) return nombre();
        return faute("valeur attendue", p_);
    }
  }

  std::expected<ValeurRequete, Faute> mot(std::string_view m, ValeurRequete v) {
    if (t_.substr(p_, m.size()) != m) return faute("mot inconnu", p_);
    p_ += m.size();
    return v;
  }

  std::expected<ValeurRequete, Faute> tableau(int profondeur) {
    ++p_;
    ValeurRequete::Tableau elements;
    sauter_blancs();
    if (!fin() && t_[p_] == ']') {
      ++p_;
      return ValeurRequete(std::move(elements));
    }
    for (;;) {
      auto e = valeur(profondeur + 1);
      if (!e) return e;
      elements.push_back(std::move(*e));
      sauter_blancs();
      if (fin()) return faute("« , » ou « ] » attendu", p_);
      if (t_[p_] == ',') {
        ++p_;
        sauter_blancs();
        continue;
      }
      if (t_[p_] == ']') {
        ++p_;
        return ValeurRequete(std::move(elements));
      }
      return faute("« , » ou « ] » attendu", p_);
    }
  }

  std::expected<ValeurRequete, Faute> objet(int profondeur) {
    ++p_;
    ValeurRequete::Membres membres;
    sauter_blancs();
    if (!fin() && t_[p_] == '}') {
      ++p_;
      return ValeurRequete::objet();
    }
    for (;;) {
      sauter_blancs();
      if (fin() || t_[p_] != '"') return faute("clé attendue", p_);
      std::string cle;
      if (auto r = texte(cle); !r) return std::unexpected(r.error());
      sauter_blancs();
      if (fin() || t_[p_] != ':') return faute("« : » attendu", p_);
      ++p_;
      sauter_blancs();
      auto v = valeur(profondeur + 1);
      if (!v) return v;
      membres.emplace_back(std::move(cle), std::move(*v));
      sauter_blancs();
      if (fin()) return faute("« , » ou « } » attendu", p_);
      if (t_[p_] == ',') {
        ++p_;
        if (fin()) return faute("clé attendue", p_);
        continue;
      }
      if (t_[p_] == '}') {
        ++p_;
        return ValeurRequete::objet_sans_doublon(sans_cles_repetees(std::move(membres)));
      }
      return faute("« , » ou « } » attendu", p_);
    }
  }

  bool chiffre() const { return !fin() && t_[p_] >= '0' && t_[p_] <= '9'; }

  std::expected<ValeurRequete, Faute> nombre() {
    std::size_t debut = p_;
    bool negatif = t_[p_] == '-';
    if (negatif) {
      ++p_;
      if (fin()) return faute("chiffre attendu", p_);
    }
    std::size_t debut_chiffres = p_;
    while (chiffre()) ++p_;
    if (p_ == debut_chiffres) return faute("chiffre attendu", p_);
    if (p_ - debut_chiffres >= 2 && t_[debut_chiffres] == '0') return faute("zéro de tête", p_);
    bool entier = true;
    if (!fin() && t_[p_] == '.') {
      entier = false;
      ++p_;
      if (!chiffre()) return faute("chiffre attendu après « . »", p_);
      while (chiffre()) ++p_;
    }
    if (!fin() && (t_[p_] == 'e' || t_[p_] == 'E')) {
      entier = false;
      ++p_;
      if (!fin() && (t_[p_] == '+' || t_[p_] == '-')) ++p_;
      if (!chiffre()) return faute("chiffre attendu dans l'exposant", p_);
      while (chiffre()) ++p_;
    }
    std::string_view texte = t_.substr(debut, p_ - debut);
    if (entier && texte != "-0") {
      const char* d = texte.data();
      const char* f = d + texte.size();
      if (negatif) {
        std::int64_t n = 0;
        auto r = std::from_chars(d, f, n);
        if (r.ec == std::errc{} && r.ptr == f) return ValeurRequete(n);
      } else {
        std::uint64_t n = 0;
        auto r = std::from_chars(d, f, n);
        if (r.ec == std::errc{} && r.ptr == f) return ValeurRequete(n);
      }
    }
    auto r = reel_depuis_decimal(texte);
    if (!r) return faute("nombre trop grand", p_);
    return ValeurRequete(*r);
  }

  // Four hexadecimal digits at the position (no sign accepted).
  std::expected<std::uint32_t, Faute> quatre_hex() {
    if (t_.size() - p_ < 4) return faute("\\u tronqué", p_);
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      char c = t_[p_ + i];
      std::uint32_t d;
      if (c >= '0' && c <= '9') {
        d = static_cast<std::uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        d = static_cast<std::uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        d = static_cast<std::uint32_t>(c - 'A' + 10);
      } else {
        return faute("\\u", p_);
      }
      v = v * 16 + d;
    }
    p_ += 4;
    return v;
  }

  std::expected<void, Faute> texte(std::string& s) {
    ++p_;
    for (;;) {
      std::size_t debut = p_;
      while (!fin() && t_[p_] != '"' && t_[p_] != '\\' && octet() >= 0x20) ++p_;
      s.append(t_.data() + debut, p_ - debut);
      if (fin()) return faute("texte non fermé", p_);
      char c = t_[p_];
      if (c == '"') {
        ++p_;
        if (!est_utf8_valide(s)) return faute("UTF-8 invalide", p_);
        return {};
      }
      if (c != '\\') return faute("caractère de contrôle dans un texte", p_);
      ++p_;
      if (fin()) return faute("échappement tronqué", p_);
      char e = t_[p_++];
      switch (e) {
        case '"': s.push_back('"'); break;
        case '\\': s.push_back('\\'); break;
        case '/': s.push_back('/'); break;
        case 'b': s.push_back('\b'); break;
        case 'f': s.push_back('\f'); break;
        case 'n': s.push_back('\n'); break;
        case 'r': s.push_back('\r'); break;
        case 't': s.push_back('\t'); break;
        case 'u': {
          auto u = quatre_hex();
          if (!u) return std::unexpected(u.error());
          std::uint32_t car = *u;
          if (car >= 0xD800 && car <= 0xDBFF) {
            if (t_.substr(p_, 2) != "\\u") return faute("demi-caractère seul", p_);
            p_ += 2;
            auto u2 = quatre_hex();
            if (!u2) return std::unexpected(u2.error());
            if (*u2 < 0xDC00 || *u2 > 0xDFFF) return faute("demi-caractère invalide", p_);
            car = 0x10000 + (car - 0xD800) * 0x400 + (*u2 - 0xDC00);
          } else if (car >= 0xDC00 && car <= 0xDFFF) {
            return faute("demi-caractère seul", p_);
          }
          ajouter_scalaire(s, car);
          break;
        }
        default:
          return faute("échappement inconnu", p_);
      }
    }
  }
};

}  // namespace

std::expected<ValeurRequete, std::string> lire_json_general(std::string_view texte) {
  Lecteur l(texte);
  auto v = l.document();
  if (!v) {
    return std::unexpected(
        fmt::format("lecture JSON : {} (octet {})", v.error().texte, v.error().position));
  }
  return std::move(*v);
}

}  // namespace orvath::donnees
