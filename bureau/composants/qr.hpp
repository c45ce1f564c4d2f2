#pragma once

// The QR codes of the linking and invitation screens: the text encoded at
// level M in the smallest version that holds it (segments chosen by the
// encoder), painted as black modules on a white rounded square with a
// quiet zone of four modules.
//
//   page->enfant(code_qr(lien));   // 220 × 220

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "cadriciel/cadre/elements/element.hpp"

namespace orvath::composants {

struct CodeQr {
  // Row after row, true for a dark module; none when the text is too long
  // for any version.
  std::optional<std::vector<bool>> modules;
  std::uint32_t n = 0;  // modules a side: 4 × version + 17
  float rayon = 12;
};

CodeQr encoder_qr(std::string_view texte);

// A 220 × 220 canvas painting the code of the text.
cadriciel::cadre::ElementBoite code_qr(std::string_view texte);

}  // namespace orvath::composants
