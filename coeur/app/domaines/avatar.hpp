// The drawn avatar as a compact code, and the pose tokens that carry an
// avatar with one of its facial expressions inside a message text.
//
// An avatar is fifteen option indices, one per part (skin, top, hair
// colour, head covering colour, eyes, eyebrows, mouth, beard, beard colour,
// glasses, glasses colour, clothing, clothes colour, t-shirt motif,
// background). Its code is "1" followed by one base-36 digit per part in
// lower case: the default avatar is "13r1129801006201".
//
//   auto pose = lire_pose_avatar("<pose:joie/13r1129801006201>");
//   pose->expression->emoji;   // "😊"
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvath::coeur::domaines {

inline constexpr std::size_t parties_d_avatar = 15;

using Avatar = std::array<std::uint8_t, parties_d_avatar>;

// The option count of each part, in part order.
inline constexpr std::array<std::uint8_t, parties_d_avatar> options_par_partie = {7, 35, 10, 15, 12, 13, 12, 6,
                                                                                 10, 8,  15, 9,  14, 10, 10};
inline constexpr Avatar avatar_par_defaut = {3, 27, 1, 1, 2, 9, 8, 0, 1, 0, 0, 6, 2, 0, 1};

// One facial expression of the fixed table.
struct ExpressionAvatar {
  std::string_view id;
  std::string_view libelle;
  std::string_view emoji;
  std::string_view yeux;
  std::string_view sourcils;
  std::string_view bouche;
};

// The expression of that exact id ("joie", "rire", ... "inquietude"), or
// none.
const ExpressionAvatar* expressions_de_l_avatar(std::string_view id);

// Exactly 16 characters, "1" first, then one lower-case base-36 digit a
// part, each below its part's option count; none otherwise.
std::optional<Avatar> lire_code_avatar(std::string_view code);
// The tolerant reader used inside tokens: letters folded to lower case, 16
// to 24 characters with "1" first; a digit at or above its part's count
// keeps that part's default; characters 17 to 24 are not read.
std::optional<Avatar> lire_code_avatar_souple(std::string_view code);
std::string ecrire_code_avatar(const Avatar& avatar);

struct PoseAvatar {
  Avatar avatar{};
  const ExpressionAvatar* expression = nullptr;
};

// A whole text (trimmed of white space, at most 60 characters) of the form
// "<pose:" name ["/" framing] "/" code ">": the name an expression id or
// an alias ("bof", "reflexion", "salut", "danse", "calin", "pouce", "saut",
// "victoire"), the framing "visage", "buste" or "pied". None otherwise.
std::optional<PoseAvatar> lire_pose_avatar(std::string_view texte);

// "<pose:" id "/" code ">".
std::string jeton_de_pose(std::string_view expression, const Avatar& avatar);

}  // namespace orvath::coeur::domaines
