#include "coeur/pont/reglages.hpp"

#include "donnees/magasin.hpp"

namespace orvath::coeur {

Reglages::Reglages(std::filesystem::path chemin, std::shared_ptr<donnees::Magasin> magasin)
    : magasin_(std::move(magasin)) {
  table_.chemin = std::move(chemin);
  // Not shared yet: the table is this constructor's alone.
  donnees::lire_plist_binaire(table_, *magasin_);
}

std::optional<donnees::ValeurPlist> Reglages::valeur(std::string_view espace,
                                                     std::string_view cle) const {
  std::lock_guard verrou(mutex_);
  auto domaine = table_.travail.find(std::string(espace));
  if (domaine == table_.travail.end()) return std::nullopt;
  auto entree = domaine->second.find(std::string(cle));
  if (entree == domaine->second.end()) return std::nullopt;
  return entree->second;
}

void Reglages::definir(const std::string& espace, const std::string& cle,
                       donnees::ValeurPlist valeur) {
  std::lock_guard verrou(mutex_);
  table_.travail[espace].insert_or_assign(cle, std::move(valeur));
}

void Reglages::marquer_a_relire() {
  std::lock_guard verrou(mutex_);
  table_.a_relire = true;
}

bool Reglages::a_relire() const {
  std::lock_guard verrou(mutex_);
  return table_.a_relire;
}

donnees::TableDesEspaces Reglages::instantane() const {
  std::lock_guard verrou(mutex_);
  return table_.instantane;
}

bool Reglages::enregistrer() {
  std::lock_guard verrou(mutex_);
  if (table_.a_relire) donnees::lire_plist_binaire(table_, *magasin_);
  if (table_.a_relire) return false;
  const auto octets = donnees::encoder_plist(donnees::valeur_des_reglages(table_.travail));
  return magasin_->ecrire_fichier(octets, table_.chemin, false).has_value();
}

}  // namespace orvath::coeur
