#include "bureau/programme.hpp"

#include <signal.h>

#include <fmt/format.h>

#include "bureau/application_sans_fenetre.hpp"
#include "bureau/dossiers.hpp"
#include "bureau/entrees_sorties.hpp"
#include "bureau/instance.hpp"
#include "bureau/journal.hpp"
#include "bureau/ligne_de_commande.hpp"
#include "bureau/plantage.hpp"

namespace orvath::bureau {

int executer_orvath(std::span<const std::string> arguments) {
  // Sockets are written with MSG_NOSIGNAL; this covers the standard streams.
  ::signal(SIGPIPE, SIG_IGN);

  const LigneDeCommande ligne = analyser_ligne_de_commande(arguments);
  const OptionsDeDemarrage& options = ligne.options;
  const EnvironnementDesDossiers environnement = environnement_des_dossiers();

  fixer_fichiers_de_plantage(liste_de_plantage(journal_du_programme(options, environnement), ligne.journal));
  installer_crochet_de_plantage();
  if (ligne.essai_plantage) paniquer("le plantage d'essai demandé par --essai-plantage");
  fixer_drapeaux_d_essai(ligne.drapeaux);
  installer_journal(reglages_du_processus(ligne.journal));

  auto [envoyeur, recepteur] = CanalDePorte::creer();

  // The lock, then the door or the hand-over.
  Descripteur verrou;
  const auto dossier = dossier_d_instance(options, dossiers_de_donnees(environnement), environnement_d_instance());
  if (dossier) {
    IssueDuVerrou issue = prendre_le_verrou(*dossier);
    switch (issue.genre) {
      case IssueDuVerrou::Genre::occupe: {
        // Only the deep link travels; every other option of this copy is dropped.
        auto passe = passer_la_main(dossier->chemin, options.lien);
        if (passe) {
          journal().warn("Orvath est déjà ouverte sur ces données : la main lui est passée");
          return 0;
        }
        if (passe.error() == texte_porte_d_un_autre) {
          // Whoever holds that port gets neither the token nor the link.
          journal().error("la porte de ces données appartient à un autre utilisateur : rien ne lui est envoyé, "
                          "cette copie s'arrête");
          ecrire_tout(2, "La porte d'Orvath sur ces données appartient à un autre utilisateur : rien ne lui est "
                         "envoyé.\n");
          return 3;
        }
        journal().error("Orvath est déjà ouverte sur ces données, mais ne répond pas ({}) : cette copie s'arrête",
                        passe.error());
        ecrire_tout(2, "Orvath est déjà ouverte sur ces données, mais ne répond pas.\n");
        return 3;
      }
      case IssueDuVerrou::Genre::pris: {
        verrou = std::move(issue.verrou);
        bloquer_signaux_de_fin();
        if (auto porte = ouvrir_porte(dossier->chemin, envoyeur); !porte) {
          // An old door file would send later copies to a stale port.
          retirer_fichier_de_porte(dossier->chemin);
          journal().warn("les copies suivantes ne pourront pas passer la main : {}", porte.error());
        }
        break;
      }
      case IssueDuVerrou::Genre::echec:
        // Without the lock a second copy could open the same account beside
        // this one.
        journal().error("le verrou du dossier de données ne se prend pas ({}) : cette copie s'arrête", issue.erreur);
        ecrire_tout(2, fmt::format("Orvath ne peut pas verrouiller son dossier de données ({}) : elle s'arrête.\n",
                                   issue.erreur));
        return 1;
    }
  }
  bloquer_signaux_de_fin();
  envoyeur.lacher();  // the door thread holds its own

  const int statut = lancer_sans_fenetre(options, std::move(recepteur), arguments.subspan(arguments.empty() ? 0 : 1));
  // The door file goes while the lock is still held: it cannot be a later
  // copy's.
  if (verrou.valide()) retirer_fichier_de_porte(dossier->chemin);
  verrou.fermer();
  return statut;
}

}  // namespace orvath::bureau
