#include "coeur/reglages.hpp"

#include <algorithm>
#include <cstring>

#include "donnees/magasin.hpp"

namespace orvath::coeur {

Reglages::Reglages(std::filesystem::path chemin, std::shared_ptr<donnees::Magasin> magasin, std::string espace)
    : magasin_(std::move(magasin)), espace_(std::move(espace)) {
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

bool Reglages::retirer(std::string_view espace, std::string_view cle) {
  std::lock_guard verrou(mutex_);
  auto domaine = table_.travail.find(std::string(espace));
  if (domaine == table_.travail.end()) return false;
  return domaine->second.erase(std::string(cle)) > 0;
}

std::optional<donnees::ValeurPlist> Reglages::lire(std::string_view cle) const { return valeur(espace_, cle); }

void Reglages::ecrire(std::string_view cle, std::optional<donnees::ValeurPlist> valeur) {
  if (valeur) {
    definir(espace_, std::string(cle), std::move(*valeur));
  } else {
    retirer(espace_, cle);
  }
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

std::optional<donnees::ValeurPlist> lire_reglage(const Reglages& reglages, std::string_view cle) {
  return reglages.lire(cle);
}

bool ecrire_reglage(Reglages& reglages, std::string_view cle, std::optional<donnees::ValeurPlist> valeur) {
  reglages.ecrire(cle, std::move(valeur));
  return reglages.enregistrer();
}

std::optional<bool> booleen_du_reglage(const donnees::ValeurPlist& valeur) {
  using Genre = donnees::ValeurPlist::Genre;
  switch (valeur.genre()) {
    case Genre::Booleen: return valeur.booleen();
    case Genre::Entier: return valeur.entier() != 0;
    case Genre::Reel: return valeur.reel() != 0.0;
    case Genre::Texte: {
      // Only ASCII letters can lower-case into these words.
      std::string texte = valeur.texte();
      for (char& c : texte) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      }
      if (texte == "true" || texte == "yes" || texte == "1") return true;
      if (texte == "false" || texte == "no" || texte == "0") return false;
      return std::nullopt;
    }
    default: return std::nullopt;
  }
}

std::optional<std::vector<std::string>> textes_du_reglage(const donnees::ValeurPlist& valeur) {
  if (valeur.genre() != donnees::ValeurPlist::Genre::Liste) return std::nullopt;
  std::vector<std::string> textes;
  textes.reserve(valeur.liste().size());
  for (const auto& element : valeur.liste()) {
    if (element.genre() != donnees::ValeurPlist::Genre::Texte) return std::nullopt;
    textes.push_back(element.texte());
  }
  return textes;
}

std::optional<std::vector<std::pair<std::string, std::string>>> paires_du_reglage(const Reglages& reglages,
                                                                                   std::string_view cle) {
  auto valeur = reglages.lire(cle);
  if (!valeur || valeur->genre() != donnees::ValeurPlist::Genre::Dictionnaire) return std::nullopt;
  std::vector<std::pair<std::string, std::string>> paires;
  paires.reserve(valeur->dictionnaire().size());
  for (const auto& [nom, v] : valeur->dictionnaire()) {
    if (v.genre() != donnees::ValeurPlist::Genre::Texte) return std::nullopt;
    paires.emplace_back(nom, v.texte());
  }
  return paires;
}

bool OrdreDesOctets::operator()(const std::vector<std::uint8_t>& a,
                                const std::vector<std::uint8_t>& b) const noexcept {
  const std::size_t commun = std::min(a.size(), b.size());
  if (commun != 0) {
    if (const int c = std::memcmp(a.data(), b.data(), commun); c != 0) return c < 0;
  }
  return a.size() < b.size();
}

EnsembleDOctets exclusions_de_messagerie(const Reglages& reglages) {
  EnsembleDOctets exclusions;
  auto valeur = reglages.lire("messagerie-exclusions");
  if (!valeur || valeur->genre() != donnees::ValeurPlist::Genre::Liste) return exclusions;
  for (const auto& element : valeur->liste()) {
    if (element.genre() == donnees::ValeurPlist::Genre::Donnees) exclusions.insert(element.donnees());
  }
  return exclusions;
}

}  // namespace orvath::coeur
