#pragma once
// Helpers of the host around the thread screens' records (source_du_fil.hpp):
// a hash for `CleDeFil`, the text a row's content carries of its own, the
// shared image of a messaging image key, and the delivery states the
// private conversations add.

#include <cstdint>
#include <functional>
#include <string>

#include "bureau/coeur/source_du_fil.hpp"
#include "coeur/app/messagerie/vue_messagerie.hpp"

namespace orvath::bureau {

struct HachageDeCleDeFil {
  std::size_t operator()(const CleDeFil& c) const noexcept {
    const Poignee seconde = c.genre == CleDeFil::Genre::Salon ? c.seconde : 0;
    return std::hash<std::uint64_t>()(c.premiere * 0x9E3779B97F4A7C15ull ^ seconde ^
                                      (static_cast<std::uint64_t>(c.genre) << 62));
  }
};

// Equal tags and, for a room, both handles equal; otherwise the first
// handle alone.
struct EgaliteDeCleDeFil {
  bool operator()(const CleDeFil& a, const CleDeFil& b) const noexcept {
    if (a.genre != b.genre || a.premiere != b.premiere) return false;
    return a.genre != CleDeFil::Genre::Salon || a.seconde == b.seconde;
  }
};

// The text a row's content carries of its own, for the kinds that carry
// one (text, large emoji, a text with its link preview); none otherwise.
const std::string* texte_du_contenu(const ContenuDeMessage& contenu) noexcept;

// The shared picture of a messaging image key: it shares the key's
// ownership and points at its source bytes, so the same key always gives
// the same picture (and rebuilt rows compare equal). None for none.
inline ImagePartagee image_de_cle(const coeur::messagerie::CleDImage& cle) {
  if (!cle) return nullptr;
  return ImagePartagee(cle, &cle->source);
}

// The delivery state a private conversation adds: delivered.
inline constexpr std::uint8_t etat_remis = 2;

}  // namespace orvath::bureau
