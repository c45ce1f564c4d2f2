#include "bureau/coeur/secret_scelle.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>

#include "bureau/descripteur.hpp"
#include "bureau/entrees_sorties.hpp"
#include "protocole/aead.hpp"

namespace orvath::bureau {

std::expected<std::optional<std::vector<std::uint8_t>>, ErreurDeSecretScelle> lire_secret_scelle(
    const std::filesystem::path& secrets, const protocole::Cle32& cle, std::string_view nom) {
  const auto illisible = [&](int erreur) {
    return std::unexpected(
        ErreurDeSecretScelle{fmt::format("le secret « {} » ne se lit pas : {}", nom, texte_systeme(erreur)), false});
  };
  Descripteur fichier(::open((secrets / nom).c_str(), O_RDONLY | O_CLOEXEC));
  if (!fichier.valide()) {
    if (errno == ENOENT) return std::nullopt;
    return illisible(errno);
  }
  std::vector<std::uint8_t> scelle;
  std::uint8_t tampon[4096];
  for (;;) {
    const ssize_t n = ::read(fichier.fd(), tampon, sizeof tampon);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return illisible(errno);
    if (n == 0) break;
    scelle.insert(scelle.end(), tampon, tampon + n);
  }
  if (scelle.size() < protocole::surcout_scelle) {
    return std::unexpected(
        ErreurDeSecretScelle{fmt::format("le secret « {} » est trop court pour être scellé", nom), true});
  }
  auto clair = protocole::ouvrir_valeur_scellee(cle, scelle, {});
  if (!clair) {
    return std::unexpected(
        ErreurDeSecretScelle{fmt::format("le secret « {} » ne s'ouvre pas avec la clé de cet appareil", nom), true});
  }
  return std::optional<std::vector<std::uint8_t>>(std::move(*clair));
}

}  // namespace orvath::bureau
