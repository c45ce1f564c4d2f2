#include "bureau/exemple/dossier_exemple.hpp"

#include <fcntl.h>
#include <unistd.h>


#include "bureau/descripteur.hpp"

namespace orvath::bureau::exemple {

std::filesystem::path chemin_du_dossier_exemple(const EnvironnementDInstance& e) {
  return donnees::chemin_temporaire_prive("orvath-exemple", e);
}

std::expected<std::filesystem::path, std::string> dossier_exemple(const EnvironnementDInstance& environnement) {
  std::filesystem::path chemin = chemin_du_dossier_exemple(environnement);
  if (auto verifie = donnees::verifier_dossier_prive(chemin); !verifie) return std::unexpected(std::move(verifie.error()));
  return chemin;
}

std::expected<std::filesystem::path, std::string> sous_dossier_exemple(std::string_view nom,
                                                                       const EnvironnementDInstance& environnement) {
  auto dossier = dossier_exemple(environnement);
  if (!dossier) return dossier;
  std::filesystem::path chemin = *dossier / nom;
  if (auto verifie = donnees::verifier_dossier_prive(chemin); !verifie) return std::unexpected(std::move(verifie.error()));
  return chemin;
}

bool retirer_du_depot(std::string_view chemin, const std::filesystem::path& depot) {
  if (chemin.empty() || chemin.find('\0') != std::string_view::npos) return false;
  const std::filesystem::path demande(chemin);
  const std::filesystem::path nom = demande.filename();
  if (nom.empty() || nom == "." || nom == "..") return false;
  std::error_code erreur;
  const std::filesystem::path racine = std::filesystem::canonical(depot, erreur);
  if (erreur) return false;
  const std::filesystem::path dossier =
      std::filesystem::canonical(demande.has_parent_path() ? demande.parent_path() : ".", erreur);
  if (erreur) return false;
  // Inside the staging folder: the folder is the staging folder itself or
  // lies below it, component by component.
  auto r = racine.begin();
  auto d = dossier.begin();
  for (; r != racine.end(); ++r, ++d) {
    if (d == dossier.end() || *d != *r) return false;
  }
  // The folder is opened without following a last link, so that a folder
  // swapped for a link after the check is not entered.
  Descripteur ouvert(::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!ouvert.valide()) return false;
  return ::unlinkat(ouvert.fd(), nom.c_str(), 0) == 0;
}

bool retirer_du_depot(std::string_view chemin) {
  auto depot = dossier_de_depot();
  return depot && retirer_du_depot(chemin, *depot);
}

}  // namespace orvath::bureau::exemple
