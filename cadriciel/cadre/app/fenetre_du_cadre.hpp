#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>

#include "cadriciel/cadre/actions/arbre_de_dispatch.hpp"
#include "cadriciel/cadre/app/application.hpp"
#include "cadriciel/plateforme/fenetre.hpp"

namespace orvath::cadriciel::cadre {

// A window of the framework over a platform window: at each frame it
// rebuilds the dispatch tree through `construire`, and it hands the
// platform's keystrokes to that tree as updates of the application.
class FenetreDuCadre {
 public:
  static std::expected<std::unique_ptr<FenetreDuCadre>, Erreur> ouvrir(Application& app,
                                                                        const CarteDesTouches& carte,
                                                                        const plateforme::OptionsDeFenetre& options);
  ~FenetreDuCadre();

  // The frame's building: key contexts, focus targets, listeners.
  std::function<void(ArbreDeDispatch&)> construire;

  plateforme::Fenetre& fenetre() { return *fenetre_; }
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

  Application& app_;
  ArbreDeDispatch arbre_;
  std::unique_ptr<plateforme::Fenetre> fenetre_;
  bool construit_ = false;
  std::optional<plateforme::IdMinuterie> attente_;
};

}  // namespace orvath::cadriciel::cadre
