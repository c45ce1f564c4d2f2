#pragma once

// Local video files made playable through ffmpeg: a probe of the file (at
// most 10 s, then killed), one ffmpeg process writing BGRA frames at 30 a
// second at most 1280 pixels on their longer side and, when the file has
// sound, one writing 48 kHz stereo 32-bit float samples; each is read by a
// thread of its own into a bounded channel. The probe blocks its caller:
// call it off the GUI thread.
//
//   auto lecture = ouvrir_video(chemin, 0.0);
//   if (lecture) while (auto image = lecture->images.recevoir()) montrer(*image);
//
// Dropping the `LectureVideo` (or raising `arret`) ends both readers, which
// kill their process.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bureau/medias/canal_borne.hpp"

namespace orvath::bureau::medias {

struct ImageVideo {
  std::vector<std::uint8_t> octets;  // largeur × hauteur × 4, BGRA, top to bottom
  std::uint32_t largeur = 0;
  std::uint32_t hauteur = 0;
  double temps = 0.0;  // start + index ÷ 30
};

using CanalDImages = CanalBorne<ImageVideo>;
using CanalDeSonVideo = CanalBorne<std::vector<float>>;

inline constexpr std::size_t images_en_attente_max = 4;
inline constexpr std::size_t morceaux_de_son_max = 16;

struct LectureVideo {
  CanalDImages::Recepteur images;
  std::uint32_t frequence_son = 48000;
  std::uint32_t canaux_son = 2;
  std::optional<CanalDeSonVideo::Recepteur> son;  // none: the file has no sound
  std::shared_ptr<std::atomic<bool>> arret = std::make_shared<std::atomic<bool>>(false);
  double duree = 0.0;
  std::uint32_t largeur = 0;
  std::uint32_t hauteur = 0;

  LectureVideo() = default;
  LectureVideo(LectureVideo&&) noexcept = default;
  LectureVideo& operator=(LectureVideo&&) noexcept = default;
  // Raises `arret` so that both readers stop at their next step.
  ~LectureVideo();
};

// Opens `chemin` from `debut` seconds. The French error texts: "ffmpeg
// manque (il lit les vidéos)", "ce fichier n'a pas d'image", "cette vidéo est
// trop grande pour être lue", "ffmpeg ne démarre pas ({})", "ffmpeg sans
// sortie", or the system error's text.
std::expected<LectureVideo, std::string> ouvrir_video(const std::filesystem::path& chemin, double debut);
// The same with the program given (tests).
// `avec_son` false: no sound process even when the file has sound (a
// thumbnail needs none).
std::expected<LectureVideo, std::string> ouvrir_video_avec(const std::filesystem::path& programme,
                                                           const std::filesystem::path& chemin, double debut,
                                                           bool avec_son = true);

// The same from a report already read (the probe's, or what the file's
// headers tell).
struct RapportFfmpeg;
std::expected<LectureVideo, std::string> ouvrir_video_selon(const std::filesystem::path& programme,
                                                            const std::filesystem::path& chemin, double debut,
                                                            const RapportFfmpeg& rapport, bool avec_son);

// The first frame at `temps` seconds, waited for at most `delai` (monotonic
// clock); none on any error, at the time-out, or when the video ends first.
// The decoder is stopped either way. An MP4 file's size and turn come from
// its headers, other files' from the probe; no sound is decoded.
std::optional<ImageVideo> image_de_video(const std::filesystem::path& chemin, double temps,
                                         std::chrono::milliseconds delai = std::chrono::seconds(10));

// A thumbnail's frame: at 0.5 s, else at 0 s.
std::optional<ImageVideo> premiere_image_video(const std::filesystem::path& chemin);

}  // namespace orvath::bureau::medias
