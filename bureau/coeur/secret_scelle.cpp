#include "bureau/coeur/secret_scelle.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>

#include "bureau/descripteur.hpp"
#include "bureau/entrees_sorties.hpp"
#include "protocole/aead.hpp"

namespace orvath::bureau {

namespace {

// The length of the valid UTF-8 sequence at the start of `s`; 0 when none.
std::size_t sequence_utf8(std::string_view s) {
  const auto o = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = o(0);
  std::size_t n = 0;
  char32_t valeur = 0;
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    valeur = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    valeur = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    valeur = c & 0x07;
  } else {
    return 0;
  }
  if (s.size() < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((o(i) & 0xC0) != 0x80) return 0;
    valeur = (valeur << 6) | (o(i) & 0x3F);
  }
  if ((n == 3 && valeur < 0x800) || (n == 4 && (valeur < 0x10000 || valeur > 0x10FFFF)) ||
      (valeur >= 0xD800 && valeur <= 0xDFFF)) {
    return 0;
  }
  return n;
}

}  // namespace

std::string nom_de_fichier_du_secret(std::string_view nom) {
  std::string fichier;
  fichier.reserve(nom.size());
  while (!nom.empty()) {
    const char c = nom.front();
    const bool garde = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_';
    fichier.push_back(garde ? c : '_');
    nom.remove_prefix(std::max<std::size_t>(1, sequence_utf8(nom)));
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
