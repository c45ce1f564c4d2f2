#include "bureau/medias/fichier_image.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "coeur/messagerie/sceau_local.hpp"

namespace orvath::bureau::medias {

namespace {

constexpr std::string_view ligne_du_sceau = "ORVATH-SCELLE-1\n";

}  // namespace

std::expected<std::vector<std::uint8_t>, ErreurImage> lire_fichier_image(const std::filesystem::path& chemin) {
  const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(ErreurImage::Abimee);
  struct stat etat{};
  if (::fstat(fd, &etat) != 0 || etat.st_size < 0) {
    ::close(fd);
    return std::unexpected(ErreurImage::Abimee);
  }
  if (static_cast<std::uint64_t>(etat.st_size) > taille_max_du_fichier_image) {
    ::close(fd);
    return std::unexpected(ErreurImage::TropGrande);
  }
  std::vector<std::uint8_t> octets(static_cast<std::size_t>(etat.st_size));
  std::size_t lus = 0;
  while (true) {
    // One byte of room past the size seen: a file that grew after the look
    // at its size is not read past the limit.
    if (lus == octets.size()) {
      if (octets.size() >= taille_max_du_fichier_image) break;
      octets.resize(std::min<std::size_t>(octets.size() + 65536, taille_max_du_fichier_image + 1));
    }
    const ssize_t n = ::read(fd, octets.data() + lus, octets.size() - lus);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::unexpected(ErreurImage::Abimee);
    }
    if (n == 0) break;
    lus += static_cast<std::size_t>(n);
  }
  ::close(fd);
  octets.resize(lus);
  if (octets.size() > taille_max_du_fichier_image) return std::unexpected(ErreurImage::TropGrande);
  if (octets.size() < ligne_du_sceau.size() ||
      std::memcmp(octets.data(), ligne_du_sceau.data(), ligne_du_sceau.size()) != 0)
    return octets;
  auto clair = coeur::ouvrir_avec_les_cles_du_processus(octets);
  if (!clair) return std::unexpected(ErreurImage::Scellee);
  return std::move(*clair);
}

}  // namespace orvath::bureau::medias
