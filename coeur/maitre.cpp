#include "coeur/maitre.hpp"

#include <fmt/format.h>

#include <string>

#include "coeur/environnement_du_maitre.hpp"
#include "coeur/boucle_du_maitre.hpp"
#include "coeur/fil/boucle_du_reseau.hpp"

namespace orvath::coeur {

namespace {

std::string identite_en_texte(IdentiteDeFil identite) {
  return fmt::format("{:#x}", static_cast<unsigned long>(identite.natif()));
}

}  // namespace

std::shared_ptr<Maitre> Maitre::lancer(Parametres parametres) {
  std::shared_ptr<Maitre> maitre(new Maitre());

  // 1-3. The network thread, and its runtime's handle.
  auto [arret_envoi, arret_reception] = fil::Signal::creer();
  auto [remise_envoi, remise_reception] = fil::CanalBloquant<PoigneeReseau>::creer();
  auto reseau = lancer_fil("orvath-reseau", pile_des_fils_du_coeur,
                           [depart = DepartDuReseau{std::move(remise_envoi), std::move(arret_reception)}]() mutable {
                             boucle_du_reseau(std::move(depart));
                           });
  if (!reseau) erreur_fatale("le fil du réseau", reseau.error().message());
  std::optional<PoigneeReseau> poignee = remise_reception.recevoir();
  if (!poignee) erreur_fatale("la poignée du réseau");
  maitre->reseau_ = std::move(*poignee);

  // 4. The change feed.
  maitre->flux_ = FilDesSujets(maitre->reseau_, std::move(parametres.abonne));

  // 5. The reserve and its three workers.
  auto [reserve_envoi, reserve_reception] = fil::CanalBloquant<Travail>::creer();
  auto reception = std::make_shared<ReceptionDeLaReserve>();
  reception->recepteur = std::move(reserve_reception);
  for (int i = 0; i < nombre_de_fils_de_reserve; ++i) {
    auto fil = lancer_fil(fmt::format("orvath-reserve-{}", i), pile_des_fils_du_coeur,
                          [reception]() mutable { boucle_de_la_reserve(std::move(reception)); });
    if (!fil) erreur_fatale("un fil de la réserve", fil.error().message());
    maitre->fils_reserve_.push_back(std::move(*fil));
  }
  reception.reset();
  maitre->reserve_ = std::move(reserve_envoi);

  // 6-7. The job channel and the master thread.
  auto [taches_envoi, taches_reception] = fil::CanalAsync<TacheDuMaitre>::creer();
  EnvironnementDuMaitre environnement{
      .flux = maitre->flux_,
      .reseau = maitre->reseau_,
      .reserve = maitre->reserve_,
      .dossier = std::move(parametres.dossier),
      .canal_par_defaut = std::string(),
      .plateforme = std::move(parametres.plateforme),
      .horloge = std::move(parametres.horloge),
      .config_relais = std::move(parametres.config_relais),
      .magasin = std::move(parametres.magasin),
      .version = std::move(parametres.version),
      .delais_memoire = {60.0, 180.0},
      .sur_ordinateur = true,
      .taches = std::move(taches_reception),
      .branchements = std::move(parametres.branchements),
  };
  auto fil_maitre = lancer_fil("orvath-maitre", pile_des_fils_du_coeur,
                               [environnement = std::move(environnement)]() mutable {
                                 boucle_du_maitre(std::move(environnement));
                               });
  if (!fil_maitre) erreur_fatale("le fil maître", fil_maitre.error().message());

  // 8. The handle.
  maitre->taches_.emplace(std::move(taches_envoi));
  maitre->identite_maitre_ = fil_maitre->identite();
  maitre->fils_.push_back(std::move(*fil_maitre));
  maitre->fils_.push_back(std::move(*reseau));
  maitre->arret_reseau_.emplace(std::move(arret_envoi));
  maitre->drapeau_de_requete_ = true;
  return maitre;
}

Maitre::~Maitre() {
  // Dropping the stop signal's sender ends the network thread; dropping the
  // job sender ends the master thread after its queued jobs. The threads are
  // not joined: they end on their own.
}

void Maitre::poster(TacheDuMaitre tache) const {
  const IdentiteDeFil appelant = identite_du_fil_courant();
  if (appelant == identite_maitre_) {
    erreur_fatale(texte_maitre_s_attend, fmt::format("fil appelant {} == fil maître {}", identite_en_texte(appelant),
                                                     identite_en_texte(identite_maitre_)));
  }
  std::lock_guard garde(verrou_taches_);
  if (!taches_ || taches_->envoyer(std::move(tache)).has_value()) erreur_fatale(texte_maitre_arrete);
}

void Maitre::arreter_et_joindre() {
  {
    std::lock_guard garde(verrou_taches_);
    taches_.reset();
  }
  std::vector<FilNomme> fils;
  {
    std::lock_guard garde(verrou_fils_);
    fils.swap(fils_);
  }
  if (!fils.empty()) fils[0].joindre();  // master
  {
    std::lock_guard garde(verrou_arret_);
    if (arret_reseau_) {
      arret_reseau_->envoyer({});
      arret_reseau_.reset();
    }
  }
  if (fils.size() > 1) fils[1].joindre();  // network
  reserve_.lacher();
  for (FilNomme& fil : fils_reserve_) fil.joindre();
  fils_reserve_.clear();
}

bool Maitre::inscrire_hote(std::weak_ptr<const void> hote) {
  std::lock_guard garde(verrou_hote_);
  if (hote_) return false;
  hote_.emplace(std::move(hote));
  return true;
}

std::shared_ptr<const void> Maitre::hote_inscrit() const {
  std::lock_guard garde(verrou_hote_);
  return hote_ ? hote_->lock() : nullptr;
}

std::string arguments_de_requete(std::string arguments) {
  for (char c : arguments) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\f' && c != '\r') return arguments;
  }
  return "{}";
}

TravailDeRequete::TravailDeRequete(const Maitre& maitre, std::string nom, std::string arguments)
    : requete_{std::move(nom), arguments_de_requete(std::move(arguments)), maitre.drapeau_de_requete()} {}

boost::asio::awaitable<std::string> TravailDeRequete::operator()(ContexteDuMaitre contexte) {
  std::function<boost::asio::awaitable<std::string>(ContexteDuMaitre, RequeteNommee)> tache;
  {
    auto etat = contexte.etat->emprunter();
    if (!etat->branchements || !etat->branchements->tache_de_requete) {
      erreur_fatale("service du maître non branché", "tache_de_requete");
    }
    tache = etat->branchements->tache_de_requete;
  }
  auto operation = tache(std::move(contexte), std::move(requete_));
  std::string reponse = co_await std::move(operation);
  co_return reponse;
}

boost::asio::awaitable<std::string> requete_nommee(const Maitre& maitre, std::string nom, std::string arguments) {
  auto operation = sur_fil_maitre(maitre, TravailDeRequete(maitre, std::move(nom), std::move(arguments)));
  std::string reponse = co_await std::move(operation);
  co_return reponse;
}

boost::asio::awaitable<bool> moteur_installe(ContexteDuMaitre contexte) {
  const bool present = contexte.etat->emprunter()->moteur != nullptr;
  co_return present;
}

boost::asio::awaitable<bool> coeur_pret(const Maitre& maitre) {
  auto operation = sur_fil_maitre(maitre, moteur_installe);
  const bool pret = co_await std::move(operation);
  co_return pret;
}

}  // namespace orvath::coeur
