#pragma once

// Numbers of the JSON dialect: conversion of decimal texts to reals, and the
// digits with which the writer lays out integers and reals. Locale plays no
// part anywhere: the digit work is std::from_chars / std::to_chars.
//
// Reals are written with the shortest decimal digits that read back to the
// same value in the number's own width (binary64 for `Reel`, binary32 for
// `Reel32`); of two shortest strings that both read back, the one nearer to
// the exact value, an exact tie going to the even last digit. The layout:
// - NaN and the infinities cannot be written;
// - zero is "0", negative zero "-0";
// - a `Reel` without fractional part and of magnitude at most 2^53 is the
//   integer in decimal ("3", "-3", "9007199254740992");
// - otherwise, with digits D = d1..dn and decimal exponent E (the value is
//   d1.d2..dn x 10^E): positional when E >= -4 and the magnitude is at most
//   2^53 (`Reel`) or 2^24 (`Reel32`) ("0.0001", "123.456", "100"),
//   scientific otherwise: d1, then "." and d2..dn when n >= 2, then "e", the
//   exponent's sign and at least two exponent digits ("1e-05", "1.5e+300",
//   "9.007199254740994e+15", "5e-324").

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvath::donnees {

class Nombre;

// Converts the text of a JSON number (the grammar's form: optional '-',
// digits, optional fraction, optional exponent; the caller has checked it)
// to the nearest binary64 value, ties to even. A magnitude too small for
// binary64 gives a zero of the number's sign (or a subnormal value); a
// magnitude too large gives nothing.
std::optional<double> reel_depuis_decimal(std::string_view texte) noexcept;

// Room that `ecrire_nombre_brut` may use at most.
inline constexpr std::size_t taille_maximale_nombre = 32;

// Writes the number's dialect text at `sortie`, which must have room for
// `taille_maximale_nombre` bytes, and returns the end of what was written;
// nullptr for a NaN or infinite real (nothing usable is written then).
char* ecrire_nombre_brut(char* sortie, const Nombre& nombre) noexcept;

// The shortest round-trip digits of a finite, non-zero real's magnitude:
// the digit string D (no leading or trailing zero) and the exponent E such
// that the magnitude reads back from d1.d2..dn x 10^E.
struct ChiffresReel {
  char chiffres[20];
  int nombre_de_chiffres;
  int exposant;
};
ChiffresReel chiffres_les_plus_courts(double magnitude) noexcept;
ChiffresReel chiffres_les_plus_courts(float magnitude) noexcept;

}  // namespace orvath::donnees
