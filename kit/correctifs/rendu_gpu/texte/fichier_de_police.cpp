#include "kit/correctifs/rendu_gpu/texte/fichier_de_police.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

namespace orvath::kit::rendu_gpu {

FichierDePolice FichierDePolice::statique(std::span<const std::uint8_t> octets) {
  FichierDePolice f;
  f.octets_ = octets;
  return f;
}

FichierDePolice FichierDePolice::possede(std::vector<std::uint8_t> octets) {
  auto tenus = std::make_shared<const std::vector<std::uint8_t>>(std::move(octets));
  FichierDePolice f;
  f.octets_ = std::span<const std::uint8_t>(tenus->data(), tenus->size());
  f.proprietaire_ = std::move(tenus);
  return f;
}

namespace {

struct Projection {
  void* adresse = nullptr;
  std::size_t taille = 0;
  ~Projection() {
    if (adresse != nullptr) munmap(adresse, taille);
  }
};

}  // namespace

std::expected<FichierDePolice, ErreurTexte> FichierDePolice::projeter(const std::string& chemin) {
  const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return std::unexpected(ErreurTexte{fmt::format("impossible d'ouvrir le fichier de police {}", chemin)});
  }
  struct stat etat {};
  if (fstat(fd, &etat) != 0 || etat.st_size <= 0) {
    ::close(fd);
    return std::unexpected(ErreurTexte{fmt::format("fichier de police vide ou illisible : {}", chemin)});
  }
  auto projection = std::make_shared<Projection>();
  projection->taille = static_cast<std::size_t>(etat.st_size);
  void* adresse = mmap(nullptr, projection->taille, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (adresse == MAP_FAILED) {
    return std::unexpected(ErreurTexte{fmt::format("impossible de projeter le fichier de police {}", chemin)});
  }
  projection->adresse = adresse;
  FichierDePolice f;
  f.octets_ = std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(adresse), projection->taille);
  f.proprietaire_ = std::move(projection);
  return f;
}

}  // namespace orvath::kit::rendu_gpu
