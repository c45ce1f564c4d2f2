#pragma once

// The picture size and the duration of an MP4 file (ISO base media file
// format) from its box headers alone: the movie header ("mvhd") gives the
// duration, the first track header ("tkhd") with a width gives the size.
// Only the headers and the first bytes of those two boxes are read; the
// media data is skipped, whatever the file's size. Sizes are checked: a box
// shorter than its header fails the walk, a box that would end past its
// parent (or past the file) ends it, and no offset can wrap.
//
//   if (auto infos = lire_infos_video(chemin); infos && infos->largeur > 0) ...

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>

namespace orvath::bureau::medias {

struct InfosVideo {
  std::uint64_t largeur = 0;
  std::uint64_t hauteur = 0;
  double duree = 0.0;  // seconds
  // The same track header's matrix turns the picture a quarter (90 or 270
  // degrees): the displayed sides are swapped.
  bool quart_de_tour = false;
  bool operator==(const InfosVideo&) const = default;
};

// Reads exactly `sortie.size()` bytes at `position`; false when it cannot.
using LecturePositionnelle = std::function<bool(std::uint64_t position, std::span<std::uint8_t> sortie)>;

// The recursive walk of the boxes from `debut` to `fin` at `profondeur`
// (boxes deeper than 3 are not entered); false when a header is broken or a
// read fails.
bool parcourir_boites_mp4(const LecturePositionnelle& lire, std::uint64_t debut, std::uint64_t fin,
                          unsigned profondeur, InfosVideo& infos);

// The values of bytes in memory (what the fuzzer drives).
std::optional<InfosVideo> lire_infos_mp4(std::span<const std::uint8_t> octets);

// The values of a file; none when it cannot be opened, its size read, or
// the walk fails. Values not found stay 0.
std::optional<InfosVideo> lire_infos_video(const std::filesystem::path& chemin);

// The same reader under the name the attachment code knows it by.
inline std::optional<InfosVideo> lire_dimensions_mp4(const std::filesystem::path& chemin) {
  return lire_infos_video(chemin);
}

}  // namespace orvath::bureau::medias
