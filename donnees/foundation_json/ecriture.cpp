#include "donnees/foundation_json/ecriture.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "donnees/foundation_json/nombres.hpp"

namespace orvath::donnees {

namespace {

// Escape of each byte: 0 for none, 'u' for the "\u00xx" form, else the
// letter written after a backslash.
constexpr std::array<char, 256> table_echappements = [] {
  std::array<char, 256> t{};
  for (int b = 0; b < 0x20; ++b) t[static_cast<std::size_t>(b)] = 'u';
  t['\b'] = 'b';
  t['\t'] = 't';
  t['\n'] = 'n';
  t['\f'] = 'f';
  t['\r'] = 'r';
  t['"'] = '"';
  t['\\'] = '\\';
  t['/'] = '/';
  return t;
}();

// The text is first written to a buffer of the writing thread, kept from
// one call to the next, then copied once into the caller's container: the
// container never grows step by step (each step filling new room with
// zeros and copying what was there). A buffer grown past 16 MiB for a large
// document is released after the call rather than kept.
class Brouillon {
 public:
  ~Brouillon() { std::free(d_); }
  char* donnees() noexcept { return d_; }
  std::size_t capacite() const noexcept { return capacite_; }
  void agrandir(std::size_t minimum) {
    std::size_t c = std::max(capacite_ * 2, minimum + 4096);
    void* p = std::realloc(d_, c);
    if (!p) throw std::bad_alloc();
    d_ = static_cast<char*>(p);
    capacite_ = c;
  }
  void apres_usage() noexcept {
    if (capacite_ > (std::size_t{16} << 20)) {
      std::free(d_);
      d_ = nullptr;
      capacite_ = 0;
    }
  }

 private:
  char* d_ = nullptr;
  std::size_t capacite_ = 0;
};

thread_local Brouillon brouillon;

class Sortie {
 public:
  Sortie() = default;
  Sortie(const Sortie&) = delete;
  Sortie& operator=(const Sortie&) = delete;
  ~Sortie() { brouillon.apres_usage(); }

  // Room for k more bytes; returns where to write them.
  char* place(std::size_t k) {
    if (brouillon.capacite() - n_ < k) brouillon.agrandir(n_ + k);
    return brouillon.donnees() + n_;
  }
  void avancer(std::size_t k) noexcept { n_ += k; }
  void fin_a(const char* p) noexcept { n_ = static_cast<std::size_t>(p - brouillon.donnees()); }

  void octet(char c) {
    *place(1) = c;
    ++n_;
  }
  void copier(const char* d, std::size_t k) {
    std::memcpy(place(k), d, k);
    n_ += k;
  }
  void copier(std::string_view s) { copier(s.data(), s.size()); }

  std::string_view ecrit() const noexcept { return {brouillon.donnees(), n_}; }

 private:
  std::size_t n_ = 0;
};

#if defined(__SSE2__)
// The n < 16 bytes at p in the low lanes of a vector (the others zero),
// built in registers from a few overlapping loads: going through a stack
// buffer would stall on the wide reload of narrow stores.
inline __m128i charger_court(const char* p, std::size_t n) noexcept {
  std::uint64_t bas = 0, haut = 0;
  if (n >= 8) {
    std::memcpy(&bas, p, 8);
    if (n > 8) {
      std::uint64_t fin;
      std::memcpy(&fin, p + n - 8, 8);
      haut = fin >> (8 * (16 - n));
    }
  } else if (n >= 4) {
    std::uint32_t a, b;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, p + n - 4, 4);
    bas = std::uint64_t{a} | (std::uint64_t{b} << (8 * (n - 4)));
  } else if (n > 0) {
    bas = std::uint64_t{static_cast<unsigned char>(p[0])} |
          (std::uint64_t{static_cast<unsigned char>(p[n / 2])} << (8 * (n / 2))) |
          (std::uint64_t{static_cast<unsigned char>(p[n - 1])} << (8 * (n - 1)));
  }
  return _mm_set_epi64x(static_cast<long long>(haut), static_cast<long long>(bas));
}
#endif

// Writes one escape for byte b at o; returns the end.
inline char* ecrire_echappement(char* o, unsigned char b) noexcept {
  static constexpr char hex[] = "0123456789abcdef";
  const char e = table_echappements[b];
  o[0] = '\\';
  if (e == 'u') {
    o[1] = 'u';
    o[2] = '0';
    o[3] = '0';
    o[4] = hex[b >> 4];
    o[5] = hex[b & 0xF];
    return o + 6;
  }
  o[1] = e;
  return o + 2;
}

// The output always keeps 16 bytes of room past what a step means to
// write, so that chunks are stored whole and only the meaningful part is
// counted.
void ecrire_texte(Sortie& s, std::string_view texte, bool barres_non_echappees) {
  const bool barres = !barres_non_echappees;
  const char* p = texte.data();
  const char* const fin = p + texte.size();
  char* o = s.place(texte.size() + 24);
  *o++ = '"';
#if defined(__SSE2__)
  const __m128i guillemet = _mm_set1_epi8('"');
  const __m128i barre_inverse = _mm_set1_epi8('\\');
  const __m128i barre = _mm_set1_epi8(barres ? '/' : '"');
  const __m128i controle = _mm_set1_epi8(0x1F);
  for (;;) {
    const std::size_t reste = static_cast<std::size_t>(fin - p);
    __m128i x;
    unsigned valides;
    if (reste >= 16) {
      x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      valides = 0xFFFF;
    } else {
      x = charger_court(p, reste);
      valides = (1u << reste) - 1;
    }
    const __m128i special = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(x, guillemet), _mm_cmpeq_epi8(x, barre_inverse)),
        _mm_or_si128(_mm_cmpeq_epi8(x, barre), _mm_cmpeq_epi8(_mm_min_epu8(x, controle), x)));
    const unsigned masque = static_cast<unsigned>(_mm_movemask_epi8(special)) & valides;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), x);
    if (masque == 0) {
      if (reste <= 16) {
        o += reste;
        break;
      }
      o += 16;
      p += 16;
      continue;
    }
    const unsigned k = static_cast<unsigned>(std::countr_zero(masque));
    o += k;
    p += k;
    const auto b = static_cast<unsigned char>(*p++);
    // Room for the escape (6 bytes at most) and the rest of the text.
    s.fin_a(o);
    o = s.place(static_cast<std::size_t>(fin - p) + 24);
    o = ecrire_echappement(o, b);
  }
#else
  for (;;) {
    const char* q = p;
    for (; q != fin; ++q) {
      const char e = table_echappements[static_cast<unsigned char>(*q)];
      if (e != 0 && (e != '/' || barres)) break;
    }
    std::memcpy(o, p, static_cast<std::size_t>(q - p));
    o += q - p;
    if (q == fin) break;
    const auto b = static_cast<unsigned char>(*q);
    p = q + 1;
    s.fin_a(o);
    o = s.place(static_cast<std::size_t>(fin - p) + 24);
    o = ecrire_echappement(o, b);
  }
#endif
  *o++ = '"';
  s.fin_a(o);
}

class Ecrivain {
 public:
  Ecrivain(Sortie& s, OptionsEcriture o) : s_(s), o_(o) {}

  bool valeur(const Valeur& v, std::size_t d) {
    switch (v.genre()) {
      case Valeur::Genre::Nul:
        s_.copier("null");
        return true;
      case Valeur::Genre::Booleen:
        s_.copier(v.booleen() ? std::string_view("true") : std::string_view("false"));
        return true;
      case Valeur::Genre::Nombre: {
        char* p = ecrire_nombre_brut(s_.place(taille_maximale_nombre), v.nombre());
        if (!p) return false;
        s_.fin_a(p);
        return true;
      }
      case Valeur::Genre::Texte:
        ecrire_texte(s_, v.texte(), o_.barres_non_echappees);
        return true;
      case Valeur::Genre::Liste:
        return liste(v.liste(), d);
      case Valeur::Genre::Objet:
        return objet(v.entrees(), d);
    }
    return true;
  }

 private:
  Sortie& s_;
  OptionsEcriture o_;
  std::vector<const EntreeObjet*> pile_tri_;

  void nouvelle_ligne(std::size_t d) {
    std::size_t k = 1 + 2 * d;
    char* p = s_.place(k);
    p[0] = '\n';
    std::memset(p + 1, ' ', 2 * d);
    s_.avancer(k);
  }

  bool liste(std::span<const Valeur> l, std::size_t d) {
    s_.octet('[');
    if (l.empty()) {
      if (o_.indente) {
        s_.octet('\n');
        nouvelle_ligne(d);
      }
      s_.octet(']');
      return true;
    }
    bool premier = true;
    for (const auto& e : l) {
      if (!premier) s_.octet(',');
      premier = false;
      if (o_.indente) nouvelle_ligne(d + 1);
      if (!valeur(e, d + 1)) return false;
    }
    if (o_.indente) nouvelle_ligne(d);
    s_.octet(']');
    return true;
  }

  bool entree(const EntreeObjet& e, std::size_t d, bool premier) {
    if (!premier) s_.octet(',');
    if (o_.indente) nouvelle_ligne(d + 1);
    ecrire_texte(s_, e.cle.vue(), o_.barres_non_echappees);
    if (o_.indente) {
      s_.copier(" : ");
    } else {
      s_.octet(':');
    }
    return valeur(e.valeur, d + 1);
  }

  bool objet(std::span<const EntreeObjet> o, std::size_t d) {
    s_.octet('{');
    if (o.empty()) {
      if (o_.indente) {
        s_.octet('\n');
        nouvelle_ligne(d);
      }
      s_.octet('}');
      return true;
    }
    if (!o_.cles_triees) {
      bool premier = true;
      for (const auto& e : o) {
        if (!entree(e, d, premier)) return false;
        premier = false;
      }
    } else {
      // Sort references to the entries on a shared stack; the sort is
      // stable so that equal keys keep their stored order.
      const std::size_t marque = pile_tri_.size();
      for (const auto& e : o) pile_tri_.push_back(&e);
      auto debut = pile_tri_.begin() + static_cast<std::ptrdiff_t>(marque);
      auto avant = [](const EntreeObjet* a, const EntreeObjet* b) {
        return a->cle.vue() < b->cle.vue();
      };
      if (o.size() <= 16) {
        for (auto i = debut + 1; i < pile_tri_.end(); ++i) {
          auto x = *i;
          auto j = i;
          for (; j > debut && avant(x, *(j - 1)); --j) *j = *(j - 1);
          *j = x;
        }
      } else {
        std::stable_sort(debut, pile_tri_.end(), avant);
      }
      for (std::size_t i = 0; i < o.size(); ++i) {
        // Index again: nested objects may grow the stack.
        if (!entree(*pile_tri_[marque + i], d, i == 0)) {
          pile_tri_.resize(marque);
          return false;
        }
      }
      pile_tri_.resize(marque);
    }
    if (o_.indente) nouvelle_ligne(d);
    s_.octet('}');
    return true;
  }
};

// Writes the value and appends what was written (up to a fault) to the
// caller's container.
template <typename Tampon>
std::expected<void, ErreurJson> ecrire_dans(Tampon& tampon, const Valeur& valeur,
                                            OptionsEcriture options, std::size_t profondeur) {
  Sortie s;
  Ecrivain e(s, options);
  const bool reussi = e.valeur(valeur, profondeur);
  const std::string_view ecrit = s.ecrit();
  using Octet = typename Tampon::value_type;
  const auto* debut = reinterpret_cast<const Octet*>(ecrit.data());
  tampon.insert(tampon.end(), debut, debut + ecrit.size());
  if (!reussi) return std::unexpected(ErreurJson::nombre_invalide());
  return {};
}

}  // namespace

std::expected<void, ErreurJson> ecrire_valeur(std::vector<std::uint8_t>& tampon,
                                              const Valeur& valeur, OptionsEcriture options,
                                              std::size_t profondeur) {
  return ecrire_dans(tampon, valeur, options, profondeur);
}

std::expected<void, ErreurJson> ecrire_valeur(std::string& tampon, const Valeur& valeur,
                                              OptionsEcriture options, std::size_t profondeur) {
  return ecrire_dans(tampon, valeur, options, profondeur);
}

std::expected<std::vector<std::uint8_t>, ErreurJson> ecrire_valeur_octets(
    const Valeur& valeur, OptionsEcriture options) {
  Sortie s;
  Ecrivain e(s, options);
  if (!e.valeur(valeur, 0)) return std::unexpected(ErreurJson::nombre_invalide());
  const std::string_view ecrit = s.ecrit();
  const auto* debut = reinterpret_cast<const std::uint8_t*>(ecrit.data());
  return std::vector<std::uint8_t>(debut, debut + ecrit.size());
}

std::expected<std::string, ErreurJson> ecrire_valeur_texte(const Valeur& valeur,
                                                          OptionsEcriture options) {
  Sortie s;
  Ecrivain e(s, options);
  if (!e.valeur(valeur, 0)) return std::unexpected(ErreurJson::nombre_invalide());
  return std::string(s.ecrit());
}

void escape_string(std::vector<std::uint8_t>& tampon, std::string_view texte,
                   bool barres_non_echappees) {
  Sortie s;
  ecrire_texte(s, texte, barres_non_echappees);
  const std::string_view ecrit = s.ecrit();
  const auto* debut = reinterpret_cast<const std::uint8_t*>(ecrit.data());
  tampon.insert(tampon.end(), debut, debut + ecrit.size());
}

void escape_string(std::string& tampon, std::string_view texte, bool barres_non_echappees) {
  Sortie s;
  ecrire_texte(s, texte, barres_non_echappees);
  tampon.append(s.ecrit());
}

}  // namespace orvath::donnees
