#include "donnees/foundation_json/nombres.hpp"

#include <charconv>
#include <cstdint>
#include <system_error>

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

}  // namespace orvath::donnees
