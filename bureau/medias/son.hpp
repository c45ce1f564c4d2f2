#pragma once

// Sound files: AAC encoding of recorded samples through ffmpeg, decoding of
// any sound file ffmpeg's libraries read (AAC in MP4, WAV, ...) into
// interleaved 32-bit floats, the waveform bytes that travel with a voice or
// sound message, the duration and waveform of an attachment, and the
// private temporary files that voice recordings are encoded into.
//
//   auto fichier = creer_fichier_temporaire("m4a");
//   if (auto fait = encoder_aac(son, 44100, 64000, *fichier); !fait) std::filesystem::remove(*fichier);
//
// Encoding and decoding block their caller: run them off the GUI thread.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvath::bureau::medias {

// Interleaved samples, their rate and their channel count.
struct Son {
  std::vector<float> echantillons;
  std::uint32_t frequence = 0;
  std::uint16_t canaux = 1;

  // ⌊samples ÷ max(canaux, 1)⌋.
  std::size_t trames() const { return echantillons.size() / (canaux == 0 ? 1 : canaux); }
};

// Files and decoded sound larger than this are refused.
inline constexpr std::uint64_t octets_max_d_un_son = 64u * 1024 * 1024;

// A new empty file "orvath-" + 16 lower-case hexadecimal digits + "." +
// extension, created exclusively with mode 0600 in this user's private
// temporary folder (0700, donnees/dossier_temporaire_prive.hpp); a French
// text when it cannot be.
std::expected<std::filesystem::path, std::string> creer_fichier_temporaire(std::string_view extension);

// Mono samples into an AAC file through ffmpeg at the given output rate
// and bit rate. Errors: "le son est vide", "ffmpeg manque (il encode les
// messages vocaux)", "ffmpeg ne démarre pas ({})", "ffmpeg sans entrée", the
// system error of the wait, "ffmpeg n'a pas encodé le son ({})".
std::expected<void, std::string> encoder_aac(const Son& son, std::uint32_t frequence_sortie, std::uint32_t debit,
                                             const std::filesystem::path& chemin);
std::expected<void, std::string> encoder_aac_avec(const std::filesystem::path& programme, const Son& son,
                                                  std::uint32_t frequence_sortie, std::uint32_t debit,
                                                  const std::filesystem::path& chemin);

// The whole file decoded: "le son ne se lit pas ({})" when it cannot be
// read, "le son est trop long pour être lu" past 64 MiB of file or of
// samples, "le son est illisible ({})" with the decoder's reason.
std::expected<Son, std::string> decoder_fichier_audio(const std::filesystem::path& chemin);
std::expected<Son, std::string> decoder_octets_audio(std::span<const std::uint8_t> octets);

// At most 120 bytes: each the largest level of its share of the list,
// clamped to 0..1, times 255, truncated.
std::vector<std::uint8_t> compresser_onde(std::span<const float> niveaux);

// |s| ÷ 32768 of each signed 16-bit sample.
std::vector<float> amplitudes(std::span<const std::int16_t> echantillons);

// One byte per bucket index from `premier` to `fin` (exclusive) of
// `nombre` buckets over the amplitudes.
std::vector<std::uint8_t> onde_en_octets(std::span<const float> amplitudes, std::size_t nombre, std::size_t premier,
                                         std::size_t fin);

// One level per window of ⌊rate ÷ 20⌋ samples (1 when under 2):
// min(√(largest absolute sample) × 1.3, 1).
std::vector<float> niveaux_du_son(const Son& son);

struct AnalyseDeSon {
  double duree = 0.0;
  std::vector<std::uint8_t> onde;
  bool operator==(const AnalyseDeSon&) const = default;
};

// Duration and waveform of a sound file; when the decoder refuses it, a
// WAV walk (".wav") or the MP4 headers (".m4a", ".aac", ".mp4", duration
// only); none otherwise.
std::optional<AnalyseDeSon> analyser_son(const std::filesystem::path& chemin);

// The WAV walk of a file's bytes: 16-bit samples only.
std::optional<AnalyseDeSon> parcourir_wav(std::span<const std::uint8_t> octets);

}  // namespace orvath::bureau::medias
