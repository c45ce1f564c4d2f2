#include "tests/soutien/dossier_temporaire.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "donnees/dossier_temporaire_prive.hpp"

namespace orvath::essais {

DossierTemporaire::DossierTemporaire(std::string_view prefixe) {
  std::error_code erreur;
  auto parent = std::filesystem::temp_directory_path(erreur);
  if (erreur) parent = "/tmp";
  auto cree = donnees::creer_temporaire_exclusif(parent, prefixe);
  if (!cree) {
    std::fprintf(stderr, "dossier temporaire impossible : %s\n", cree.error().c_str());
    std::abort();
  }
  chemin_ = std::filesystem::canonical(*cree, erreur);
  if (erreur) chemin_ = *cree;
}

DossierTemporaire::~DossierTemporaire() {
  std::error_code erreur;
  std::filesystem::remove_all(chemin_, erreur);
  if (!erreur) return;
  // Folders that a test closed must be opened again to be emptied.
  std::filesystem::permissions(chemin_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, erreur);
  for (auto it = std::filesystem::recursive_directory_iterator(
           chemin_, std::filesystem::directory_options::skip_permission_denied, erreur);
       !erreur && it != std::filesystem::recursive_directory_iterator(); it.increment(erreur)) {
    if (it->is_directory(erreur) && !it->is_symlink(erreur)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                   erreur);
    }
  }
  std::filesystem::remove_all(chemin_, erreur);
}

std::filesystem::path DossierTemporaire::ecrire(const std::filesystem::path& nom, std::string_view contenu) const {
  const auto chemin = chemin_ / nom;
  std::filesystem::create_directories(chemin.parent_path());
  ecrire_fichier(chemin, contenu);
  return chemin;
}

std::filesystem::path DossierTemporaire::dossier(const std::filesystem::path& nom) const {
  const auto chemin = chemin_ / nom;
  std::filesystem::create_directories(chemin);
  return chemin;
}

std::vector<std::string> DossierTemporaire::noms() const {
  std::vector<std::string> noms;
  for (const auto& entree : std::filesystem::directory_iterator(chemin_)) {
    noms.push_back(entree.path().filename().string());
  }
  std::sort(noms.begin(), noms.end());
  return noms;
}

std::string lire_fichier(const std::filesystem::path& chemin) {
  std::ifstream entree(chemin, std::ios::binary);
  return {std::istreambuf_iterator<char>(entree), std::istreambuf_iterator<char>()};
}

void ecrire_fichier(const std::filesystem::path& chemin, std::string_view contenu) {
  std::ofstream sortie(chemin, std::ios::binary | std::ios::trunc);
  sortie.write(contenu.data(), static_cast<std::streamsize>(contenu.size()));
}

}  // namespace orvath::essais
