#pragma once
// The web links of a message text and the highlight runs that the message
// text element draws over it: mentions in bold on a tinted ground, links
// underlined in the second accent colour (white in one's own bubbles).
//
//   liens_du_message("voir https://exemple.fr.")   // one link, bytes 5..22
//   normaliser_lien("www.exemple.fr")               // "https://www.exemple.fr"
//
// Offsets are bytes of the UTF-8 text, always on character boundaries.
// Pure; these finders are the desktop's own (the core has its own for link
// previews).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cadriciel/cadre/scene/hsla.hpp"
#include "kit/theme.hpp"

namespace orvath::composants {

using cadriciel::cadre::Hsla;

struct LienTrouve {
  std::size_t debut = 0;
  std::size_t fin = 0;  // exclusive
  std::string url{};    // the address to open
  friend bool operator==(const LienTrouve&, const LienTrouve&) = default;
};

// A highlight style: each part that is set replaces the text's own.
struct StyleDeSurlignage {
  std::optional<Hsla> couleur{};
  std::optional<std::uint16_t> graisse{};
  std::optional<Hsla> fond{};
  std::optional<float> soulignement{};  // thickness in px, in the text's colour
  friend bool operator==(const StyleDeSurlignage&, const StyleDeSurlignage&) = default;
};

struct Surlignage {
  std::size_t debut = 0;
  std::size_t fin = 0;  // exclusive
  StyleDeSurlignage style{};
  friend bool operator==(const Surlignage&, const Surlignage&) = default;
};

// A mention of a member in a message text; `accentuee` marks the mentions
// that must stand out more (the reader's own).
struct PlageDeMention {
  std::size_t debut = 0;
  std::size_t fin = 0;
  bool accentuee = false;
};

// The links of the text, in order and not overlapping. A link starts at
// "https://", "http://" or "www." (case matters) placed at the start of the
// text, after white space or after one of ( « " ' ; it runs to the next
// white space, less its trailing , . ! " ' ) : ; ? », and is at least 5
// bytes long. A pattern glued to another character is skipped and the
// search resumes 4 bytes after its start.
std::vector<LienTrouve> liens_du_message(std::string_view texte);

// The address a link text opens: trailing punctuation cut, then
// "https://" put in front unless it already starts with "http://" or
// "https://".
std::string normaliser_lien(std::string_view lien);

// The highlight runs of a message text, sorted by start (stable): each
// mention lying within the text (others are ignored) in weight 600, then
// each link that overlaps no mention, underlined 1 px. In one's own bubble
// (`mien`) both are white and a mention has a white ground at 16 %;
// otherwise they take the second accent colour and a mention the accent
// colour at 16 % of its alpha (accentuated) or 8 %.
std::vector<Surlignage> surlignages_du_message(std::span<const PlageDeMention> mentions, std::string_view texte,
                                               bool mien, const kit::PPalette& palette);

}  // namespace orvath::composants
