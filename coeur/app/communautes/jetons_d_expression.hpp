// The tokens of custom expressions inside message texts, and the readable
// form of a message text.
//
// Expression token: "<:" NAME ":" COMMUNITY ">" or
// "<:" NAME ":" COMMUNITY ":" REFERENCE ">", at most 180 bytes and 180
// characters; NAME 2 to 32 bytes of [A-Za-z0-9_]; COMMUNITY 22 characters of
// base64url decoding to 16 bytes; REFERENCE 68 to 111 base64url characters
// of a valid expression reference (version 1, 51 bytes, or 83 with a key,
// format byte at most 2, key flag set exactly when the key is there).
//
//   texte_lisible_du_message("x <:chat:AAAAAAAAAAAAAAAAAAAAAA> y")  // "x :chat: y"
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvath::coeur::communautes {

struct JetonDExpression {
  std::string nom;
  std::array<std::uint8_t, 16> communaute{};
  std::optional<std::string> reference;  // base64url, as written
};

// Whether the text (trailing "=" allowed) is a valid expression reference.
bool reference_valide(std::string_view texte);

// The token that the whole text is, or none.
std::optional<JetonDExpression> analyser_jeton(std::string_view texte);

// The readable form of a text: a pose token alone becomes the pose's emoji,
// a space, a tab, "Avatar : " and the expression's label; each expression
// token becomes ":" NAME ":"; everything else is kept. This is the preview
// text of message lists (`texte_d_apercu`).
std::string texte_lisible_du_message(std::string_view texte);
inline std::string texte_d_apercu(std::string_view texte) { return texte_lisible_du_message(texte); }

}  // namespace orvath::coeur::communautes
