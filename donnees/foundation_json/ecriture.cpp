#include "donnees/foundation_json/ecriture.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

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

constexpr std::uint64_t octets_repetes(std::uint8_t b) noexcept {
  return 0x0101010101010101ull * b;
}

// Bit 7 set in each byte of `w` that may need an escape; the lowest set
// byte is always a true one (borrows only spill upwards).
inline std::uint64_t octets_a_echapper(std::uint64_t w, bool barres) noexcept {
  constexpr std::uint64_t un = octets_repetes(0x01);
  std::uint64_t guillemet = w ^ octets_repetes('"');
  std::uint64_t barre_inverse = w ^ octets_repetes('\\');
  std::uint64_t r = ((guillemet - un) & ~guillemet) | ((barre_inverse - un) & ~barre_inverse) |
                    ((w - octets_repetes(0x20)) & ~w);
  if (barres) {
    std::uint64_t barre = w ^ octets_repetes('/');
    r |= (barre - un) & ~barre;
  }
  return r & octets_repetes(0x80);
}

// A growable output over the caller's container: the container is resized
// ahead in large steps and trimmed to what was written at the end.
template <typename Tampon>
class Sortie {
 public:
  explicit Sortie(Tampon& t) : t_(t), n_(t.size()) {}
  ~Sortie() { t_.resize(n_); }
  Sortie(const Sortie&) = delete;
  Sortie& operator=(const Sortie&) = delete;

  // Room for k more bytes; returns where to write them.
  char* place(std::size_t k) {
    if (t_.size() - n_ < k) t_.resize(std::max(t_.size() * 2, n_ + k + 256));
    return reinterpret_cast<char*>(t_.data()) + n_;
  }
  void avancer(std::size_t k) noexcept { n_ += k; }
  void fin_a(char* p) noexcept { n_ = static_cast<std::size_t>(p - reinterpret_cast<char*>(t_.data())); }

  void octet(char c) {
    *place(1) = c;
    ++n_;
  }
  void copier(const char* d, std::size_t k) {
    std::memcpy(place(k), d, k);
    n_ += k;
  }
  void copier(std::string_view s) { copier(s.data(), s.size()); }

 private:
  Tampon& t_;
  std::size_t n_;
};

template <typename Tampon>
void ecrire_texte(Sortie<Tampon>& s, std::string_view texte, bool barres_non_echappees) {
  static constexpr char hex[] = "0123456789abcdef";
  const bool barres = !barres_non_echappees;
  const char* p = texte.data();
  const char* const fin = p + texte.size();
  s.octet('"');
  for (;;) {
    const char* run = p;
    while (fin - p >= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      std::uint64_t m = octets_a_echapper(w, barres);
      if (m != 0) {
        p += std::countr_zero(m) / 8;
        goto trouve;
      }
      p += 8;
    }
    while (p != fin) {
      char e = table_echappements[static_cast<unsigned char>(*p)];
      if (e != 0 && (e != '/' || barres)) break;
      ++p;
    }
  trouve:
    s.copier(run, static_cast<std::size_t>(p - run));
    if (p == fin) break;
    auto b = static_cast<unsigned char>(*p++);
    char e = table_echappements[b];
    char* o = s.place(6);
    o[0] = '\\';
    if (e == 'u') {
      o[1] = 'u';
      o[2] = '0';
      o[3] = '0';
      o[4] = hex[b >> 4];
      o[5] = hex[b & 0xF];
      s.avancer(6);
    } else {
      o[1] = e;
      s.avancer(2);
    }
  }
  s.octet('"');
}

template <typename Tampon>
class Ecrivain {
 public:
  Ecrivain(Sortie<Tampon>& s, OptionsEcriture o) : s_(s), o_(o) {}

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
  Sortie<Tampon>& s_;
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

template <typename Tampon>
std::expected<void, ErreurJson> ecrire_dans(Tampon& tampon, const Valeur& valeur,
                                            OptionsEcriture options, std::size_t profondeur) {
  Sortie<Tampon> s(tampon);
  Ecrivain<Tampon> e(s, options);
  if (!e.valeur(valeur, profondeur)) return std::unexpected(ErreurJson::nombre_invalide());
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
  std::vector<std::uint8_t> tampon;
  tampon.reserve(256);
  if (auto r = ecrire_valeur(tampon, valeur, options, 0); !r) return std::unexpected(r.error());
  return tampon;
}

std::expected<std::string, ErreurJson> ecrire_valeur_texte(const Valeur& valeur,
                                                          OptionsEcriture options) {
  std::string tampon;
  tampon.reserve(256);
  if (auto r = ecrire_valeur(tampon, valeur, options, 0); !r) return std::unexpected(r.error());
  return tampon;
}

void escape_string(std::vector<std::uint8_t>& tampon, std::string_view texte,
                   bool barres_non_echappees) {
  Sortie s(tampon);
  ecrire_texte(s, texte, barres_non_echappees);
}

void escape_string(std::string& tampon, std::string_view texte, bool barres_non_echappees) {
  Sortie s(tampon);
  ecrire_texte(s, texte, barres_non_echappees);
}

}  // namespace orvath::donnees
