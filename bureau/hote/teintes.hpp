#pragma once

// The tints: the palette of ten colours on which people and communities
// without a picture show their initials, and the choice of a tint from
// identifier bytes or a name.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "donnees/requete/valeur_requete.hpp"

namespace orvath::bureau {

// 24-bit RGB colours, indexed 0 to 9.
inline constexpr std::array<std::uint32_t, 10> palette_des_teintes = {
    0xFF9500, 0xFF2D55, 0xAF52DE, 0x007AFF, 0x30B0C7,
    0x34C759, 0x5856D6, 0xFF3B30, 0x00C7BE, 0x32ADE6};

// The tint index of a byte string, 0 to 9: h = (h x 31 + b) mod 65536 over
// the bytes from h = 0, then h mod 10 (the empty string gives 0).
std::uint8_t index_d_avatar(std::span<const std::uint8_t> octets) noexcept;

// The same index as the screens read it: from the process-wide cache of
// keys seen before (emptied whole before an insertion once it holds more
// than 2000 keys), else computed through the desktop's answer to
// "avatar.index" and cached. Any thread; the lock is not held while the
// index is computed.
std::uint8_t lire_index_avatars(std::span<const std::uint8_t> octets);
std::uint8_t lire_index_avatars(std::string_view octets);
// How many keys the cache holds, and emptying it (tests).
std::size_t index_d_avatars_en_cache();
void vider_les_index_d_avatars();

// The desktop's answer to the bridge request "avatar.index": for
// {"octets": Base64 of the bytes}, {"index": index}; for arguments that are
// not an object or lack a Base64 text "octets", the error object whose text
// begins "avatar.index : ".
donnees::ValeurRequete repondre_avatar_index(const donnees::ValeurRequete& arguments);

// The tint of a person's identifier: its standard Base64 bytes, else (its
// trailing "=" dropped) its URL-safe Base64 bytes, or the text's own bytes
// when both fail or give none.
std::uint32_t teinte_de_personne(std::string_view identifiant);

// A known source of the expression picker (one of the user's communities).
struct SourceConnue {
  std::string identifiant;
  std::string nom;
  std::uint32_t couleur = 0;
  std::optional<std::vector<std::uint8_t>> image;
};

struct TeinteDeSource {
  std::uint32_t couleur = 0;
  std::optional<std::vector<std::uint8_t>> image;
  friend bool operator==(const TeinteDeSource&, const TeinteDeSource&) = default;
};

// The colour and picture of a source's badge: the first known entry whose
// identifier or name equals the given one (bytes compared), else the
// palette entry of the name's index without a picture.
TeinteDeSource teinte_de_source(std::span<const SourceConnue> connues, std::string_view identifiant,
                                std::string_view nom);

// The corner radius of a source badge: 5/18 of its size.
inline constexpr double rayon_de_pastille(double taille) noexcept { return taille * 5.0 / 18.0; }

}  // namespace orvath::bureau
