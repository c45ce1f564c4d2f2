#pragma once

// Numbers of the JSON dialect: conversion of decimal texts to reals, and the
// digits with which the writer lays out integers and reals. Locale plays no
// part anywhere: the digit work is std::from_chars / std::to_chars.

#include <optional>
#include <string_view>

namespace orvath::donnees {

// Converts the text of a JSON number (the grammar's form: optional '-',
// digits, optional fraction, optional exponent; the caller has checked it)
// to the nearest binary64 value, ties to even. A magnitude too small for
// binary64 gives a zero of the number's sign (or a subnormal value); a
// magnitude too large gives nothing.
std::optional<double> reel_depuis_decimal(std::string_view texte) noexcept;

}  // namespace orvath::donnees
