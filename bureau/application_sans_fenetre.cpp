#include "bureau/application_sans_fenetre.hpp"

#include <signal.h>
#include <unistd.h>

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bureau/coeur/branchement_du_coeur.hpp"
#include "bureau/demarrage.hpp"
#include "bureau/entrees_sorties.hpp"
#include "bureau/fenetre_principale.hpp"
#include "bureau/exemple/demarrer_exemple.hpp"
#include "bureau/journal.hpp"
#include "bureau/serveur_crochet.hpp"
#include "bureau/surveillance_du_compte.hpp"
#include "coeur/maitre.hpp"
#include "coeur/fil/fil_nomme.hpp"

namespace orvath::bureau {

namespace {

sigset_t signaux_de_fin() {
  sigset_t signaux;
  sigemptyset(&signaux);
  sigaddset(&signaux, SIGINT);
  sigaddset(&signaux, SIGTERM);
  sigaddset(&signaux, SIGHUP);
  return signaux;
}

void noter_message(const MessageDePorte& message) {
  if (message.genre == MessageDePorte::Genre::montrer) {
    journal().info("porte : la fenêtre principale est demandée");
  } else {
    journal().info("porte : lien à ouvrir {}", message.lien);
  }
}

// Takes the door's messages for as long as a sender exists.
void ecouter_la_porte(CanalDePorte::Recepteur porte) {
  while (auto message = porte.recevoir()) noter_message(*message);
}

}  // namespace

void bloquer_signaux_de_fin() {
  const sigset_t signaux = signaux_de_fin();
  ::pthread_sigmask(SIG_BLOCK, &signaux, nullptr);
}

int lancer_sans_fenetre(const OptionsDeDemarrage& options, CanalDePorte::Recepteur porte,
                        std::span<const std::string> arguments) {
  // The command line's own link comes before any link of the door.
  if (options.lien) noter_message(MessageDePorte::vers(*options.lien));
  auto ecoute = coeur::lancer_fil("orvath-ecoute-porte", coeur::pile_par_defaut,
                                  [porte = std::move(porte)]() mutable { ecouter_la_porte(std::move(porte)); });
  if (ecoute) {
    ecoute->detacher();
  } else {
    journal().warn("les messages de la porte ne seront pas lus : {}", ecoute.error().message());
  }

  // Stopped (threads joined, hook socket removed) before this function
  // returns, whatever way the wait ends, the account's opening included.
  std::unique_ptr<CoeurDuBureau> coeur_du_bureau;
  // The sample mode's models, in place of the core's; dropped before the
  // exit, which ends the sample thread.
  std::optional<modeles::Modeles> modeles_d_exemple;
  if (options.exemple) {
    auto modeles = exemple::demarrer_exemple(std::make_shared<SujetsChanges>());
    if (!modeles) {
      ecrire_tout(2, modeles.error() + "\n");
      return 1;
    }
    modeles_d_exemple = std::move(*modeles);
    journal().info("mode exemple : données d'exemple en mémoire, sans compte, cœur ni relais");
  } else {
    const PreparationDuCompte preparation = preparer_le_compte(options, environnement_des_dossiers());
    auto relais = verifier_relais_d_essai(options.relais);
    if (!relais) {
      ecrire_tout(2, relais.error() + "\n");
      return 2;
    }
    if (preparation.erreur) {
      journal().warn("le compte ne s'ouvre pas : {}", *preparation.erreur);
    } else if (preparation.presence.genre == PresenceDuCompte::Genre::illisible) {
      journal().warn("le compte ne s'ouvre pas : {}", preparation.presence.erreur);
    } else if (preparation.presence.genre == PresenceDuCompte::Genre::absent) {
      journal().info("pas encore de compte sur cet appareil : l'accueil viendra avec la fenêtre");
    } else {
      journal().info("compte présent sur cet appareil");
      ParametresDuCoeur parametres;
      parametres.donnees = preparation.dossiers->donnees;
      parametres.secrets = preparation.dossiers->secrets;
      if (const char* temporaire = std::getenv("TMPDIR"); temporaire != nullptr && *temporaire != '\0') {
        parametres.temporaire = std::filesystem::path(temporaire);
      }
      parametres.socket = chemin_du_socket_crochet();
      if (const auto* demande = dossier_donnees_demande()) parametres.donnees_demandees = demande->string();
      parametres.compte = preparation.dossiers;
      parametres.relais = *relais;
      // The opening goes on while this thread waits for the end signals;
      // the start is over when the opening's follow-up says so.
      coeur_du_bureau = CoeurDuBureau::demarrer(parametres, [] { journal().info(texte_pret); });
    }
  }

  // Stopped before the core, so that its last request finds it running.
  std::unique_ptr<SurveillantDuCompte> surveillant;
  if (coeur_du_bureau) {
    SurveillanceDuCompte surveillance;
    surveillance.demander_etat = [maitre = coeur_du_bureau->maitre()]() -> std::optional<std::string> {
      if (!maitre) return std::nullopt;
      boost::asio::io_context contexte(1);
      std::optional<std::string> reponse;
      boost::asio::co_spawn(contexte, coeur::requete_nommee(*maitre, "compte.etat", "{}"),
                            [&](std::exception_ptr e, std::string texte) {
                              if (!e) reponse = std::move(texte);
                            });
      contexte.run();
      return reponse;
    };
    surveillance.relancer = [copie = std::vector<std::string>(arguments.begin(), arguments.end())] {
      relancer_le_programme(copie);
    };
    surveillance.quitter = [] { ::kill(::getpid(), SIGTERM); };
    surveillant = SurveillantDuCompte::lancer(std::move(surveillance));
  }

  if (!coeur_du_bureau) journal().info(texte_pret);
  const sigset_t signaux = signaux_de_fin();
  // With a display the main window runs until it closes or an end signal
  // comes; without one (or when it cannot open) the program waits for the
  // signal alone.
  bool fini = false;
  if (affichage_disponible()) {
    if (auto interface = executer_l_interface(options, signaux)) {
      fini = true;
    } else {
      journal().error("{} : Orvath continue sans fenêtre", interface.error());
    }
  }
  if (!fini) {
    int recu = 0;
    while (::sigwait(&signaux, &recu) != 0) {
    }
    journal().info("fin demandée par le signal {}", recu);
  }
  surveillant.reset();
  if (coeur_du_bureau) coeur_du_bureau->arreter();
  modeles_d_exemple.reset();
  return 0;
}

}  // namespace orvath::bureau
