#include "coeur/pont/registre_de_synchro.hpp"

#include <fmt/format.h>

#include "donnees/magasin.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::coeur::pont {
namespace {

std::string champ_manquant(std::string_view nom) { return fmt::format("missing field `{}`", nom); }

const donnees::ValeurRequete* membre(const donnees::ValeurRequete& objet, std::string_view nom,
                                     std::string& erreur) {
  const donnees::ValeurRequete* v = objet.trouver(nom);
  if (v == nullptr) erreur = champ_manquant(nom);
  return v;
}

std::expected<EntreeSynchro, std::string> lire_entree(const donnees::ValeurRequete& valeur) {
  if (!valeur.est_objet()) return std::unexpected(donnees::erreur_de_type(valeur, "struct EntreeSynchro"));
  EntreeSynchro entree;
  std::string erreur;
  const auto* hash = membre(valeur, "hash", erreur);
  if (hash == nullptr) return std::unexpected(erreur);
  auto texte = hash->exiger_texte();
  if (!texte) return std::unexpected(texte.error());
  entree.hash = std::string(*texte);

  const auto* date = membre(valeur, "updatedAt", erreur);
  if (date == nullptr) return std::unexpected(erreur);
  if (date->est_non_signe()) {
    // Written unsigned: the bit pattern of the signed value.
    entree.updated_at = static_cast<std::int64_t>(date->non_signe());
  } else if (date->est_negatif()) {
    entree.updated_at = date->negatif();
  } else {
    return std::unexpected(donnees::erreur_de_type(*date, "i64"));
  }

  const auto* espace = membre(valeur, "space", erreur);
  if (espace == nullptr) return std::unexpected(erreur);
  auto texte_espace = espace->exiger_texte();
  if (!texte_espace) return std::unexpected(texte_espace.error());
  auto uuid = donnees::lire_uuid(*texte_espace);
  if (!uuid) return std::unexpected(fmt::format("UUID invalide : {}", *texte_espace));
  entree.space = *uuid;

  for (auto [nom, cible] : {std::pair<std::string_view, bool*>{"deleted", &entree.deleted},
                            std::pair<std::string_view, bool*>{"dirty", &entree.dirty}}) {
    const auto* drapeau = membre(valeur, nom, erreur);
    if (drapeau == nullptr) return std::unexpected(erreur);
    auto b = drapeau->exiger_booleen();
    if (!b) return std::unexpected(b.error());
    *cible = *b;
  }
  return entree;
}

}  // namespace

std::expected<RegistreDeDomaine, std::string> lire_registre_de_domaine(std::string_view texte) {
  auto document = donnees::lire_json_general(texte);
  if (!document) return std::unexpected(document.error());
  if (!document->est_objet()) return std::unexpected(donnees::erreur_de_type(*document, "struct RegistreDeDomaine"));
  const auto* entrees = document->trouver("entries");
  if (entrees == nullptr) return std::unexpected(champ_manquant("entries"));
  if (!entrees->est_objet()) return std::unexpected(donnees::erreur_de_type(*entrees, "a map"));
  RegistreDeDomaine registre;
  for (const auto& [id, valeur] : entrees->membres()) {
    auto entree = lire_entree(valeur);
    if (!entree) return std::unexpected(std::move(entree.error()));
    registre.insert_or_assign(id, std::move(*entree));
  }
  return registre;
}

RegistreDeSynchro::RegistreDeSynchro(std::shared_ptr<donnees::Magasin> magasin, std::filesystem::path dossier,
                                     AppliquerLot appliquer_lot, EnregistrerLots enregistrer_lots,
                                     std::function<void()> reveil, Horloge horloge)
    : magasin_(std::move(magasin)),
      dossier_(std::move(dossier)),
      appliquer_lot_(std::move(appliquer_lot)),
      enregistrer_lots_(std::move(enregistrer_lots)),
      reveil_(std::move(reveil)),
      horloge_(std::move(horloge)) {}

bool RegistreDeSynchro::connu(std::string_view nom) const {
  if (domaines_arretes_.contains(nom)) return true;
  for (const auto& d : domaines_) {
    if (d->nom() == nom) return true;
  }
  return false;
}

std::expected<std::optional<RegistreDeDomaine>, std::string> RegistreDeSynchro::lire_registre(std::string_view nom) {
  const std::string fichier = std::string(nom) + ".json";
  const auto lu = magasin_->lire_fichier(dossier_ / fichier);
  if (lu.est_absent()) return std::optional<RegistreDeDomaine>();
  // A failed read is already in the store's journal.
  if (lu.est_echec()) return std::unexpected(fichier + " ne se lit pas");
  auto registre = lire_registre_de_domaine(
      std::string_view(reinterpret_cast<const char*>(lu.contenu.data()), lu.contenu.size()));
  if (!registre) {
    magasin_->ajouter_au_journal(
        fmt::format("{} n'a pas pu être décodé : {}", fichier, donnees::erreur_sans_contenu(registre.error())));
    return std::unexpected(std::move(registre.error()));
  }
  return std::optional<RegistreDeDomaine>(std::move(*registre));
}

void RegistreDeSynchro::mettre_de_cote(const std::shared_ptr<DomaineDeSynchro>& domaine, std::string nom) {
  domaines_arretes_.try_emplace(std::move(nom), domaine);
  probleme_ = std::string(texte_synchro_arretee);
}

void RegistreDeSynchro::consulter_registre_synchro(std::shared_ptr<DomaineDeSynchro> domaine) {
  if (!domaine) return;
  std::string nom = domaine->nom();
  // The first registration wins; without a store nothing registers.
  if (connu(nom) || !magasin_) return;
  auto lu = lire_registre(nom);
  if (!lu) {
    mettre_de_cote(domaine, std::move(nom));
    return;
  }
  if (*lu) {
    derniere_ecriture_.insert_or_assign(nom, **lu);
    registres_.insert_or_assign(nom, std::move(**lu));
  }
  inscrire_domaine_synchro(std::move(domaine));
}

bool RegistreDeSynchro::charger_registre_de_domaine(const std::shared_ptr<DomaineDeSynchro>& domaine) {
  if (!domaine || !magasin_) return false;
  std::string nom = domaine->nom();
  auto lu = lire_registre(nom);
  if (!lu) {
    mettre_de_cote(domaine, std::move(nom));
    return false;
  }
  if (*lu) {
    derniere_ecriture_.insert_or_assign(nom, **lu);
    registres_.insert_or_assign(nom, std::move(**lu));
  }
  if (auto arrete = domaines_arretes_.find(nom); arrete != domaines_arretes_.end()) {
    // Back from the set-aside domains: it must sync again, so it joins
    // the registered ones (and gets what was held for it).
    auto repris = std::move(arrete->second);
    domaines_arretes_.erase(arrete);
    inscrire_domaine_synchro(std::move(repris));
  }
  return true;
}

void RegistreDeSynchro::relire_registres_arretes() {
  std::vector<std::shared_ptr<DomaineDeSynchro>> arretes;
  for (const auto& [nom, domaine] : domaines_arretes_) arretes.push_back(domaine);
  for (const auto& domaine : arretes) charger_registre_de_domaine(domaine);
  if (domaines_arretes_.empty() && probleme_ && *probleme_ == texte_synchro_arretee) probleme_.reset();
}

std::pair<std::vector<ElementLot>, std::vector<ElementLot>> RegistreDeSynchro::trier_par_domaine(
    std::span<const ElementLot> elements, const std::set<std::string, std::less<>>& noms) {
  std::pair<std::vector<ElementLot>, std::vector<ElementLot>> tri;
  for (const ElementLot& e : elements) (noms.contains(e.kind) ? tri.first : tri.second).push_back(e);
  return tri;
}

void RegistreDeSynchro::inscrire_domaine_synchro(std::shared_ptr<DomaineDeSynchro> domaine) {
  const std::string nom = domaine->nom();
  domaines_.push_back(std::move(domaine));

  bool concerne = false;
  for (const auto& lot : lots_en_attente_) {
    for (const auto& e : lot.items) concerne = concerne || e.kind == nom;
  }
  if (!concerne) return;

  const std::set<std::string, std::less<>> noms{nom};
  std::vector<LotEnAttente> restants;
  std::vector<LotEnAttente> a_appliquer;
  for (auto& lot : lots_en_attente_) {
    auto [siens, autres] = trier_par_domaine(lot.items, noms);
    if (!siens.empty()) a_appliquer.push_back(LotEnAttente{lot.space, std::move(siens), lot.de_moi});
    if (!autres.empty()) restants.push_back(LotEnAttente{lot.space, std::move(autres), lot.de_moi});
  }
  lots_en_attente_ = std::move(restants);
  if (enregistrer_lots_) enregistrer_lots_(*this);
  for (auto& lot : a_appliquer) {
    if (appliquer_lot_) appliquer_lot_(*this, Lot{lot.space, std::move(lot.items)}, lot.de_moi);
  }
}

void RegistreDeSynchro::marquer_domaine_change(std::string_view nom) {
  domaines_changes_.emplace(nom);
  dernier_changement_ = horloge_();
  if (reveil_) reveil_();
}

std::set<std::string, std::less<>> RegistreDeSynchro::prendre_domaines_changes() {
  return std::exchange(domaines_changes_, {});
}

}  // namespace orvath::coeur::pont
