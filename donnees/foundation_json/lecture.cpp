#include "donnees/foundation_json/lecture.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "donnees/foundation_json/nombres.hpp"

namespace orvath::donnees {

namespace {

constexpr int profondeur_maximale = 512;

// Byte classes for the hot loops.
constexpr std::array<bool, 256> table_blancs = [] {
  std::array<bool, 256> t{};
  t[' '] = t['\t'] = t['\n'] = t['\r'] = true;
  return t;
}();

constexpr bool est_chiffre(char c) noexcept { return c >= '0' && c <= '9'; }

constexpr std::uint64_t octets_repetes(std::uint8_t b) noexcept {
  return 0x0101010101010101ull * b;
}

// Bit 7 of each byte of the result is set for the bytes of `w` that end a
// run of plain text: a quotation mark, a backslash, a byte below 0x20 or a
// byte from 0x80 up. Bits above the first true hit may be spurious (borrows),
// the lowest one never is.
inline std::uint64_t octets_speciaux(std::uint64_t w) noexcept {
  constexpr std::uint64_t un = octets_repetes(0x01);
  constexpr std::uint64_t haut = octets_repetes(0x80);
  std::uint64_t guillemet = w ^ octets_repetes('"');
  std::uint64_t barre = w ^ octets_repetes('\\');
  std::uint64_t r = ((guillemet - un) & ~guillemet) | ((barre - un) & ~barre) |
                    ((w - octets_repetes(0x20)) & ~w) | w;
  return r & haut;
}

class Lecteur {
 public:
  Lecteur(const char* debut, std::size_t taille)
      : debut_(debut), p_(debut), fin_(debut + taille) {}

  std::expected<Valeur, ErreurJson> document() {
    sauter_blancs();
    Valeur v;
    if (!valeur(v, 0)) return erreur();
    sauter_blancs();
    if (p_ != fin_) {
      faute("des octets après la valeur");
      return erreur();
    }
    return v;
  }

 private:
  const char* const debut_;
  const char* p_;
  const char* const fin_;
  const char* faute_ = nullptr;
  std::size_t position_faute_ = 0;
  // Elements and entries of the open containers, gathered here and moved
  // into an exactly sized vector when their container closes.
  std::vector<Valeur> pile_elements_;
  std::vector<EntreeObjet> pile_entrees_;

  std::unexpected<ErreurJson> erreur() const {
    return std::unexpected(
        ErreurJson::lecture(fmt::format("{} (octet {})", faute_, position_faute_)));
  }

  bool faute(const char* texte, const char* ou) {
    faute_ = texte;
    position_faute_ = static_cast<std::size_t>(ou - debut_);
    return false;
  }
  bool faute(const char* texte) { return faute(texte, p_); }

  void sauter_blancs() noexcept {
    while (p_ != fin_ && table_blancs[static_cast<unsigned char>(*p_)]) ++p_;
  }

  bool valeur(Valeur& sortie, int profondeur) {
    if (profondeur > profondeur_maximale) return faute("trop profond");
    if (p_ == fin_) return faute("fin inattendue");
    switch (*p_) {
      case '"': {
        std::string s;
        if (!texte(s)) return false;
        sortie = Valeur(std::move(s));
        return true;
      }
      case '[':
        return liste(sortie, profondeur);
      case '{':
        return objet(sortie, profondeur);
      case 'n':
        if (!mot("null")) return false;
        sortie = Valeur();
        return true;
      case 't':
        if (!mot("true")) return false;
        sortie = Valeur(true);
        return true;
      case 'f':
        if (!mot("false")) return false;
        sortie = Valeur(false);
        return true;
      case '-':
      case '0': case '1': case '2': case '3': case '4':
      case '5': case '6': case '7': case '8': case '9':
        return nombre(sortie);
      default:
        return faute("valeur attendue");
    }
  }

  bool mot(std::string_view m) {
    if (static_cast<std::size_t>(fin_ - p_) < m.size() ||
        std::memcmp(p_, m.data(), m.size()) != 0)
      return faute("mot inconnu");
    p_ += m.size();
    return true;
  }

  bool liste(Valeur& sortie, int profondeur) {
    ++p_;
    sauter_blancs();
    if (p_ != fin_ && *p_ == ']') {
      ++p_;
      sortie = Valeur(Valeur::Liste{});
      return true;
    }
    const std::size_t marque = pile_elements_.size();
    for (;;) {
      Valeur element;
      if (!valeur(element, profondeur + 1)) return abandonner_elements(marque);
      pile_elements_.push_back(std::move(element));
      sauter_blancs();
      if (p_ == fin_) return abandonner_elements(marque, "« , » ou « ] » attendu");
      if (*p_ == ',') {
        ++p_;
        sauter_blancs();
        continue;
      }
      if (*p_ == ']') {
        ++p_;
        auto premier = pile_elements_.begin() + static_cast<std::ptrdiff_t>(marque);
        sortie = Valeur(Valeur::Liste(std::make_move_iterator(premier),
                                      std::make_move_iterator(pile_elements_.end())));
        pile_elements_.erase(premier, pile_elements_.end());
        return true;
      }
      return abandonner_elements(marque, "« , » ou « ] » attendu");
    }
  }

  bool abandonner_elements(std::size_t marque, const char* texte = nullptr) {
    pile_elements_.resize(marque);
    return texte ? faute(texte) : false;
  }

  bool abandonner_entrees(std::size_t marque, const char* texte = nullptr) {
    pile_entrees_.resize(marque);
    return texte ? faute(texte) : false;
  }

  bool objet(Valeur& sortie, int profondeur) {
    ++p_;
    sauter_blancs();
    if (p_ != fin_ && *p_ == '}') {
      ++p_;
      sortie = Valeur(Valeur::Objet{});
      return true;
    }
    const std::size_t marque = pile_entrees_.size();
    for (;;) {
      sauter_blancs();
      if (p_ == fin_ || *p_ != '"') return abandonner_entrees(marque, "clé attendue");
      std::string cle;
      if (!texte(cle)) return abandonner_entrees(marque);
      sauter_blancs();
      if (p_ == fin_ || *p_ != ':') return abandonner_entrees(marque, "« : » attendu");
      ++p_;
      sauter_blancs();
      Valeur v;
      if (!valeur(v, profondeur + 1)) return abandonner_entrees(marque);
      pile_entrees_.push_back(EntreeObjet{std::move(cle), std::move(v)});
      sauter_blancs();
      if (p_ == fin_) return abandonner_entrees(marque, "« , » ou « } » attendu");
      if (*p_ == ',') {
        ++p_;
        if (p_ == fin_) return abandonner_entrees(marque, "clé attendue");
        continue;
      }
      if (*p_ == '}') {
        ++p_;
        auto premier = pile_entrees_.begin() + static_cast<std::ptrdiff_t>(marque);
        sortie = Valeur(Valeur::Objet(std::make_move_iterator(premier),
                                      std::make_move_iterator(pile_entrees_.end())));
        pile_entrees_.erase(premier, pile_entrees_.end());
        return true;
      }
      return abandonner_entrees(marque, "« , » ou « } » attendu");
    }
  }

  bool nombre(Valeur& sortie) {
    const char* debut = p_;
    const bool negatif = *p_ == '-';
    if (negatif) {
      ++p_;
      if (p_ == fin_) return faute("chiffre attendu");
    }
    const char* debut_chiffres = p_;
    std::uint64_t cumul = 0;
    while (p_ != fin_ && est_chiffre(*p_)) {
      cumul = cumul * 10 + static_cast<std::uint64_t>(*p_ - '0');
      ++p_;
    }
    const auto nombre_de_chiffres = static_cast<std::size_t>(p_ - debut_chiffres);
    if (nombre_de_chiffres == 0) return faute("chiffre attendu");
    if (nombre_de_chiffres >= 2 && *debut_chiffres == '0') return faute("zéro de tête");
    bool entier = true;
    if (p_ != fin_ && *p_ == '.') {
      entier = false;
      ++p_;
      if (p_ == fin_ || !est_chiffre(*p_)) return faute("chiffre attendu après « . »");
      while (p_ != fin_ && est_chiffre(*p_)) ++p_;
    }
    if (p_ != fin_ && (*p_ == 'e' || *p_ == 'E')) {
      entier = false;
      ++p_;
      if (p_ != fin_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == fin_ || !est_chiffre(*p_)) return faute("chiffre attendu dans l'exposant");
      while (p_ != fin_ && est_chiffre(*p_)) ++p_;
    }
    if (entier) {
      // Up to 19 digits the running value is exact; 20 digits may or may
      // not fit in 64 bits and are read again with a checked conversion.
      bool exact = nombre_de_chiffres <= 19;
      if (nombre_de_chiffres == 20) {
        auto r = std::from_chars(debut_chiffres, p_, cumul);
        exact = r.ec == std::errc{};
      }
      if (exact) {
        constexpr auto max_signe =
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        if (!negatif) {
          sortie = cumul <= max_signe ? Valeur::entier(static_cast<std::int64_t>(cumul))
                                      : Valeur::non_signe(cumul);
          return true;
        }
        if (cumul != 0 && cumul <= max_signe + 1) {
          // -cumul computed in unsigned arithmetic, then reinterpreted.
          sortie = Valeur::entier(static_cast<std::int64_t>(0 - cumul));
          return true;
        }
        // "-0" and integers below the signed range are reals.
      }
    }
    auto r = reel_depuis_decimal(std::string_view(debut, static_cast<std::size_t>(p_ - debut)));
    if (!r) return faute("nombre trop grand");
    sortie = Valeur::reel(*r);
    return true;
  }

  // The length of the valid UTF-8 sequence that starts at `p` (a byte from
  // 0x80 up), or 0 when it is not valid: no overlong form, no surrogate,
  // nothing above U+10FFFF.
  std::size_t sequence_utf8(const char* p) const noexcept {
    auto b = static_cast<unsigned char>(p[0]);
    std::size_t n;
    unsigned char bas = 0x80, haut = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      n = 3;
      if (b == 0xE0) bas = 0xA0;
      if (b == 0xED) haut = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      n = 4;
      if (b == 0xF0) bas = 0x90;
      if (b == 0xF4) haut = 0x8F;
    } else {
      return 0;
    }
    if (static_cast<std::size_t>(fin_ - p) < n) return 0;
    auto b1 = static_cast<unsigned char>(p[1]);
    if (b1 < bas || b1 > haut) return 0;
    for (std::size_t k = 2; k < n; ++k) {
      auto bk = static_cast<unsigned char>(p[k]);
      if (bk < 0x80 || bk > 0xBF) return 0;
    }
    return n;
  }

  // Four hexadecimal digits at the position, the first of which may be a
  // '+' sign.
  bool quatre_hex(std::uint32_t& sortie) {
    if (fin_ - p_ < 4) return faute("\\u tronqué");
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      char c = p_[i];
      std::uint32_t d;
      if (c >= '0' && c <= '9') {
        d = static_cast<std::uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        d = static_cast<std::uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        d = static_cast<std::uint32_t>(c - 'A' + 10);
      } else if (c == '+' && i == 0) {
        continue;
      } else {
        return faute("\\u");
      }
      v = v * 16 + d;
    }
    p_ += 4;
    sortie = v;
    return true;
  }

  static void ajouter_utf8(std::string& s, std::uint32_t c) {
    char o[4];
    std::size_t n;
    if (c < 0x80) {
      o[0] = static_cast<char>(c);
      n = 1;
    } else if (c < 0x800) {
      o[0] = static_cast<char>(0xC0 | (c >> 6));
      o[1] = static_cast<char>(0x80 | (c & 0x3F));
      n = 2;
    } else if (c < 0x10000) {
      o[0] = static_cast<char>(0xE0 | (c >> 12));
      o[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      o[2] = static_cast<char>(0x80 | (c & 0x3F));
      n = 3;
    } else {
      o[0] = static_cast<char>(0xF0 | (c >> 18));
      o[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      o[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      o[3] = static_cast<char>(0x80 | (c & 0x3F));
      n = 4;
    }
    s.append(o, n);
  }

  bool echappement(std::string& s) {
    ++p_;  // the backslash
    if (p_ == fin_) return faute("échappement tronqué");
    char e = *p_++;
    switch (e) {
      case '"': s.push_back('"'); return true;
      case '\\': s.push_back('\\'); return true;
      case '/': s.push_back('/'); return true;
      case 'b': s.push_back('\b'); return true;
      case 'f': s.push_back('\f'); return true;
      case 'n': s.push_back('\n'); return true;
      case 'r': s.push_back('\r'); return true;
      case 't': s.push_back('\t'); return true;
      case 'u': break;
      default: return faute("échappement inconnu");
    }
    std::uint32_t c;
    if (!quatre_hex(c)) return false;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (fin_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return faute("demi-caractère seul");
      p_ += 2;
      std::uint32_t bas;
      if (!quatre_hex(bas)) return false;
      if (bas < 0xDC00 || bas > 0xDFFF) return faute("demi-caractère invalide");
      c = 0x10000 + (c - 0xD800) * 0x400 + (bas - 0xDC00);
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return faute("demi-caractère seul");
    }
    ajouter_utf8(s, c);
    return true;
  }

  // Reads a text whose opening quotation mark is at the position. Runs of
  // plain bytes are found eight at a time and copied in one piece. A byte
  // sequence that is not UTF-8 is remembered and reported at the closing
  // quote, so that the faults met on the way (control character, escape,
  // end of input) come first, as a check of the whole text at its end would
  // order them.
  bool texte(std::string& s) {
    ++p_;
    const char* run = p_;
    bool utf8_invalide = false;
    for (;;) {
      while (fin_ - p_ >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p_, 8);
        std::uint64_t m = octets_speciaux(w);
        if (m != 0) {
          p_ += std::countr_zero(m) / 8;
          break;
        }
        p_ += 8;
      }
      while (p_ != fin_) {
        auto b = static_cast<unsigned char>(*p_);
        if (b == '"' || b == '\\' || b < 0x20 || b >= 0x80) break;
        ++p_;
      }
      if (p_ == fin_) return faute("texte non fermé");
      auto b = static_cast<unsigned char>(*p_);
      if (b == '"') {
        s.append(run, static_cast<std::size_t>(p_ - run));
        ++p_;
        if (utf8_invalide) return faute("UTF-8 invalide");
        return true;
      }
      if (b >= 0x80) {
        std::size_t n = sequence_utf8(p_);
        if (n == 0) {
          utf8_invalide = true;
          n = 1;
        }
        p_ += n;
        continue;
      }
      if (b == '\\') {
        s.append(run, static_cast<std::size_t>(p_ - run));
        if (!echappement(s)) return false;
        run = p_;
        continue;
      }
      return faute("caractère de contrôle dans un texte");
    }
  }
};

}  // namespace

std::expected<Valeur, ErreurJson> lire_valeur_octets(std::string_view texte) {
  Lecteur l(texte.data(), texte.size());
  return l.document();
}

std::expected<Valeur, ErreurJson> lire_valeur_octets(std::span<const std::uint8_t> octets) {
  return lire_valeur_octets(
      std::string_view(reinterpret_cast<const char*>(octets.data()), octets.size()));
}

}  // namespace orvath::donnees
