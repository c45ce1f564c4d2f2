#include "donnees/foundation_json/nombres.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "donnees/foundation_json/valeur.hpp"

namespace orvath::donnees {

namespace {

// The decimal exponent of the first non-zero digit of a checked number
// text (the number lies in [10^e, 10^(e+1))), saturated far beyond the
// binary64 range; nothing when every digit is zero.
std::optional<std::int64_t> exposant_decimal(std::string_view t) noexcept {
  std::size_t i = 0;
  if (i < t.size() && t[i] == '-') ++i;
  std::int64_t chiffres_entiers = 0;  // integer digits from the first non-zero
  std::int64_t zeros_fraction = 0;    // zeros after the point before it
  bool vu_non_zero = false;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
    if (t[i] != '0') vu_non_zero = true;
    if (vu_non_zero) ++chiffres_entiers;
  }
  if (i < t.size() && t[i] == '.') {
    ++i;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
      if (!vu_non_zero) {
        if (t[i] == '0') {
          ++zeros_fraction;
        } else {
          vu_non_zero = true;
        }
      }
    }
  }
  if (!vu_non_zero) return std::nullopt;
  std::int64_t exposant = 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    bool negatif = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negatif = t[i++] == '-';
    constexpr std::int64_t plafond = std::int64_t{1} << 40;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
      if (exposant < plafond) exposant = exposant * 10 + (t[i] - '0');
    }
    if (negatif) exposant = -exposant;
  }
  return chiffres_entiers > 0 ? exposant + chiffres_entiers - 1
                              : exposant - zeros_fraction - 1;
}

// Splits the scientific text of std::to_chars ("d[.ddd]e±XX") into digits
// and exponent.
ChiffresReel decouper_scientifique(const char* debut, const char* fin) noexcept {
  ChiffresReel c{};
  const char* p = debut;
  c.chiffres[c.nombre_de_chiffres++] = *p++;
  if (*p == '.') {
    ++p;
    while (*p != 'e') c.chiffres[c.nombre_de_chiffres++] = *p++;
  }
  ++p;  // 'e'
  bool negatif = *p == '-';
  ++p;  // sign, always written
  int e = 0;
  for (; p < fin; ++p) e = e * 10 + (*p - '0');
  c.exposant = negatif ? -e : e;
  return c;
}

template <typename Reel>
ChiffresReel chiffres_de(Reel magnitude) noexcept {
  char tampon[40];
  auto r = std::to_chars(tampon, tampon + sizeof tampon, magnitude,
                         std::chars_format::scientific);
  return decouper_scientifique(tampon, r.ptr);
}

char* copier(char* sortie, const char* debut, std::size_t n) noexcept {
  std::memcpy(sortie, debut, n);
  return sortie + n;
}

char* ecrire_non_signe(char* sortie, std::uint64_t n) noexcept {
  return std::to_chars(sortie, sortie + 24, n).ptr;
}

char* ecrire_signe(char* sortie, std::int64_t n) noexcept {
  return std::to_chars(sortie, sortie + 24, n).ptr;
}

// Lays out a finite non-zero real that did not take the integer form.
template <typename Reel>
char* ecrire_reel_dispose(char* sortie, Reel v, Reel limite) noexcept {
  if (std::signbit(v)) *sortie++ = '-';
  Reel a = std::fabs(v);
  if (a <= limite) {
    // Only then can the positional form apply; find the digits first.
    ChiffresReel c = chiffres_de(a);
    int n = c.nombre_de_chiffres;
    int e = c.exposant;
    if (e >= -4) {
      if (e < 0) {
        *sortie++ = '0';
        *sortie++ = '.';
        for (int i = 0; i < -e - 1; ++i) *sortie++ = '0';
        return copier(sortie, c.chiffres, static_cast<std::size_t>(n));
      }
      if (e + 1 < n) {
        sortie = copier(sortie, c.chiffres, static_cast<std::size_t>(e + 1));
        *sortie++ = '.';
        return copier(sortie, c.chiffres + e + 1, static_cast<std::size_t>(n - e - 1));
      }
      sortie = copier(sortie, c.chiffres, static_cast<std::size_t>(n));
      for (int i = 0; i < e + 1 - n; ++i) *sortie++ = '0';
      return sortie;
    }
  }
  // The scientific layout is exactly that of std::to_chars.
  return std::to_chars(sortie, sortie + 30, a, std::chars_format::scientific).ptr;
}

}  // namespace

std::optional<double> reel_depuis_decimal(std::string_view texte) noexcept {
  double r = 0;
  const char* debut = texte.data();
  const char* fin = debut + texte.size();
  auto [ptr, ec] = std::from_chars(debut, fin, r);
  if (ec == std::errc{} && ptr == fin) return r;
  if (ec != std::errc::result_out_of_range) return std::nullopt;
  // from_chars reports a result that rounds to zero as out of range too:
  // only a magnitude of 10^309 or more is truly too large. Every number
  // below 10^308 rounds to a finite double (DBL_MAX is 1.797e308), so the
  // first digit's exponent tells the two cases apart.
  auto e = exposant_decimal(texte);
  bool negatif = !texte.empty() && texte.front() == '-';
  if (!e || *e < 0) return negatif ? -0.0 : 0.0;
  return std::nullopt;
}

ChiffresReel chiffres_les_plus_courts(double magnitude) noexcept {
  return chiffres_de(magnitude);
}

ChiffresReel chiffres_les_plus_courts(float magnitude) noexcept {
  return chiffres_de(magnitude);
}

// std::to_chars's shortest form (Ryu) gives, of all shortest digit strings
// that read back to the value, the one nearest to the exact value, an exact
// tie going to the even digit: the rule the dialect's writers follow.
char* ecrire_nombre_brut(char* sortie, const Nombre& nombre) noexcept {
  switch (nombre.genre()) {
    case Nombre::Genre::Entier:
      return ecrire_signe(sortie, nombre.entier());
    case Nombre::Genre::NonSigne:
      return ecrire_non_signe(sortie, nombre.non_signe());
    case Nombre::Genre::Reel: {
      double v = nombre.reel();
      if (!std::isfinite(v)) return nullptr;
      if (v == 0) return copier(sortie, std::signbit(v) ? "-0" : "0", std::signbit(v) ? 2 : 1);
      constexpr double deux_53 = 9007199254740992.0;
      double a = std::fabs(v);
      if (a <= deux_53 && std::trunc(a) == a) {
        if (v < 0) *sortie++ = '-';
        return ecrire_non_signe(sortie, static_cast<std::uint64_t>(a));
      }
      return ecrire_reel_dispose(sortie, v, deux_53);
    }
    case Nombre::Genre::Reel32: {
      float v = nombre.reel32();
      if (!std::isfinite(v)) return nullptr;
      if (v == 0) return copier(sortie, std::signbit(v) ? "-0" : "0", std::signbit(v) ? 2 : 1);
      return ecrire_reel_dispose(sortie, v, 16777216.0f);
    }
  }
  return nullptr;
}

}  // namespace orvath::donnees
