#include "bureau/dossiers.hpp"

#include <cstdlib>

namespace orvath::bureau {

namespace {

std::optional<std::string> variable(const char* nom) {
  const char* valeur = std::getenv(nom);
  if (valeur == nullptr) return std::nullopt;
  return std::string(valeur);
}

std::filesystem::path base(const std::optional<std::string>& xdg, const std::string& maison,
                           std::string_view sous_dossier) {
  if (xdg && !xdg->empty()) return std::filesystem::path(*xdg);
  return std::filesystem::path(maison) / sous_dossier;
}

}  // namespace

EnvironnementDesDossiers environnement_des_dossiers() {
  return {variable("HOME"), variable("XDG_DATA_HOME"), variable("XDG_CACHE_HOME")};
}

std::optional<DossiersDeDonnees> dossiers_de_donnees(const EnvironnementDesDossiers& e) {
  if (!e.home) return std::nullopt;
  const std::filesystem::path donnees = base(e.xdg_data_home, *e.home, ".local/share") / "orvath";
  const std::filesystem::path cache = base(e.xdg_cache_home, *e.home, ".cache") / "orvath";
  return DossiersDeDonnees{donnees, donnees / "Zerval", cache / "orvath.log", donnees / "secrets", false};
}

DossiersDeDonnees dossiers_personnalises(const std::filesystem::path& dossier) {
  return {dossier, dossier / "Zerval", dossier / "orvath.log", dossier / "secrets", true};
}

std::optional<std::filesystem::path> journal_du_programme(const OptionsDeDemarrage& options,
                                                          const EnvironnementDesDossiers& environnement) {
  if (options.donnees) return std::filesystem::path(*options.donnees) / "orvath.log";
  if (options.exemple) return std::nullopt;
  if (auto dossiers = dossiers_de_donnees(environnement)) return dossiers->journal;
  return std::nullopt;
}

}  // namespace orvath::bureau
