#include "bureau/mouvement.hpp"

#include "bureau/processus.hpp"
#include "donnees/utf8.hpp"
#include "kit/apparence.hpp"
#include "kit/theme.hpp"

namespace orvath::bureau {

namespace {

std::string_view rogner(std::string_view s) {
  const auto blanc = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && blanc(s.front())) s.remove_prefix(1);
  while (!s.empty() && blanc(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

bool animations_systeme_coupees() {
  LancementDeProcessus l;
  l.programme = "gsettings";
  l.arguments = {"get", "org.gnome.desktop.interface", "enable-animations"};
  const auto sortie = executer_processus(l);
  if (!sortie || !sortie->termine || sortie->statut != 0) return false;
  // Invalid bytes would be replaced before the comparison; a text holding
  // any cannot read "false".
  if (!donnees::est_utf8_valide(sortie->sortie)) return false;
  return rogner(sortie->sortie) == "false";
}

MouvementDuSysteme::~MouvementDuSysteme() {
  if (vivante) vivante->store(false);
  if (sonde && sonde->joignable()) sonde->joindre();
}

MouvementDuSysteme& mouvement_du_systeme(cadriciel::cadre::Application& app) {
  if (auto* existant = app.global<MouvementDuSysteme>()) return *existant;
  app.fixer_global(MouvementDuSysteme{});
  MouvementDuSysteme& global = *app.global<MouvementDuSysteme>();
  auto* boucle = &app.plateforme().boucle();
  auto fil = coeur::lancer_fil("orvath-mouvement", coeur::pile_par_defaut,
                               [coupe = global.coupe, vivante = global.vivante, boucle, app = &app] {
                                 const bool reponse = animations_systeme_coupees();
                                 coupe->store(reponse);
                                 boucle->publier([vivante, app, reponse] {
                                   if (vivante->load() && app->global<kit::PTheme>() != nullptr) kit::set_reduced_motion(reponse, *app);
                                 });
                               });
  if (fil) global.sonde = std::make_shared<coeur::FilNomme>(std::move(*fil));
  return global;
}

}  // namespace orvath::bureau
