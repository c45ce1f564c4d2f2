#pragma once

// Received pictures, animations and profile photos as the renderer's
// images, from a file or from bytes, each load done once and kept in the
// process-wide picture cache. Received pictures never fail: a picture that
// cannot be shown becomes the placeholder, and the log says why.
//
//   auto recue = charger_image_recue(SourceImage::fichier_reduit(chemin));
//   auto photo = charger_photo_de_profil({octets, numero, 96, false});
//
// Loads are meant for a background thread; the cache is shared by all
// threads.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bureau/medias/decodage.hpp"
#include "cadriciel/cadre/scene/image.hpp"

namespace orvath::bureau::medias {

using Image = std::shared_ptr<const cadriciel::cadre::ImageDeRendu>;
using OctetsPartages = std::shared_ptr<const std::vector<std::uint8_t>>;

// Where a received picture comes from.
struct SourceImage {
  enum class Genre : std::uint8_t { Fichier = 0, FichierReduit = 1, Octets = 2, OctetsNumerotes = 3 };
  Genre genre = Genre::Fichier;
  std::filesystem::path chemin;  // Fichier, FichierReduit
  OctetsPartages octets;         // Octets, OctetsNumerotes
  std::uint64_t numero = 0;      // OctetsNumerotes

  static SourceImage fichier(std::filesystem::path c) { return {Genre::Fichier, std::move(c), nullptr, 0}; }
  static SourceImage fichier_reduit(std::filesystem::path c) { return {Genre::FichierReduit, std::move(c), nullptr, 0}; }
  static SourceImage de_octets(OctetsPartages o) { return {Genre::Octets, {}, std::move(o), 0}; }
  static SourceImage numerotee(OctetsPartages o, std::uint64_t n) { return {Genre::OctetsNumerotes, {}, std::move(o), n}; }
};

// A profile photo: the picture file's bytes, its number, the side it must
// fit (0 counts as 1) and whether the whole picture is kept (else the
// centred square is cut first).
struct SourcePhotoProfil {
  OctetsPartages octets;
  std::uint64_t numero = 0;
  std::uint32_t taille = 0;
  bool entiere = false;
};

// A received picture: one image a frame (a still picture has one), with
// each frame's delay.
struct ImageRecue {
  std::vector<Image> cadres;
  std::vector<Delai> delais;
};

// An animation: one image a frame (delay zero each) and, for each frame,
// when it ends since the start of the animation.
struct AnimationImage {
  std::vector<Image> images;
  std::vector<std::chrono::nanoseconds> fins;
};

// The frames of a source in blue-green-red-alpha: read (file sources,
// through `lire_fichier_image`) or taken as they are, decoded, and for a
// `FichierReduit` of one frame whose longer side exceeds 1,024 reduced by
// averaging to a longer side of 1,024.
std::expected<std::vector<ImageDecodee>, ErreurImage> decoder_source_image(const SourceImage& source);

// The placeholder: a struck-through picture frame, 160 × 120, or a 4 × 3
// grey when the drawing fails.
Image image_de_remplacement();

// The loads of the three kinds of picture, through the cache.
std::shared_ptr<const ImageRecue> charger_image_recue(const SourceImage& source);
std::shared_ptr<const AnimationImage> charger_image_animee(const SourceImage& source);
std::expected<Image, ErreurImage> charger_photo_de_profil(const SourcePhotoProfil& source);

// The frames' end times as an animation plays them: each delay in
// milliseconds, one under 20 ms counting 100 ms, added up from zero.
std::vector<std::chrono::nanoseconds> fins_des_cadres(const std::vector<Delai>& delais);

// A cache of loaded pictures bounded by the bytes of their pixels: past
// the bound, the pictures used least recently go. A key names what the
// picture was made from: bytes by a hash of their content, files by path,
// size and modification time, so that a changed picture is loaded anew.
class CacheDImages {
 public:
  explicit CacheDImages(std::size_t octets_max) : octets_max_(octets_max) {}
  std::shared_ptr<const void> chercher(const std::string& cle);
  // A value larger than the whole bound is not kept.
  void garder(const std::string& cle, std::shared_ptr<const void> valeur, std::size_t octets);
  std::size_t octets() const;
  std::size_t nombre() const;
  void vider();

 private:
  struct Entree {
    std::string cle;
    std::shared_ptr<const void> valeur;
    std::size_t octets = 0;
  };
  mutable std::mutex verrou_;  // "cache des images"
  std::size_t octets_max_;
  std::size_t octets_ = 0;
  std::list<Entree> ordre_;  // most recent first
  std::map<std::string, std::list<Entree>::iterator, std::less<>> index_;
};

// The process-wide cache of the three loads: 256 MiB of pixels.
CacheDImages& cache_des_images();
inline constexpr std::size_t octets_du_cache_des_images = 256u * 1024 * 1024;

// The cache keys (exposed for tests): none for a file whose size and time
// cannot be read (such a load is not kept).
std::optional<std::string> cle_de_source(const SourceImage& source, std::string_view genre);
std::string cle_de_photo(const SourcePhotoProfil& source);

}  // namespace orvath::bureau::medias
