#include "bureau/coeur/branchement_du_coeur.hpp"

#include <time.h>

#include <fmt/format.h>
#include <unistd.h>

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include <chrono>
#include <exception>
#include <mutex>
#include <thread>

#include "bureau/coeur/arret_du_coeur.hpp"
#include "bureau/coeur/boucle_de_releve.hpp"
#include "bureau/coeur/demarrage_de_la_supervision.hpp"
#include "bureau/coeur/environnement_du_coeur.hpp"
#include "bureau/coeur/contexte_du_coeur.hpp"
#include "bureau/coeur/demarrage_du_coeur.hpp"
#include "bureau/coeur/sujets_du_coeur.hpp"
#include "bureau/coeur/ouverture_au_demarrage.hpp"
#include "bureau/coeur/plateforme.hpp"
#include "bureau/coeur/livraison_des_decisions.hpp"
#include "bureau/journal.hpp"
#include "bureau/serveur_crochet.hpp"
#include "coeur/app/claude_code/coffre_scelle.hpp"
#include "coeur/app/claude_code/service_du_maitre.hpp"
#include "coeur/app/messagerie/minuteries.hpp"
#include "coeur/app/messagerie/service_messagerie.hpp"
#include "coeur/relais/client_du_maitre.hpp"
#include "coeur/compte/ecriture_de_l_identite.hpp"
#include "coeur/compte/etat_du_compte.hpp"
#include "coeur/compte/ouverture_du_compte.hpp"
#include "coeur/contexte_app.hpp"
#include "coeur/demarrage.hpp"
#include "coeur/fil/erreur_fatale.hpp"
#include "coeur/horloge.hpp"
#include "coeur/maitre.hpp"
#include "coeur/plateforme_du_bureau.hpp"
#include "coeur/pont/pont.hpp"
#include "coeur/reglages.hpp"
#include "donnees/magasin.hpp"

namespace orvath::bureau {

namespace {

// The local offset from UTC as the time zone gives it at the moment asked.
class HorlogeDuSysteme final : public coeur::Horloge {
 public:
  std::int64_t decalage_horaire() const override {
    const time_t maintenant = ::time(nullptr);
    struct tm local {};
    if (::localtime_r(&maintenant, &local) == nullptr) return 0;
    return local.tm_gmtoff;
  }
};

// The coding-agent settings kept in the application context's settings
// store, so that "reglages.plist" has a single writer. The service calls it
// on the master thread, the master state possibly held: the lock order
// (master state, then the application context) is kept.
class ReglagesDeLApp final : public coeur::claude_code::ReglagesDuCompte {
 public:
  explicit ReglagesDeLApp(std::shared_ptr<coeur::AppPartagee> app) : app_(std::move(app)) {}

  std::optional<donnees::ValeurPlist> lire_reglage(std::string_view cle) override {
    std::lock_guard garde(app_->verrou);
    const auto& reglages = app_->contexte.reglages;
    if (!reglages) return std::nullopt;
    return coeur::lire_reglage(*reglages, cle);
  }

  void ecrire_reglage(std::string_view cle, std::optional<donnees::ValeurPlist> valeur) override {
    std::lock_guard garde(app_->verrou);
    const auto& reglages = app_->contexte.reglages;
    if (!reglages) coeur::erreur_fatale("les réglages du compte", "le contexte de l'app n'en a pas");
    if (!coeur::ecrire_reglage(*reglages, cle, std::move(valeur))) {
      journal().warn("les réglages du compte ne s'enregistrent pas");
    }
  }

 private:
  std::shared_ptr<coeur::AppPartagee> app_;
};

void attendre(boost::asio::awaitable<void> operation) {
  boost::asio::io_context contexte(1);
  boost::asio::co_spawn(contexte, std::move(operation), [](std::exception_ptr erreur) {
    if (erreur) coeur::erreur_fatale("le démarrage de la supervision de Claude Code");
  });
  contexte.run();
}

// The relay client's one-time builder: the command line's relay, else the
// relay recorded with the account's identity, else a client without
// address, whose every request fails (there is no built-in relay).
coeur::ConfigRelais config_du_relais(std::optional<SurchargeDuRelais> surcharge,
                                     std::shared_ptr<Plateforme> hote) {
  return [surcharge = std::move(surcharge), hote = std::move(hote)]() -> std::shared_ptr<const coeur::ClientRelais> {
    const auto client = [](std::string_view adresse, protocole::VueOctets cle) {
      return std::make_shared<const coeur::ClientRelais>(coeur::relais::nouveau_client_relais(adresse, cle));
    };
    if (surcharge) return client(surcharge->adresse, surcharge->cle);
    if (hote) {
      auto stockee = coeur::compte::identite_du_coffre(*hote);
      if (stockee && *stockee && !(**stockee).relais.empty()) {
        return client((**stockee).relais, (**stockee).cle_du_relais);
      }
    }
    return client({}, {});
  };
}

}  // namespace

// The started core and the host context of the open account, kept for the
// life of the core; the long-lived tasks hold the context weakly.
struct PlaceDuHote {
  std::mutex verrou;
  std::shared_ptr<coeur::Maitre> maitre;
  std::shared_ptr<ContexteDuCoeur> hote;
};

namespace {

// The services of an open account: the coding-agent supervision, then the
// hook server with its decision delivery. Run whole before the stop, or
// not at all.
void demarrer_les_services(std::shared_ptr<ContexteDuCoeur> hote, const ParametresDuCoeur& parametres,
                           const std::shared_ptr<ArretDuCoeur>& arret, PlaceDuHote& place,
                           EmplacementDuCrochet& emplacement) {
  arret->si_en_marche([&] {
    {
      std::lock_guard garde(place.verrou);
      place.hote = hote;
    }
    // The polling loop keeps the mailbox, the open thread and the
    // communities fresh while the context lives.
    lancer_dans_l_environnement(boucle_de_releve(hote));
    // Without the hook program's path the supervision cannot be reached by
    // the agent: neither it nor the hook server starts for this run.
    const auto crochet = chemin_du_programme_crochet();
    if (!crochet) {
      journal().warn("le chemin du programme est illisible : la supervision de Claude Code ne démarre pas");
      return;
    }
    attendre(demarrer_claude(
        hote->maitre,
        arguments_de_claude(dossier_personnel_de_l_agent(parametres.donnees_demandees, environnement_de_l_agent()),
                            crochet->string())));
    demarrer_le_serveur_crochet(emplacement, parametres.socket, hote->maitre, std::weak_ptr<const void>(hote),
                                SupervisionDuCrochet{accueil_du_crochet_claude(), supervision_des_decisions_claude()},
                                RythmeDeLivraison{}, arret);
  });
}

// The core's threads wired with the desktop's pieces, started unless the
// stop came first (then nothing).
std::optional<CoeurDemarre> lancer_les_fils(const ParametresDuCoeur& parametres, PlaceDuHote& place,
                                            const std::shared_ptr<ArretDuCoeur>& arret) {

  auto pont = coeur::pont::Pont::creer();
  coeur::claude_code::inscrire_claude(*pont);
  auto suivi = std::make_shared<coeur::compte::SuiviDuCompte>();
  coeur::compte::inscrire_etat_du_compte(*pont, suivi);
  auto messagerie = std::make_shared<coeur::messagerie::PlaceDeLaMessagerie>();
  messagerie->apres_enregistrement = parametres.apres_enregistrement_des_recus;
  messagerie->horloge_ms = parametres.horloge_de_la_messagerie;
  if (parametres.avis_de_session_perdue_sans_limite) messagerie->intervalle_des_avis = std::chrono::seconds(0);
  pont->inscrire_famille(coeur::pont::Famille::Messagerie, coeur::messagerie::traitant_de_messagerie(messagerie));
  pont->inscrire_famille(coeur::pont::Famille::Systeme, coeur::messagerie::traitant_du_premier_plan(messagerie));
  pont->inscrire_famille(coeur::pont::Famille::Annonces,
                         coeur::messagerie::traitant_des_annonces_de_messagerie(messagerie));
  coeur::BranchementsDuMaitre branchements;
  branchements.direct_pret = [](const coeur::Minuteries& minuteries) { return minuteries.direct_pret(); };
  pont->brancher(branchements);
  branchements.construire_app = coeur::construire_contexte_app;
  // The vault has no sealer yet: it refuses to write a secret rather than
  // keep it in the clear.
  auto coffre = std::make_shared<coeur::claude_code::CoffreScelle>(parametres.secrets, nullptr);
  branchements.construire_claude = [coffre](const coeur::EntreesDeClaude& entrees,
                                            const coeur::ContexteDuMaitre& contexte) {
    coeur::claude_code::FournituresDeClaude fournitures;
    fournitures.reglages = std::make_shared<ReglagesDeLApp>(entrees.app);
    fournitures.coffre = coffre;
    return coeur::claude_code::constructeur_du_service_claude(std::move(fournitures))(entrees, contexte);
  };

  // The platform object, over the account's folders and local key; a
  // core without them (no folders could be prepared) gets one with empty
  // folders, which opens no account.
  auto compte = parametres.compte ? parametres.compte : std::make_shared<const DossiersDuCompte>();
  auto plateforme = std::make_shared<Plateforme>(compte, parametres.donnees, parametres.temporaire);
  std::shared_ptr<Plateforme> hote_du_compte;
  if (parametres.compte) {
    hote_du_compte = plateforme;
    coeur::compte::HoteDeLOuverture ouverture;
    ouverture.hote = hote_du_compte;
    ouverture.suivi = suivi;
    ouverture.dossier = parametres.compte->zerval;
    ouverture.nom_de_l_appareil = plateforme->nom_de_l_appareil();
    ouverture.apres_ouverture = [messagerie](coeur::ContexteDuMaitre& contexte,
                                             const coeur::compte::MessagerieDuCompte& compte) {
      coeur::messagerie::ouvrir_la_messagerie(messagerie, contexte, compte);
    };
    branchements.ouvrir_le_compte = coeur::compte::ouverture_du_compte(std::move(ouverture));
  }

  // The change feed's subscriber: its request cache and subject set become
  // those of the host context once the account is open.
  auto recepteur = std::make_shared<AbonneDuCoeur>(std::make_shared<CacheDesRequetes>(),
                                                   std::make_shared<SujetsChanges>());

  coeur::Maitre::Parametres p;
  p.dossier = parametres.donnees;
  p.plateforme = plateforme;
  p.horloge = std::make_shared<HorlogeDuSysteme>();
  p.magasin = std::make_shared<donnees::Magasin>();
  p.config_relais = config_du_relais(parametres.relais, hote_du_compte);
  p.abonne = [recepteur, marque = parametres.sujet_marque](std::string_view sujet) {
    recepteur->appliquer_sujets_du_coeur(sujet);
    if (marque) marque(sujet);
  };
  p.branchements = std::make_shared<const coeur::BranchementsDuMaitre>(std::move(branchements));

  std::optional<CoeurDemarre> demarre;
  arret->si_en_marche([&] {
    auto maitre = coeur::Maitre::lancer(std::move(p));
    {
      std::lock_guard garde(place.verrou);
      place.maitre = maitre;
    }
    // Places the bridge's opening on the master thread; returns once it is
    // placed, long before the opening ends. Without the account's folders
    // no opening is wired and the engine's slot stays empty.
    coeur::poster_le_demarrage(*maitre);
    CoeurDemarre coeur;
    coeur.maitre = std::move(maitre);
    coeur.arret = arret;
    coeur.suivi = suivi;
    coeur.compte = hote_du_compte;
    if (parametres.compte) {
      coeur.dossiers = DossiersDuCoeur{parametres.compte->donnees, parametres.compte->zerval,
                                       parametres.compte->secrets, parametres.compte->journal};
    }
    coeur.recepteur = recepteur;
    coeur.messagerie = messagerie;
    demarre = std::move(coeur);
  });
  return demarre;
}

// The start context's launcher: the data folder, the threads, then the
// wait until the core is ready.
boost::asio::awaitable<std::expected<CoeurDemarre, std::string>> lancer_le_coeur(
    ParametresDuCoeur parametres, std::shared_ptr<PlaceDuHote> place, std::shared_ptr<ArretDuCoeur> arret) {
  std::error_code erreur;
  std::filesystem::create_directories(parametres.donnees, erreur);
  if (erreur) co_return std::unexpected(fmt::format("Le dossier de l'app : {}", erreur.message()));
  std::optional<CoeurDemarre> coeur = lancer_les_fils(parametres, *place, arret);
  if (!coeur) co_return std::unexpected(std::string(texte_coeur_arrete));
  auto attente = attendre_le_coeur_pret(coeur->maitre, arret);
  const bool pret = co_await std::move(attente);
  if (!pret) co_return std::unexpected(std::string(texte_coeur_arrete));
  co_return std::move(*coeur);
}

}  // namespace

CoeurDuBureau::~CoeurDuBureau() { arreter(); }

std::unique_ptr<CoeurDuBureau> CoeurDuBureau::demarrer(const ParametresDuCoeur& parametres,
                                                     std::function<void()> pret) {
  std::unique_ptr<CoeurDuBureau> coeur_du_bureau(new CoeurDuBureau());
  coeur_du_bureau->hote_ = std::make_shared<PlaceDuHote>();
  coeur_du_bureau->arret_ = std::make_shared<ArretDuCoeur>();
  coeur_du_bureau->emplacement_ = std::make_shared<EmplacementDuCrochet>();
  coeur_du_bureau->acces_ = std::make_shared<ContexteDeDemarrage>(
      [parametres, place = coeur_du_bureau->hote_, arret = coeur_du_bureau->arret_] {
        return lancer_le_coeur(parametres, place, arret);
      });

  auto [envoi, reception] = CanalDeLOuverture::creer();
  SuitesDeLOuverture suites;
  suites.services = [parametres, arret = coeur_du_bureau->arret_, place = coeur_du_bureau->hote_,
                     emplacement = coeur_du_bureau->emplacement_](std::shared_ptr<ContexteDuCoeur> hote) {
    demarrer_les_services(std::move(hote), parametres, arret, *place, *emplacement);
  };
  suites.sans_compte = [](const SansCompte&) {
    journal().info("pas de compte ouvert sur cet appareil : l'accueil viendra avec la fenêtre");
  };
  suites.erreur = [](const std::string& erreur) { journal().warn("{}", erreur); };
  suites.pret = std::move(pret);
  if (parametres.compte) {
    lancer_dans_l_environnement(ouvrir_au_demarrage(coeur_du_bureau->acces_, coeur_du_bureau->arret_, std::move(envoi)));
  } else {
    envoi.envoyer(IssueDeLOuverture(SansCompte{}));
  }
  lancer_dans_l_environnement(apres_ouverture(std::move(reception), coeur_du_bureau->arret_, std::move(suites)));
  return coeur_du_bureau;
}

std::shared_ptr<coeur::Maitre> CoeurDuBureau::maitre() const {
  if (!hote_) return nullptr;
  std::lock_guard garde(hote_->verrou);
  return hote_->maitre;
}

std::shared_ptr<ContexteDuCoeur> CoeurDuBureau::hote() const {
  if (!hote_) return nullptr;
  std::lock_guard garde(hote_->verrou);
  return hote_->hote;
}

bool CoeurDuBureau::serveur_crochet_demarre() const { return emplacement_ && emplacement_->occupe(); }

void CoeurDuBureau::arreter() {
  // Hook connections arriving from now on are closed unanswered rather
  // than posted to a master thread that is ending; a services start under
  // way ends first, and the opening's tasks post nothing more.
  if (arret_) arret_->annoncer();
  std::shared_ptr<coeur::Maitre> maitre;
  if (hote_) {
    std::lock_guard garde(hote_->verrou);
    hote_->hote.reset();
    maitre = std::move(hote_->maitre);
  }
  // The delivery task reaches the server's slot until the master thread
  // ends: the threads are joined first, the server stopped after.
  if (maitre) maitre->arreter_et_joindre();
  if (emplacement_) {
    emplacement_->vider();
    emplacement_.reset();
  }
}

}  // namespace orvath::bureau
