#include "bureau/fenetre_principale.hpp"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

#include "bureau/composants/sol/pseudo.hpp"
#include "bureau/journal.hpp"
#include "bureau/mouvement.hpp"
#include "bureau/ressources/source_de_ressources.hpp"
#include "cadriciel/cadre/app/application.hpp"
#include "cadriciel/cadre/app/fenetre_du_cadre.hpp"
#include "coeur/fil/fil_nomme.hpp"
#include "kit/apparence.hpp"
#include "kit/correctifs/rendu_gpu/rendu_du_cadre.hpp"
#include "kit/ground.hpp"
#include "kit/theme.hpp"

namespace orvath::bureau {

namespace cadre = cadriciel::cadre;
namespace plateforme = cadriciel::plateforme;

namespace {

constexpr plateforme::Taille taille_voulue{1240, 820};
constexpr plateforme::Taille taille_minimale{960, 600};

}  // namespace

bool affichage_disponible() {
  const auto nomme = [](const char* variable) {
    const char* valeur = std::getenv(variable);
    return valeur != nullptr && *valeur != '\0';
  };
  return nomme("WAYLAND_DISPLAY") || nomme("DISPLAY");
}

plateforme::OptionsDeFenetre options_de_la_fenetre_principale(const std::optional<plateforme::Ecran>& ecran,
                                                              bool en_arriere_plan) {
  plateforme::OptionsDeFenetre o;
  o.titre = "Orvath";
  o.identifiant_application = "orvath";
  o.taille_minimale = taille_minimale;
  if (ecran) {
    const plateforme::Rectangle& l = ecran->limites;
    o.taille = {std::min(taille_voulue.largeur, l.taille.largeur), std::min(taille_voulue.hauteur, l.taille.hauteur)};
    o.origine = plateforme::Point{l.origine.x + (l.taille.largeur - o.taille.largeur) / 2,
                                  l.origine.y + (l.taille.hauteur - o.taille.hauteur) / 2};
  } else {
    o.taille = taille_voulue;
    o.origine = plateforme::Point{0, 0};
  }
  // Without a compositing manager an X11 window cannot be transparent: the
  // window is opaque and the window system draws its frame.
  o.decorations = plateforme::DecorationsVoulues::serveur;
  o.fond = plateforme::Fond::opaque;
  o.afficher = !en_arriere_plan;
  o.donner_le_focus = !en_arriere_plan;
  return o;
}

std::expected<void, std::string> executer_l_interface(const OptionsDeDemarrage& options,
                                                      const sigset_t& signaux_de_fin) {
  auto ouverte = plateforme::ouvrir_plateforme();
  if (!ouverte) return std::unexpected("le système de fenêtres ne s'ouvre pas : " + ouverte.error().message);
  std::unique_ptr<plateforme::Plateforme> systeme = std::move(*ouverte);

  auto texte = kit::rendu_gpu::RendererTextSystem::creer();
  if (!texte) return std::unexpected("le système de texte ne s'ouvre pas : " + texte.error().message);
  kit::rendu_gpu::PolicesDuRendu polices(*texte);
  SourceDeRessources ressources;

  {
    // Dropped in reverse order: the renderer, the window, then the
    // application.
    cadre::Application app(*systeme);
    app.fixer_registre_de_polices(&polices);
    app.fixer_source_d_actifs(&ressources);
    kit::install_theme(app);
    if (auto r = composants::enregistrer_les_polices_des_pseudos(app); !r)
      journal().warn("Les polices des pseudos ne s'enregistrent pas : {}", r.error());
    if (options.moins_d_animations) {
      kit::set_reduced_motion(true, app);
    } else {
      mouvement_du_systeme(app);
    }
    if (options.mode == ModeDeCouleur::sombre) kit::remplacer_le_theme(app, kit::PTheme::built_in(true));

    cadre::CarteDesTouches carte;
    std::unique_ptr<cadre::FenetreDuCadre> fenetre;
    std::unique_ptr<kit::rendu_gpu::RenduDuCadre> rendu;
    auto f = cadre::FenetreDuCadre::ouvrir(
        app, carte, options_de_la_fenetre_principale(systeme->ecran_principal(), options.arriere_plan));
    if (!f) return std::unexpected("la fenêtre principale ne s'ouvre pas : " + f.error().message);
    fenetre = std::move(*f);
    auto r = kit::rendu_gpu::RenduDuCadre::pour_fenetre(fenetre->fenetre(), *texte);
    if (!r) return std::unexpected("le rendu de la fenêtre principale ne démarre pas : " + r.error().chaine());
    rendu = std::move(*r);
    fenetre->fixer_rendu(rendu.get());
    fenetre->fixer_systeme_de_texte(rendu.get());
    fenetre->vue = [&app] {
      auto fond = kit::ground_backdrop(app);
      fond->style([](cadre::Style& s) {
        s.largeur = cadre::Dimension::pourcent(100);
        s.hauteur = cadre::Dimension::pourcent(100);
      });
      return fond;
    };
    // Closing the window ends the program the way an end signal does.
    fenetre->fenetre().sur_fermeture = [] { ::kill(::getpid(), SIGTERM); };
    fenetre->redessiner();

    // The end signals stop the loop from a thread of their own.
    plateforme::Plateforme* p = systeme.get();
    auto attente = coeur::lancer_fil("orvath-signaux", coeur::pile_par_defaut, [p, signaux = signaux_de_fin] {
      int recu = 0;
      while (::sigwait(&signaux, &recu) != 0) {
      }
      journal().info("fin demandée par le signal {}", recu);
      p->boucle().publier([p] { p->quitter(); });
    });
    if (!attente) return std::unexpected("l'attente des signaux ne démarre pas : " + attente.error().message());
    journal().info("fenêtre principale ouverte");
    systeme->executer([] {});
    attente->joindre();

    fenetre->fixer_rendu(nullptr);
    fenetre->fixer_systeme_de_texte(nullptr);
    rendu.reset();
    fenetre.reset();
  }
  return {};
}

}  // namespace orvath::bureau
