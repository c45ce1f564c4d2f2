#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "coeur/branchements_du_maitre.hpp"
#include "coeur/etat_du_maitre.hpp"
#include "coeur/fil/canal_async.hpp"
#include "coeur/fil/contexte_du_maitre.hpp"

namespace orvath::coeur {

// What `Maitre::lancer` moves into the master thread: the parts of the first
// master context, the values the master state is built from, and the
// receiving side of the job channel.
struct EnvironnementDuMaitre {
  FilDesSujets flux;
  PoigneeReseau reseau;
  ExpediteurReserve reserve;
  std::filesystem::path dossier;
  std::string canal_par_defaut;
  std::shared_ptr<PlateformeDuBureau> plateforme;
  std::shared_ptr<Horloge> horloge;
  ConfigRelais config_relais;
  std::shared_ptr<donnees::Magasin> magasin;
  std::shared_ptr<ServiceDeVersion> version;
  std::pair<double, double> delais_memoire{60.0, 180.0};
  bool sur_ordinateur = true;
  fil::CanalAsync<TacheDuMaitre>::Recepteur taches;
  std::shared_ptr<const BranchementsDuMaitre> branchements;
};

}  // namespace orvath::coeur
