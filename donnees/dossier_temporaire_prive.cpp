#include "donnees/dossier_temporaire_prive.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include <fmt/format.h>

namespace orvath::donnees {

namespace {

std::string texte_systeme(int code) { return std::system_category().message(code); }

}  // namespace

EnvironnementTemporaire environnement_temporaire() {
  EnvironnementTemporaire e;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) e.xdg_runtime_dir = runtime;
  std::error_code erreur;
  e.temporaire = std::filesystem::temp_directory_path(erreur);
  if (erreur) e.temporaire = "/tmp";
  e.utilisateur = ::getuid();
  return e;
}

std::filesystem::path chemin_temporaire_prive(std::string_view nom, const EnvironnementTemporaire& e) {
  if (e.xdg_runtime_dir && !e.xdg_runtime_dir->empty()) return std::filesystem::path(*e.xdg_runtime_dir) / nom;
  return e.temporaire / fmt::format("{}-{}", nom, e.utilisateur);
}

std::expected<void, std::string> verifier_dossier_prive(const std::filesystem::path& chemin) {
  if (::mkdir(chemin.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(texte_systeme(errno));
  struct stat etat {};
  if (::lstat(chemin.c_str(), &etat) != 0) return std::unexpected(texte_systeme(errno));
  if (!S_ISDIR(etat.st_mode)) return std::unexpected(fmt::format("{} n'est pas un dossier", chemin.string()));
  if (etat.st_uid != ::getuid()) {
    return std::unexpected(fmt::format("{} appartient à un autre utilisateur", chemin.string()));
  }
  if ((etat.st_mode & 077) != 0) {
    return std::unexpected(fmt::format("{} est ouvert à d'autres utilisateurs", chemin.string()));
  }
  return {};
}

std::expected<std::filesystem::path, std::string> dossier_temporaire_prive(std::string_view nom) {
  auto chemin = chemin_temporaire_prive(nom, environnement_temporaire());
  if (auto verifie = verifier_dossier_prive(chemin); !verifie) return std::unexpected(std::move(verifie.error()));
  return chemin;
}

std::expected<std::filesystem::path, std::string> creer_temporaire_exclusif(const std::filesystem::path& parent,
                                                                            std::string_view prefixe) {
  std::string modele = (parent / fmt::format("{}-XXXXXX", prefixe)).string();
  if (::mkdtemp(modele.data()) == nullptr) return std::unexpected(fmt::format("{} : {}", modele, texte_systeme(errno)));
  return std::filesystem::path(modele);
}

}  // namespace orvath::donnees
