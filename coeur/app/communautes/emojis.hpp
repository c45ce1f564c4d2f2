// Emoji texts as the display rules judge them: a reaction must be one emoji
// alone, and a message made of one to three emoji is shown enlarged.
//
//   est_emoji_seul("👍🏽")        // true: one grapheme, emoji characters only
//   que_des_emojis(" 😂 😂 ")     // true: white space is not counted
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace orvath::coeur::communautes {

// The byte offsets of the extended grapheme clusters of UTF-8 text: 0, the
// end of each cluster in turn, the text's size last (one boundary per code
// point when the segmenter cannot run).
std::vector<std::size_t> bornes_de_graphemes(std::string_view texte);

// The first character is an emoji shown as one by default, or an emoji
// character followed by something (a variation selector, a modifier).
bool commence_par_un_emoji(std::string_view texte);

// One emoji alone: valid UTF-8 of at most 64 bytes and 16 code points, one
// extended grapheme cluster, starting as `commence_par_un_emoji` asks, and
// made only of emoji characters, zero-width joiners, keycaps, variation
// selector 16 and tag characters.
bool est_emoji_seul(std::string_view texte);

// With every Unicode white-space character removed: one to three
// graphemes, each one emoji alone.
bool que_des_emojis(std::string_view texte);

// The rank of a reaction in every reaction list: "❤️" 0, "👍" 1, "👎" 2,
// "😂" 3, "‼️" 4, "❓" 5 (exact bytes), any other text 99.
int rang_de_reaction(std::string_view reaction) noexcept;

}  // namespace orvath::coeur::communautes
