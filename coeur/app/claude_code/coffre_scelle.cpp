#include "coeur/app/claude_code/coffre_scelle.hpp"

#include <openssl/crypto.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <fmt/format.h>

#include "donnees/fichiers.hpp"

namespace orvath::coeur::claude_code {

namespace {

void effacer(std::vector<std::uint8_t>& octets) {
  if (!octets.empty()) OPENSSL_cleanse(octets.data(), octets.size());
  octets.clear();
}

std::string nom_refuse(std::string_view nom) {
  return fmt::format("le coffre refuse le nom d'entrée « {} »", nom);
}

}  // namespace

bool nom_d_entree_valide(std::string_view nom) {
  return !nom.empty() && nom.size() <= 64 && std::all_of(nom.begin(), nom.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

CoffreScelle::CoffreScelle(std::filesystem::path dossier, std::shared_ptr<donnees::Sceau> sceau)
    : dossier_(std::move(dossier)), sceau_(std::move(sceau)) {}

std::expected<std::optional<std::vector<std::uint8_t>>, std::string> CoffreScelle::lire(std::string_view nom) {
  if (!nom_d_entree_valide(nom)) return std::unexpected(nom_refuse(nom));
  const std::filesystem::path chemin = dossier_ / std::string(nom);
  if (!donnees::existe(chemin)) return std::optional<std::vector<std::uint8_t>>();
  auto octets = donnees::lire_octets_fichier(chemin);
  if (!octets) {
    if (octets.error().code == ENOENT) return std::optional<std::vector<std::uint8_t>>();
    return std::unexpected(fmt::format("le secret « {} » ne se lit pas : {}", nom, octets.error().texte));
  }
  if (!sceau_ || !sceau_->est_scelle(*octets)) {
    return std::unexpected(fmt::format("le secret « {} » n'est pas scellé", nom));
  }
  auto clair = sceau_->ouvrir(*octets);
  if (!clair) return std::unexpected(fmt::format("le secret « {} » ne s'ouvre pas : {}", nom, clair.error()));
  return std::optional<std::vector<std::uint8_t>>(std::move(*clair));
}

std::expected<void, std::string> CoffreScelle::ecrire(std::string_view nom, std::span<const std::uint8_t> octets) {
  if (!nom_d_entree_valide(nom)) return std::unexpected(nom_refuse(nom));
  if (!sceau_ || !sceau_->actif()) {
    return std::unexpected(std::string("le coffre ne peut rien sceller pour l'instant : le secret n'est pas gardé"));
  }
  auto scelle = sceau_->sceller(octets);
  if (!scelle) return std::unexpected(fmt::format("le secret n'a pas pu être scellé : {}", scelle.error()));
  auto r = donnees::ecrire_fichier_durable_avec_dossiers(dossier_ / std::string(nom), *scelle);
  effacer(*scelle);
  if (!r) return std::unexpected(fmt::format("le secret n'a pas pu être écrit : {}", r.error().texte));
  return {};
}

std::expected<void, std::string> CoffreScelle::supprimer(std::string_view nom) {
  if (!nom_d_entree_valide(nom)) return std::unexpected(nom_refuse(nom));
  const std::filesystem::path chemin = dossier_ / std::string(nom);
  if (::unlink(chemin.c_str()) != 0 && errno != ENOENT) {
    return std::unexpected(
        fmt::format("le secret « {} » n'a pas pu être retiré : {}", nom, donnees::ErreurSysteme::depuis_errno(errno).texte));
  }
  donnees::ecrire_fichier_durable(dossier_);
  return {};
}

}  // namespace orvath::coeur::claude_code
