#pragma once

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "cadriciel/cadre/actions/arbre_de_dispatch.hpp"
#include "cadriciel/cadre/app/application.hpp"
#include "cadriciel/cadre/elements/contexte_de_fenetre.hpp"
#include "cadriciel/cadre/elements/element.hpp"
#include "cadriciel/cadre/scene/rendu.hpp"
#include "cadriciel/plateforme/fenetre.hpp"

namespace orvath::cadriciel::cadre {

// A window of the framework over a platform window: at each frame it
// builds the element tree from `vue`, lays it out, prepares and paints it
// (which rebuilds the dispatch tree), hands the scene to the renderer and
// sets the cursor; it hands the platform's keystrokes to the dispatch tree
// and the pointer to the frame's listeners, as updates of the
// application. Without a view, `construire` alone builds the dispatch
// tree.
class FenetreDuCadre {
 public:
  static std::expected<std::unique_ptr<FenetreDuCadre>, Erreur> ouvrir(Application& app,
                                                                        const CarteDesTouches& carte,
                                                                        const plateforme::OptionsDeFenetre& options);
  ~FenetreDuCadre();

  // The frame's building: key contexts, focus targets, listeners.
  std::function<void(ArbreDeDispatch&)> construire;
  // The frame's root element.
  std::function<ElementBoite()> vue;
  // Both outlive the window; none: nothing drawn, text takes no room.
  void fixer_rendu(Rendu* rendu) { rendu_ = rendu; }
  void fixer_systeme_de_texte(SystemeDeTexte* texte) { contexte_.fixer_systeme_de_texte(texte); }
  ContexteDeFenetre& contexte() { return contexte_; }

  plateforme::Fenetre& fenetre() { return *fenetre_; }
  Application& application() { return app_; }

  // Observers of the window's appearance (light, dark and their vibrant
  // forms), called on the GUI thread as one update when it changes; an
  // observer that answers false is dropped.
  void observer_l_apparence(std::function<bool(plateforme::Apparence, Application&)> observateur);
  ArbreDeDispatch& dispatch() { return arbre_; }
  // Moves the focus and asks for a frame.
  void focaliser(IdFocus id);
  void redessiner() { fenetre_->demander_image(); }
  // Rebuilds the tree now (the frame's painting).
  void dessiner();

 private:
  FenetreDuCadre(Application& app, const CarteDesTouches& carte, std::unique_ptr<plateforme::Fenetre> f);
  bool entree(const plateforme::EvenementDEntree& e);
  void armer_l_attente();
  // A frame the painting asked for at a later time (a tooltip's delay).
  void armer_l_echeance_d_image();
  // After a frame: the focused input's channel to the platform window, and
  // the observations of the entities shown.
  void apres_l_image();

  Application& app_;
  ArbreDeDispatch arbre_;
  ContexteDeFenetre contexte_{arbre_};
  Rendu* rendu_ = nullptr;
  plateforme::Curseur curseur_ = plateforme::Curseur::fleche;
  std::unique_ptr<plateforme::Fenetre> fenetre_;
  bool construit_ = false;
  std::optional<plateforme::IdMinuterie> attente_;
  std::optional<plateforme::IdMinuterie> echeance_;
  std::vector<std::function<bool(plateforme::Apparence, Application&)>> observateurs_d_apparence_;
  // The entities the last frame showed, each observed while shown.
  std::map<IdEntite, Abonnement> observations_;
  Abonnement inscription_;
};

}  // namespace orvath::cadriciel::cadre
