#pragma once

// A synced domain over a state shared with its owner behind an
// `EtatVerrouille` (the assistant's language lessons and translation
// history, its habits, the community activity). The export, the import
// and, when the domain has a readiness rule, the ready answer wait for the
// lock; a poisoned lock exports nothing, imports nothing and is not ready.
// The lock is held for one operation only, and no other domain is called
// while it is held.

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "coeur/app/commun/etat_verrouille.hpp"
#include "coeur/pont/registre_de_synchro.hpp"

namespace orvath::coeur::commun {

template <typename Etat>
struct ReglesDeDomaine {
  std::function<pont::EntreesDeDomaine(Etat&)> exporter;
  std::function<void(Etat&, const pont::ChangementsRecus&)> importer;
  // Empty: always ready, without taking the lock.
  std::function<bool(const Etat&)> pret;
  // Run after an import was applied, outside the lock (the translation
  // history marks its change-feed topic with it).
  std::function<void()> apres_import;
  // The domain merges a received record that differs from a live entry
  // itself, whatever the times.
  bool fusionne = false;
};

template <typename Etat>
class DomaineGarde final : public pont::DomaineDeSynchro {
 public:
  DomaineGarde(std::string nom, std::shared_ptr<EtatVerrouille<Etat>> etat, ReglesDeDomaine<Etat> regles)
      : nom_(std::move(nom)), etat_(std::move(etat)), regles_(std::move(regles)) {}

  std::string nom() const override { return nom_; }

  pont::EntreesDeDomaine exporter() override {
    auto entrees = etat_->avec([&](Etat& e) { return regles_.exporter(e); });
    return entrees ? std::move(*entrees) : pont::EntreesDeDomaine{};
  }

  void appliquer(const pont::ChangementsRecus& changements) override {
    const bool applique = etat_->avec([&](Etat& e) { regles_.importer(e, changements); });
    if (applique && regles_.apres_import) regles_.apres_import();
  }

  bool fusionne_les_contenus() const override { return regles_.fusionne; }

  bool pret() const override {
    if (!regles_.pret) return true;
    return etat_->avec([&](Etat& e) { return regles_.pret(e); }).value_or(false);
  }

 private:
  std::string nom_;
  std::shared_ptr<EtatVerrouille<Etat>> etat_;
  ReglesDeDomaine<Etat> regles_;
};

}  // namespace orvath::coeur::commun
