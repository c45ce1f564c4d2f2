#include "bureau/medias/infos_mp4.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace orvath::bureau::medias {

namespace {

std::uint32_t u32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::uint64_t u64(const std::uint8_t* p) { return std::uint64_t{u32(p)} << 32 | u32(p + 4); }

bool type_est(const std::uint8_t* t, const char* nom) { return std::memcmp(t, nom, 4) == 0; }

}  // namespace

bool parcourir_boites_mp4(const LecturePositionnelle& lire, std::uint64_t debut, std::uint64_t fin,
                          unsigned profondeur, InfosVideo& infos) {
  if (profondeur > 3) return true;
  std::uint64_t a = debut;
  while (a <= fin && fin - a >= 8) {
    std::array<std::uint8_t, 16> entete{};
    if (!lire(a, std::span(entete).first(8))) return false;
    const std::uint32_t taille32 = u32(entete.data());
    std::uint64_t taille = taille32;
    std::uint64_t longueur_entete = 8;
    if (taille32 == 1) {
      if (fin - a < 16 || !lire(a + 8, std::span(entete).subspan(8, 8))) return false;
      taille = u64(entete.data() + 8);
      if (taille < 16) return false;
      longueur_entete = 16;
    } else if (taille32 == 0) {
      taille = fin - a;
    } else if (taille < 8) {
      return false;
    }
    // A box that ends past its parent (a file cut short, or a size that
    // would wrap the offset) ends the walk with what was found.
    if (taille > fin - a) return true;
    const std::uint64_t contenu = a + longueur_entete;
    const std::uint64_t bout = a + taille;
    const std::uint8_t* type = entete.data() + 4;
    if (type_est(type, "moov") || type_est(type, "trak") || type_est(type, "mdia")) {
      if (!parcourir_boites_mp4(lire, contenu, bout, profondeur + 1, infos)) return false;
    } else if (type_est(type, "mvhd")) {
      std::array<std::uint8_t, 120> c{};
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(c.size(), bout - contenu));
      if (!lire(contenu, std::span(c).first(n))) return false;
      // A content shorter than its fields is skipped.
      if (n >= 1) {
        const bool v1 = c[0] == 1;
        std::uint32_t echelle = 0;
        std::uint64_t duree = 0;
        bool lu = false;
        if (v1 && n >= 32) echelle = u32(&c[20]), duree = u64(&c[24]), lu = true;
        else if (!v1 && n >= 20) echelle = u32(&c[12]), duree = u32(&c[16]), lu = true;
        if (lu && echelle != 0) infos.duree = static_cast<double>(duree) / static_cast<double>(echelle);
      }
    } else if (type_est(type, "tkhd") && infos.largeur == 0) {
      std::array<std::uint8_t, 100> c{};
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(c.size(), bout - contenu));
      if (!lire(contenu, std::span(c).first(n))) return false;
      const std::size_t champ = n >= 1 && c[0] == 1 ? 88 : 76;
      if (n >= champ + 8) {
        infos.largeur = u32(&c[champ]) >> 16;
        infos.hauteur = u32(&c[champ + 4]) >> 16;
        // The matrix {a, b, u, c, d, v, x, y, w} lies 36 bytes before the
        // width: a quarter turn has a = d = 0.
        const std::size_t matrice = champ - 36;
        infos.quart_de_tour = u32(&c[matrice]) == 0 && u32(&c[matrice + 16]) == 0 && u32(&c[matrice + 4]) != 0;
      }
    }
    if (bout > fin - 8) return true;
    a = bout;
  }
  return true;
}

std::optional<InfosVideo> lire_infos_mp4(std::span<const std::uint8_t> octets) {
  const LecturePositionnelle lire = [octets](std::uint64_t position, std::span<std::uint8_t> sortie) {
    if (position > octets.size() || octets.size() - position < sortie.size()) return false;
    std::memcpy(sortie.data(), octets.data() + position, sortie.size());
    return true;
  };
  InfosVideo infos;
  if (!parcourir_boites_mp4(lire, 0, octets.size(), 0, infos)) return std::nullopt;
  return infos;
}

std::optional<InfosVideo> lire_infos_video(const std::filesystem::path& chemin) {
  const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat etat{};
  if (::fstat(fd, &etat) != 0 || etat.st_size < 0) {
    ::close(fd);
    return std::nullopt;
  }
  const LecturePositionnelle lire = [fd](std::uint64_t position, std::span<std::uint8_t> sortie) {
    std::size_t lus = 0;
    while (lus < sortie.size()) {
      if (position + lus > static_cast<std::uint64_t>(INT64_MAX)) return false;
      const ssize_t n = ::pread(fd, sortie.data() + lus, sortie.size() - lus, static_cast<off_t>(position + lus));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      lus += static_cast<std::size_t>(n);
    }
    return true;
  };
  InfosVideo infos;
  const bool lu = parcourir_boites_mp4(lire, 0, static_cast<std::uint64_t>(etat.st_size), 0, infos);
  ::close(fd);
  if (!lu) return std::nullopt;
  return infos;
}

}  // namespace orvath::bureau::medias
