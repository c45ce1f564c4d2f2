#include "donnees/foundation_json/lecture.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fmt/format.h>

#include "donnees/foundation_json/arene.hpp"
#include "donnees/foundation_json/nombres.hpp"
#include "donnees/utf8.hpp"

namespace orvath::donnees {

namespace {

constexpr int profondeur_maximale = 512;

constexpr std::array<bool, 256> table_blancs = [] {
  std::array<bool, 256> t{};
  t[' '] = t['\t'] = t['\n'] = t['\r'] = true;
  return t;
}();

constexpr bool est_chiffre(char c) noexcept { return c >= '0' && c <= '9'; }

// The length of the valid UTF-8 sequence at `p` (its first byte from 0x80
// up), or 0 when it is not valid: no overlong form, no surrogate, nothing
// above U+10FFFF, not cut short.
std::size_t sequence_utf8(const unsigned char* p, const unsigned char* fin) noexcept {
  return longueur_utf8_valide(std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(fin - p)), 0);
}

#if defined(__SSE2__)
// Bytes of `x` from `bas` to `haut` (unsigned).
inline unsigned entre(__m128i x, unsigned char bas, unsigned char haut) noexcept {
  const __m128i b = _mm_set1_epi8(static_cast<char>(bas));
  const __m128i h = _mm_set1_epi8(static_cast<char>(haut));
  const __m128i dedans = _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(x, b), x),
                                       _mm_cmpeq_epi8(_mm_min_epu8(x, h), x));
  return static_cast<unsigned>(_mm_movemask_epi8(dedans));
}
#endif

// Whether the bytes of [p, fin) form valid UTF-8. Bytes up to `limite`
// (at or past fin) may be read, never counted. Sixteen bytes at a time,
// chunks of ASCII are passed over and chunks whose other bytes are all
// two-byte sequences (accented Latin letters) are checked at once; any
// other chunk is checked sequence by sequence. A chunk always starts on a
// sequence boundary.
bool utf8_valide(const unsigned char* p, const unsigned char* fin,
                 const unsigned char* limite) noexcept {
#if defined(__SSE2__)
  while (p < fin && limite - p >= 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const std::size_t n = static_cast<std::size_t>(fin - p) < 16 ? static_cast<std::size_t>(fin - p) : 16;
    const unsigned valides = n == 16 ? 0xFFFFu : (1u << n) - 1;
    const unsigned hauts = static_cast<unsigned>(_mm_movemask_epi8(x)) & valides;
    if (hauts == 0) {
      p += n;
      continue;
    }
    const unsigned tetes = entre(x, 0xC2, 0xDF) & valides;
    const unsigned suites = entre(x, 0x80, 0xBF) & valides;
    if ((hauts & ~(tetes | suites)) == 0) {
      const unsigned attendues = tetes << 1;  // bit n: the byte after the chunk
      if ((attendues & valides) == suites) {
        if (attendues & (1u << n)) {
          // A lead byte ends the chunk: its continuation comes next.
          if (fin - p <= static_cast<std::ptrdiff_t>(n)) return false;
          if (p[n] < 0x80 || p[n] > 0xBF) return false;
          p += n + 1;
        } else {
          p += n;
        }
        continue;
      }
    }
    // Sequence by sequence up to the end of the chunk (or a little past).
    const unsigned char* fin_morceau = p + n;
    while (p < fin_morceau) {
      if (*p < 0x80) {
        ++p;
        continue;
      }
      const std::size_t k = sequence_utf8(p, fin);
      if (k == 0) return false;
      p += k;
    }
  }
#endif
  while (p < fin) {
    if (*p < 0x80) {
      ++p;
      continue;
    }
    const std::size_t k = sequence_utf8(p, fin);
    if (k == 0) return false;
    p += k;
  }
  return true;
}

class Lecteur {
 public:
  Lecteur(const char* debut, std::size_t taille)
      : debut_(debut),
        p_(debut),
        fin_(debut + taille),
        // The blocks of a document take about as much room as its text,
        // often somewhat more; the arena grows past this first guess.
        arene_(detail::Arene::creer(taille + taille / 2 + 256)) {}

  ~Lecteur() {
    // From here node counts are exact; what is left on the stacks (after a
    // fault) is released before the reader's own reference.
    arene_->valider();
    pile_elements_.clear();
    pile_entrees_.clear();
    arene_->relacher();
  }
  Lecteur(const Lecteur&) = delete;
  Lecteur& operator=(const Lecteur&) = delete;

  std::expected<Valeur, ErreurJson> document() {
    sauter_blancs();
    Valeur v = valeur(0);
    if (faute_) return erreur();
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
  detail::Arene* const arene_;
  // The first fault ends the reading; every parsing step returns at once
  // (with a `Nul` value) when it is set.
  const char* faute_ = nullptr;
  std::size_t position_faute_ = 0;
  // A text with escapes is decoded here before it is placed in the arena.
  std::string tampon_;
  // Elements and entries of the open containers, gathered here and moved
  // into the arena when their container closes.
  std::vector<Valeur> pile_elements_;
  std::vector<EntreeObjet> pile_entrees_;

  std::unexpected<ErreurJson> erreur() const {
    return std::unexpected(
        ErreurJson::lecture(fmt::format("{} (octet {})", faute_, position_faute_)));
  }

  void faute(const char* texte, const char* ou) {
    faute_ = texte;
    position_faute_ = static_cast<std::size_t>(ou - debut_);
  }
  void faute(const char* texte) { faute(texte, p_); }

  void sauter_blancs() noexcept {
    while (p_ != fin_ && table_blancs[static_cast<unsigned char>(*p_)]) ++p_;
  }

  Valeur valeur(int profondeur) {
    if (profondeur > profondeur_maximale) {
      faute("trop profond");
      return {};
    }
    if (p_ == fin_) {
      faute("fin inattendue");
      return {};
    }
    switch (*p_) {
      case '"': {
        std::string_view t;
        if (!texte(t)) return {};
        return detail::Construction::texte(*arene_, t.data(), t.size());
      }
      case '[':
        return liste(profondeur);
      case '{':
        return objet(profondeur);
      case 'n':
        return mot("null") ? Valeur() : Valeur();
      case 't':
        return mot("true") ? Valeur(true) : Valeur();
      case 'f':
        return mot("false") ? Valeur(false) : Valeur();
      case '-':
      case '0': case '1': case '2': case '3': case '4':
      case '5': case '6': case '7': case '8': case '9':
        return nombre();
      default:
        faute("valeur attendue");
        return {};
    }
  }

  bool mot(std::string_view m) {
    if (static_cast<std::size_t>(fin_ - p_) < m.size() ||
        std::memcmp(p_, m.data(), m.size()) != 0) {
      faute("mot inconnu");
      return false;
    }
    p_ += m.size();
    return true;
  }

  Valeur abandonner_elements(std::size_t marque, const char* texte = nullptr) {
    pile_elements_.resize(marque);
    if (texte) faute(texte);
    return {};
  }

  Valeur abandonner_entrees(std::size_t marque, const char* texte = nullptr) {
    pile_entrees_.resize(marque);
    if (texte) faute(texte);
    return {};
  }

  Valeur liste(int profondeur) {
    ++p_;
    sauter_blancs();
    if (p_ != fin_ && *p_ == ']') {
      ++p_;
      return Valeur(Valeur::Liste{});
    }
    const std::size_t marque = pile_elements_.size();
    for (;;) {
      pile_elements_.push_back(valeur(profondeur + 1));
      if (faute_) return abandonner_elements(marque);
      sauter_blancs();
      if (p_ == fin_) return abandonner_elements(marque, "« , » ou « ] » attendu");
      if (*p_ == ',') {
        ++p_;
        sauter_blancs();
        continue;
      }
      if (*p_ == ']') {
        ++p_;
        Valeur l = detail::Construction::liste(*arene_, pile_elements_.data() + marque,
                                               pile_elements_.size() - marque);
        pile_elements_.resize(marque);
        return l;
      }
      return abandonner_elements(marque, "« , » ou « ] » attendu");
    }
  }

  Valeur objet(int profondeur) {
    ++p_;
    sauter_blancs();
    if (p_ != fin_ && *p_ == '}') {
      ++p_;
      return Valeur(Valeur::Objet{});
    }
    const std::size_t marque = pile_entrees_.size();
    for (;;) {
      sauter_blancs();
      if (p_ == fin_ || *p_ != '"') return abandonner_entrees(marque, "clé attendue");
      std::string_view texte_cle;
      if (!texte(texte_cle)) return abandonner_entrees(marque);
      Chaine cle = detail::Construction::cle(*arene_, texte_cle.data(), texte_cle.size());
      sauter_blancs();
      if (p_ == fin_ || *p_ != ':') return abandonner_entrees(marque, "« : » attendu");
      ++p_;
      sauter_blancs();
      Valeur v = valeur(profondeur + 1);
      if (faute_) return abandonner_entrees(marque);
      pile_entrees_.emplace_back(std::move(cle), std::move(v));
      sauter_blancs();
      if (p_ == fin_) return abandonner_entrees(marque, "« , » ou « } » attendu");
      if (*p_ == ',') {
        ++p_;
        if (p_ == fin_) return abandonner_entrees(marque, "clé attendue");
        continue;
      }
      if (*p_ == '}') {
        ++p_;
        Valeur o = detail::Construction::objet(*arene_, pile_entrees_.data() + marque,
                                               pile_entrees_.size() - marque);
        pile_entrees_.resize(marque);
        return o;
      }
      return abandonner_entrees(marque, "« , » ou « } » attendu");
    }
  }

  Valeur nombre() {
    const char* debut = p_;
    const bool negatif = *p_ == '-';
    if (negatif) {
      ++p_;
      if (p_ == fin_) {
        faute("chiffre attendu");
        return {};
      }
    }
    const char* debut_chiffres = p_;
    std::uint64_t cumul = 0;
    while (p_ != fin_ && est_chiffre(*p_)) {
      cumul = cumul * 10 + static_cast<std::uint64_t>(*p_ - '0');
      ++p_;
    }
    const auto nombre_de_chiffres = static_cast<std::size_t>(p_ - debut_chiffres);
    if (nombre_de_chiffres == 0) {
      faute("chiffre attendu");
      return {};
    }
    if (nombre_de_chiffres >= 2 && *debut_chiffres == '0') {
      faute("zéro de tête");
      return {};
    }
    bool entier = true;
    if (p_ != fin_ && *p_ == '.') {
      entier = false;
      ++p_;
      if (p_ == fin_ || !est_chiffre(*p_)) {
        faute("chiffre attendu après « . »");
        return {};
      }
      while (p_ != fin_ && est_chiffre(*p_)) ++p_;
    }
    if (p_ != fin_ && (*p_ == 'e' || *p_ == 'E')) {
      entier = false;
      ++p_;
      if (p_ != fin_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == fin_ || !est_chiffre(*p_)) {
        faute("chiffre attendu dans l'exposant");
        return {};
      }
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
          return cumul <= max_signe
                     ? detail::Construction::entier(static_cast<std::int64_t>(cumul))
                     : detail::Construction::non_signe(cumul);
        }
        if (cumul != 0 && cumul <= max_signe + 1) {
          // -cumul computed in unsigned arithmetic, then reinterpreted.
          return detail::Construction::entier(static_cast<std::int64_t>(0 - cumul));
        }
        // "-0" and integers below the signed range are reals.
      }
    }
    auto r = reel_depuis_decimal(std::string_view(debut, static_cast<std::size_t>(p_ - debut)));
    if (!r) {
      faute("nombre trop grand");
      return {};
    }
    return detail::Construction::reel(*r);
  }

  // Four hexadecimal digits at the position, the first of which may be a
  // '+' sign.
  bool quatre_hex(std::uint32_t& sortie) {
    if (fin_ - p_ < 4) {
      faute("\\u tronqué");
      return false;
    }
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
        faute("\\u");
        return false;
      }
      v = v * 16 + d;
    }
    p_ += 4;
    sortie = v;
    return true;
  }

  bool echappement(std::string& s) {
    ++p_;  // the backslash
    if (p_ == fin_) {
      faute("échappement tronqué");
      return false;
    }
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
      default: faute("échappement inconnu"); return false;
    }
    std::uint32_t c;
    if (!quatre_hex(c)) return false;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (fin_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') {
        faute("demi-caractère seul");
        return false;
      }
      p_ += 2;
      std::uint32_t bas;
      if (!quatre_hex(bas)) return false;
      if (bas < 0xDC00 || bas > 0xDFFF) {
        faute("demi-caractère invalide");
        return false;
      }
      c = 0x10000 + (c - 0xD800) * 0x400 + (bas - 0xDC00);
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      faute("demi-caractère seul");
      return false;
    }
    ajouter_scalaire(s, c);
    return true;
  }

  // Moves the position to the next quotation mark, backslash or byte below
  // 0x20 (or to the end), and tells whether the bytes passed over hold a
  // byte from 0x80 up.
  bool avancer_jusqu_au_special() noexcept {
    bool haut = false;
#if defined(__SSE2__)
    const __m128i guillemet = _mm_set1_epi8('"');
    const __m128i barre = _mm_set1_epi8('\\');
    const __m128i controle = _mm_set1_epi8(0x1F);
    while (fin_ - p_ >= 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_));
      // Bytes below 0x20: unsigned min(x, 0x1F) == x.
      const __m128i special =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, guillemet), _mm_cmpeq_epi8(x, barre)),
                       _mm_cmpeq_epi8(_mm_min_epu8(x, controle), x));
      const unsigned masque = static_cast<unsigned>(_mm_movemask_epi8(special));
      const unsigned hauts = static_cast<unsigned>(_mm_movemask_epi8(x));
      if (masque != 0) {
        const int n = std::countr_zero(masque);
        haut |= (hauts & ((1u << n) - 1)) != 0;
        p_ += n;
        return haut;
      }
      haut |= hauts != 0;
      p_ += 16;
    }
#endif
    while (p_ != fin_) {
      const auto b = static_cast<unsigned char>(*p_);
      if (b == '"' || b == '\\' || b < 0x20) break;
      haut |= b >= 0x80;
      ++p_;
    }
    return haut;
  }

  // Reads a text whose opening quotation mark is at the position and gives
  // its bytes: a view of the input when it holds no escape (the common
  // case, copied once, into the arena), else of the decoding buffer. The
  // UTF-8 check of each run of raw bytes is made only when the run holds a
  // byte from 0x80 up, and its failure is reported at the closing quote,
  // so that the faults met on the way (control character, escape, end of
  // input) come first, as a check of the whole text at its end would order
  // them. (An escape always yields whole characters, so the whole text is
  // valid exactly when each raw run is.)
  bool texte(std::string_view& sortie) {
    ++p_;
    const char* run = p_;
    bool utf8_invalide = false;
    bool echappe = false;
    for (;;) {
      const bool haut = avancer_jusqu_au_special();
      if (haut && !utf8_invalide &&
          !utf8_valide(reinterpret_cast<const unsigned char*>(run),
                       reinterpret_cast<const unsigned char*>(p_),
                       reinterpret_cast<const unsigned char*>(fin_)))
        utf8_invalide = true;
      if (p_ == fin_) {
        faute("texte non fermé");
        return false;
      }
      const auto b = static_cast<unsigned char>(*p_);
      if (b == '"') {
        if (echappe) {
          tampon_.append(run, static_cast<std::size_t>(p_ - run));
          sortie = tampon_;
        } else {
          sortie = std::string_view(run, static_cast<std::size_t>(p_ - run));
        }
        ++p_;
        if (utf8_invalide) {
          faute("UTF-8 invalide");
          return false;
        }
        return true;
      }
      if (b == '\\') {
        if (!echappe) {
          tampon_.clear();
          echappe = true;
        }
        tampon_.append(run, static_cast<std::size_t>(p_ - run));
        if (!echappement(tampon_)) return false;
        run = p_;
        continue;
      }
      faute("caractère de contrôle dans un texte");
      return false;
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
