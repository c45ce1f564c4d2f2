#pragma once
// Custom expressions of a community written inside a message text, as the
// token "<:nom:id>" or "<:nom:id:jeton>": `nom` is 2 to 32 of A–Z a–z 0–9 _,
// `id` the expression's 16 bytes in URL-safe base64 without padding (22
// characters, unused final bits zero), and the optional pass `jeton` (68 to
// 111 URL-safe base64 characters) a record of 51 or 83 bytes made by the
// core: version 1, the owning community's 16 bytes, 32 bytes, flags (bit 0
// set exactly in the 83-byte form), a kind from 0 to 2 and, in the long
// form, 32 more bytes. The whole token is at most 180 bytes; a candidate
// that breaks a rule stays ordinary text.
//
//   for (const SegmentDeTexte& s : decouper_emotes(texte))
//     if (s.expression) ... else ... texte.substr(s.debut, s.fin - s.debut);
//
// Pure.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvath::composants {

struct ExpressionEnTexte {
  std::string nom{};
  std::array<std::uint8_t, 16> id{};
  std::optional<std::string> jeton{};  // exactly as written in the token
  friend bool operator==(const ExpressionEnTexte&, const ExpressionEnTexte&) = default;
};

// One piece of a split text: a plain run (no expression) or a token, over
// the byte range [debut, fin) of the text.
struct SegmentDeTexte {
  std::size_t debut = 0;
  std::size_t fin = 0;
  std::optional<ExpressionEnTexte> expression{};
  friend bool operator==(const SegmentDeTexte&, const SegmentDeTexte&) = default;
};

// The text cut into plain runs and expression tokens, in order. The ranges
// tile the text; a plain run is never empty and never follows another. An
// empty text gives no segment. A "<:" whose first ">" is missing or 180
// bytes or more away, or whose candidate does not parse, is passed over and
// the search resumes two bytes after it.
std::vector<SegmentDeTexte> decouper_emotes(std::string_view texte);

// One token, from "<" through ">"; none when any rule fails.
std::optional<ExpressionEnTexte> lire_expression_en_texte(std::string_view jeton_texte);

// The identifier text of the community that owns an expression: the one
// its pass names (bytes 1–16, standard base64 with padding), which wins
// over the room's `communaute`; without a pass, `communaute`. None when
// the pass does not decode to more than 16 bytes, or there is neither.
std::optional<std::string> communaute_de_l_expression(const std::optional<std::string>& jeton,
                                                      const std::optional<std::string>& communaute);

// An identifier's 16 bytes as the core names them: standard base64 with
// padding (24 characters).
std::string identifiant_en_texte(const std::array<std::uint8_t, 16>& id);

}  // namespace orvath::composants
