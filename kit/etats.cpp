#include "kit/etats.hpp"

#include "cadriciel/cadre/elements/contexte_de_fenetre.hpp"

namespace orvath::kit {

namespace cadre = cadriciel::cadre;

EtatDAppui use_press_state(const std::string& id, cadre::ContexteDeFenetre& cx) {
  auto p = cx.etat<bool>(id + "/p-press", false);
  return {*p, p};
}

void track_press(cadre::Div& boite, std::shared_ptr<bool> poignee) {
  boite.sur_bouton_enfonce([poignee](const cadriciel::plateforme::BoutonEnfonce& b, cadre::Propagation&,
                                     cadre::ContexteDeFenetre& cx) {
    if (b.bouton != cadriciel::plateforme::BoutonSouris::gauche || *poignee) return;
    *poignee = true;
    cx.demander_image();
  });
  boite.sur_relache_partout([poignee](const cadriciel::plateforme::BoutonRelache&, cadre::Propagation&,
                                      cadre::ContexteDeFenetre& cx) {
    if (!*poignee) return;
    *poignee = false;
    cx.demander_image();
  });
}

EtatDeSurvol hover_state(const std::string& id, cadre::ContexteDeFenetre& cx) {
  auto p = cx.etat<bool>(id + "/p-hover", false);
  return {*p, p};
}

void track_hover(cadre::Div& boite, std::shared_ptr<bool> poignee) {
  boite.sur_survol([poignee](bool survole, cadre::ContexteDeFenetre& cx) {
    *poignee = survole;
    cx.demander_image();
  });
}

DerniereValeur last_value_state(const std::string& id, std::uint64_t valeur, cadre::ContexteDeFenetre& cx) {
  struct Stockee {
    bool connue = false;
    DerniereValeur v;
  };
  auto s = cx.etat<Stockee>(id);
  if (!s->connue) *s = {true, {valeur, false}};
  else if (s->v.valeur != valeur) s->v = {valeur, true};
  return s->v;
}

}  // namespace orvath::kit
