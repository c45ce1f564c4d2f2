// The bodies of the media messages (photo, video, voice message, file), as
// rooms, invitations and private contents carry them: a canonical field
// list whose layout depends on the media kind. Bodies are never trusted:
// each decoder checks the number of fields, the width of every integer
// field (exactly 8 bytes), UTF-8 and the length limits, and gives nothing
// for a body that fails any check. Text limits count extended grapheme
// clusters.
//
//   if (auto video = lire_corps_video(corps)) duree = video->duree_ms;
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "protocole/piece.hpp"

namespace orvath::coeur::messagerie {

// A catalogue GIF: its identifier (at most 200 graphemes), the addresses of
// the animation and of its preview (each "https://…", at least 8 bytes, at
// most 2,000 graphemes), its size.
struct ReferenceGif {
  std::string id;
  std::string gif;
  std::string apercu;
  std::uint64_t largeur = 0;
  std::uint64_t hauteur = 0;
  friend bool operator==(const ReferenceGif&, const ReferenceGif&) = default;
};

// 6 fields: inline preview (at most 40,000 bytes, may be empty), the
// uploaded picture's descriptor or an empty field, width, height, caption,
// the GIF reference or an empty field.
struct CorpsPhoto {
  std::vector<std::uint8_t> vignette;
  std::optional<protocole::DescripteurPiece> piece;
  std::uint64_t largeur = 0;
  std::uint64_t hauteur = 0;
  std::string texte;
  std::optional<ReferenceGif> gif;
};

// 6 fields: preview (at most 40,000 bytes), descriptor, width, height,
// duration in milliseconds (at most 21,600,000), caption (at most 40,000
// bytes).
struct CorpsVideo {
  std::vector<std::uint8_t> vignette;
  protocole::DescripteurPiece piece{};
  std::uint64_t largeur = 0;
  std::uint64_t hauteur = 0;
  std::uint64_t duree_ms = 0;
  std::string texte;
};

// 3 fields: descriptor, duration in milliseconds (at most 301,000),
// waveform levels (at most 120 bytes).
struct CorpsAudio {
  protocole::DescripteurPiece piece{};
  std::uint64_t duree_ms = 0;
  std::vector<std::uint8_t> onde;
};

// 3 fields: file name (not empty, at most 255 graphemes; made safe for the
// file system once read), media type (at most 127 graphemes), descriptor.
struct CorpsFichier {
  std::string nom;
  std::string type;
  protocole::DescripteurPiece piece{};
};

std::optional<CorpsPhoto> decoder_corps(std::span<const std::uint8_t> corps);
std::optional<CorpsVideo> lire_corps_video(std::span<const std::uint8_t> corps);
std::optional<CorpsAudio> lire_corps_audio(std::span<const std::uint8_t> corps);
std::optional<CorpsFichier> lire_corps_avec_piece(std::span<const std::uint8_t> corps);

// The writers, fields in the order above (the video's duration clamped to
// 21,600,000 ms).
std::vector<std::uint8_t> encoder_corps_photo(const CorpsPhoto& corps);
std::vector<std::uint8_t> encoder_corps_video(const CorpsVideo& corps);
std::vector<std::uint8_t> encoder_corps_audio(const CorpsAudio& corps);
std::vector<std::uint8_t> encoder_corps_fichier(const CorpsFichier& corps);

}  // namespace orvath::coeur::messagerie
