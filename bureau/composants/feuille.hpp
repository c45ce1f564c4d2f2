#pragma once

// The two shared containers of the screens.
//
// `Carte`: a box prepared with its styles by its maker, which receives its
// children when it is drawn.
//
// `Feuille`: a modal panel drawn above the whole window on a veil, keeping
// the keyboard focus inside it, entering with a spring and leaving with a
// short exit; the veil (while the sheet is not closing) and the Escape key
// dismiss it:
//
//   Feuille f("feuille-invitation", kit::PSheetTitle{"Inviter", "", "Fermer"});
//   f.largeur = 560;
//   f.contenu.push_back(std::move(formulaire));
//   f.sur_fermeture = [entite](Application& app) { ... fermer_en_douceur ... };
//   f.fermeture = vue.fermeture.fermeture;
//   page->enfant(std::move(f).element());
//
// The focus handle lives in the element state under (id, "focus"). GUI
// thread; the theme must be installed.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cadriciel/cadre/app/application.hpp"
#include "cadriciel/cadre/elements/div.hpp"
#include "kit/sheet.hpp"

namespace orvath::composants {

struct Carte {
  std::unique_ptr<cadriciel::cadre::Div> boite;
  std::vector<cadriciel::cadre::ElementBoite> enfants;

  // The prepared box with the children appended, in order.
  std::unique_ptr<cadriciel::cadre::Div> element() &&;
};

struct Feuille {
  std::string id;
  kit::PSheetTitle en_tete;
  std::vector<cadriciel::cadre::ElementBoite> contenu;
  std::function<void(cadriciel::cadre::Application&)> sur_fermeture;
  float largeur = 560;
  bool fermeture = false;

  Feuille(std::string id_, kit::PSheetTitle en_tete_) : id(std::move(id_)), en_tete(std::move(en_tete_)) {}

  // A deferred overlay over the whole window.
  cadriciel::cadre::ElementBoite element() &&;
};

}  // namespace orvath::composants
