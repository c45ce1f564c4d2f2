#pragma once

// Base64 of RFC 4648 with the standard alphabet and "=" padding, the form
// in which dialect records and request values carry bytes.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvath::donnees {

// The Base64 text of the bytes: 4 x ceil(n / 3) characters, no line break;
// empty bytes give the empty text.
std::string encoder_base64(std::span<const std::uint8_t> octets);

// Appends the Base64 text of the bytes to `sortie` (one pass, nothing
// written twice), for texts built around megabyte values.
void ajouter_base64(std::string& sortie, std::span<const std::uint8_t> octets);

// Whether bits left over after the last byte of a padded group must be zero.
enum class BitsRestants : std::uint8_t { Toleres, DoiventEtreNuls };

// Decodes a Base64 text. The padding must be exactly what completes the
// last group of four characters ("QQ==", "QUI="; never "QQ", "QQ=" or
// "QUI"); any character outside the alphabet, white space included,
// refuses the text. The empty text gives empty bytes.
std::optional<std::vector<std::uint8_t>> decoder_base64(std::string_view texte,
                                                        BitsRestants bits_restants);

// The number of bytes the text decodes to when its length and padding have
// the right form (the characters are not looked at); nothing otherwise.
std::optional<std::size_t> taille_base64_decodee(std::string_view texte);

// Decodes into the caller's memory, which must hold exactly
// `taille_base64_decodee(texte)` bytes: the same texts as `decoder_base64`
// are accepted, the same bytes come out, without an allocation. False (and
// `sortie` in an unspecified state) for a refused text or a wrong size.
bool decoder_base64_dans(std::string_view texte, BitsRestants bits_restants, std::span<std::uint8_t> sortie);

}  // namespace orvath::donnees
