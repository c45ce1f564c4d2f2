#include "bureau/coeur/secret_scelle.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>

#include "bureau/descripteur.hpp"
#include "bureau/entrees_sorties.hpp"
#include "donnees/utf8.hpp"
#include "protocole/aead.hpp"

namespace orvath::bureau {

std::string nom_de_fichier_du_secret(std::string_view nom) {
  std::string fichier;
  fichier.reserve(nom.size());
  while (!nom.empty()) {
    const char c = nom.front();
    const bool garde = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_';
    fichier.push_back(garde ? c : '_');
    // A character of several bytes becomes one "_"; a byte that is not
    // well-formed UTF-8, one "_" for itself.
    nom.remove_prefix(std::max<std::size_t>(1, donnees::longueur_utf8_valide(nom, 0)));
  }
  return fichier;
}

std::expected<std::optional<std::vector<std::uint8_t>>, ErreurDeSecretScelle> lire_secret_scelle(
    const std::filesystem::path& secrets, const protocole::Cle32& cle, std::string_view nom) {
  Descripteur fichier(::open((secrets / nom_de_fichier_du_secret(nom)).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fichier.valide()) {
    if (errno == ENOENT) return std::nullopt;
    return std::unexpected(ErreurDeSecretScelle{fmt::format("le secret {} : {}", nom, texte_systeme(errno))});
  }
  std::vector<std::uint8_t> scelle;
  std::uint8_t tampon[4096];
  for (;;) {
    const ssize_t n = ::read(fichier.fd(), tampon, sizeof tampon);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(ErreurDeSecretScelle{fmt::format("le secret {} : {}", nom, texte_systeme(errno))});
    if (n == 0) break;
    scelle.insert(scelle.end(), tampon, tampon + n);
  }
  auto clair = protocole::ouvrir_valeur_scellee(cle, scelle, {});
  if (!clair) return std::unexpected(ErreurDeSecretScelle{fmt::format("le secret {} ne s'ouvre pas", nom), true});
  return std::optional<std::vector<std::uint8_t>>(std::move(*clair));
}

}  // namespace orvath::bureau
