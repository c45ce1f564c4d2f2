#include "kit/apparence.hpp"

namespace orvath::kit {

void garder_les_reglages(const PTheme& depuis, PTheme& vers) {
  vers.reduced_motion = depuis.reduced_motion;
  vers.opaque = depuis.opaque;
  vers.flat_mode = depuis.flat_mode;
}

void rebuild_theme(bool dark, Application& app) {
  const PTheme* ancien = app.global<PTheme>();
  std::optional<PGroundSpec> sol;
  std::optional<Couleur> teinte;
  if (ancien && ancien->custom_ground) sol = ancien->ground;
  if (ancien && ancien->custom_accent) teinte = ancien->custom_accent->tint;
  PTheme t = apply_accent(sol ? PTheme::from_ground(*sol) : PTheme::built_in(dark), teinte);
  if (ancien) garder_les_reglages(*ancien, t);
  remplacer_le_theme(app, std::move(t));
}

void follow_window_appearance(cadriciel::cadre::FenetreDuCadre& fenetre, Application& app) {
  rebuild_theme(cadriciel::plateforme::est_sombre(fenetre.fenetre().apparence()), app);
  fenetre.observer_l_apparence([](cadriciel::plateforme::Apparence a, Application& app) {
    rebuild_theme(cadriciel::plateforme::est_sombre(a), app);
    return true;
  });
}

void set_reduced_motion(bool reduit, Application& app) {
  if (PTheme::global(app).reduced_motion == reduit) return;
  app.mettre_a_jour_global<PTheme>([reduit](PTheme& t, Application&) { t.reduced_motion = reduit; });
  app.redessiner_les_fenetres();
}

}  // namespace orvath::kit
