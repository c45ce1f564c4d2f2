#pragma once
// What the sample data takes from the sample expressions: the tokens of the
// hiking community's emoji and stickers in message texts, and the profile
// theme of the sample people who have one.

#include <optional>
#include <string>
#include <string_view>

namespace orvath::bureau::exemple {

// `texte` with every code of the five sample emoji (":sommet:",
// ":boussole:", ":sapin:", ":soleil_levant:", ":feu:") replaced by its
// token "<:" + name + ":" + key + ">", the key being 16 bytes of the emoji's
// id in URL-safe Base64 without padding (22 characters). A text without
// codes comes back unchanged.
std::string remplacer_emotes_exemple(std::string_view texte);

// The token of a sample emoji of the two sample communities ("sommet",
// "boussole", "sapin", "soleil_levant", "chaussure", "feu", "objectif");
// any other name is a programming error.
std::string jeton_emote_exemple(std::string_view nom);

// The token "<autocollant:" + key + ">" of "Au sommet !", "Bravo" or
// "Pique-nique"; any other name is a programming error.
std::string autocollant_exemple(std::string_view nom);

// The built-in profile theme of a sample first name, or none.
std::optional<std::string_view> theme_exemple(std::string_view prenom);

}  // namespace orvath::bureau::exemple
