#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cadriciel/cadre/actions/arbre_de_dispatch.hpp"
#include "cadriciel/cadre/actions/contexte_de_touches.hpp"
#include "cadriciel/cadre/elements/contexte_de_fenetre.hpp"
#include "cadriciel/cadre/elements/element.hpp"
#include "cadriciel/cadre/elements/reserve_de_blocs.hpp"
#include "cadriciel/cadre/elements/style.hpp"

namespace orvath::cadriciel::cadre {

// The general box: a style, children, and what it does with the pointer
// and the keyboard. Built with chained calls, e.g.
//   auto b = div();
//   b->id("ok").style([](Style& s) { s.remplissage = ...; }).survol([](Style& s) { s.fond = ...; })
//    .sur_clic([](const plateforme::BoutonRelache&, ContexteDeFenetre&) { ... });
// States kept across frames (pressed, scroll offset) need an id.
class Div final : public Element {
 public:
  using SurBoutonEnfonce = std::function<void(const plateforme::BoutonEnfonce&, Propagation&, ContexteDeFenetre&)>;
  using SurBoutonRelache = std::function<void(const plateforme::BoutonRelache&, Propagation&, ContexteDeFenetre&)>;
  using SurDeplacement = std::function<void(const plateforme::PointeurDeplace&, Propagation&, ContexteDeFenetre&)>;
  using SurMolette = std::function<void(const plateforme::Molette&, Propagation&, ContexteDeFenetre&)>;
  using SurClic = std::function<void(const plateforme::BoutonRelache&, ContexteDeFenetre&)>;

  Div() = default;
  ~Div() override;
  Div(const Div&) = delete;
  Div& operator=(const Div&) = delete;

  Div& id(std::string id) { id_ = std::move(id); return *this; }
  Style& style() { return style_; }
  Div& style(const std::function<void(Style&)>& f) { f(style_); return *this; }
  Div& enfant(ElementBoite e);
  Div& enfants(std::vector<ElementBoite> e);
  // Before the children it already has.
  Div& enfant_au_debut(ElementBoite e);

  // Changes the style when the box asks for its layout, with the frame
  // (a style that depends on where the box is drawn, e.g. on a value that
  // an ancestor raises while its children are laid out and painted).
  Div& a_la_mise_en_page(std::function<void(Style&, ContexteDeFenetre&)> f) {
    a_la_mise_en_page_.push_back(std::move(f));
    return *this;
  }

  // Styles in a state, applied over the base style when painting.
  Div& survol(RaffinementDeStyle r) { survol_ = std::move(r); return *this; }
  // While the left button pressed on it is held; needs an id.
  Div& actif(RaffinementDeStyle r) { actif_ = std::move(r); return *this; }
  // While its focus handle holds the focus.
  Div& focus(RaffinementDeStyle r) { focus_ = std::move(r); return *this; }
  // While the nearest ancestor of that group is hovered.
  Div& survol_du_groupe(std::string groupe, RaffinementDeStyle r) {
    survols_de_groupe_.emplace_back(std::move(groupe), std::move(r));
    return *this;
  }
  // Names this box as a group for its descendants' group-hover styles.
  Div& groupe(std::string nom) { groupe_ = std::move(nom); return *this; }
  // The boxes painted before this one lose the pointer where it lies.
  Div& occulter() { occultation_ = Occultation::totale; return *this; }

  // The keyboard: a key context, a focus target (focused on a left press),
  // key and action listeners on the focus path.
  Div& contexte(ContexteDeTouches c) { contexte_ = std::move(c); return *this; }
  Div& focalisable(IdFocus f) { focus_cible_ = f; return *this; }
  Div& sur_touche(ArbreDeDispatch::EcouteurDeTouche e) { touches_.push_back(std::move(e)); return *this; }
  Div& sur_action(std::string action, ArbreDeDispatch::EcouteurDAction e) {
    actions_.emplace_back(std::move(action), std::move(e));
    return *this;
  }
  Div& sur_saisie(ArbreDeDispatch::EcouteurDeSaisie e) { saisies_.push_back(std::move(e)); return *this; }

  // The pointer, while over this box: bubbling listeners by default, the
  // capture phase with the `capturer_` forms.
  Div& sur_bouton_enfonce(SurBoutonEnfonce e) { enfonces_.push_back({Phase::remontee, std::move(e)}); return *this; }
  Div& capturer_bouton_enfonce(SurBoutonEnfonce e) { enfonces_.push_back({Phase::capture, std::move(e)}); return *this; }
  Div& sur_bouton_relache(SurBoutonRelache e) { relaches_.push_back({Phase::remontee, std::move(e)}); return *this; }
  Div& capturer_bouton_relache(SurBoutonRelache e) { relaches_.push_back({Phase::capture, std::move(e)}); return *this; }
  Div& sur_deplacement(SurDeplacement e) { deplacements_.push_back({Phase::remontee, std::move(e)}); return *this; }
  Div& capturer_deplacement(SurDeplacement e) { deplacements_.push_back({Phase::capture, std::move(e)}); return *this; }
  Div& sur_molette(SurMolette e) { molettes_.push_back({Phase::remontee, std::move(e)}); return *this; }
  Div& capturer_molette(SurMolette e) { molettes_.push_back({Phase::capture, std::move(e)}); return *this; }
  // A left press and release both on this box; needs an id.
  Div& sur_clic(SurClic e) { clics_.push_back(std::move(e)); return *this; }
  // A button released anywhere in the window, over this box or not (ends a
  // press that began on it).
  Div& sur_relache_partout(SurBoutonRelache e) { relaches_partout_.push_back(std::move(e)); return *this; }
  // The pointer came over the box (true) or left it (false).
  using SurSurvol = std::function<void(bool, ContexteDeFenetre&)>;
  Div& sur_survol(SurSurvol e) { survols_.push_back(std::move(e)); return *this; }

  // Built and dropped at every frame: from the thread's reserve.
  static void* operator new(std::size_t taille) {
    return taille == sizeof(Div) ? ReserveDeBlocs<sizeof(Div)>::prendre() : ::operator new(taille);
  }
  static void operator delete(void* p, std::size_t taille) {
    if (taille == sizeof(Div)) ReserveDeBlocs<sizeof(Div)>::rendre(p);
    else ::operator delete(p);
  }

  IdNoeud demander_mise_en_page(ContexteDeFenetre& cx) override;
  void pre_peindre(const Bornes& bornes, ContexteDeFenetre& cx) override;
  void peindre(const Bornes& bornes, ContexteDeFenetre& cx) override;

  // How far lines of a notched wheel scroll, in pixels.
  static constexpr float pixels_par_ligne = 20;

 private:
  template <class F>
  struct Ecouteur {
    Phase phase;
    F f;
  };
  struct Defilement {
    float x = 0;
    float y = 0;
  };
  bool a_besoin_d_une_zone() const;
  bool a_un_noeud_de_dispatch() const;
  bool est_active() const { return enfonce_ && *enfonce_; }
  void ecouter(ContexteDeFenetre& cx);
  // The style painted: the base style itself, or, when a state style
  // holds, `copie` made from it with those applied.
  const Style& style_peint(ContexteDeFenetre& cx, std::optional<Style>& copie) const;

  std::optional<std::string> id_;
  Style style_;
  std::vector<std::function<void(Style&, ContexteDeFenetre&)>> a_la_mise_en_page_;
  ElementBoite premier_;
  Element* dernier_ = nullptr;
  RaffinementDeStyle survol_, actif_, focus_;
  std::vector<std::pair<std::string, RaffinementDeStyle>> survols_de_groupe_;
  std::optional<std::string> groupe_;
  Occultation occultation_ = Occultation::aucune;
  std::optional<ContexteDeTouches> contexte_;
  std::optional<IdFocus> focus_cible_;
  std::vector<ArbreDeDispatch::EcouteurDeTouche> touches_;
  std::vector<std::pair<std::string, ArbreDeDispatch::EcouteurDAction>> actions_;
  std::vector<ArbreDeDispatch::EcouteurDeSaisie> saisies_;
  std::vector<Ecouteur<SurBoutonEnfonce>> enfonces_;
  std::vector<Ecouteur<SurBoutonRelache>> relaches_;
  std::vector<Ecouteur<SurDeplacement>> deplacements_;
  std::vector<Ecouteur<SurMolette>> molettes_;
  std::vector<SurClic> clics_;
  std::vector<SurBoutonRelache> relaches_partout_;
  std::vector<SurSurvol> survols_;

  // From one phase to the next. The children's nodes are this node's
  // children in the layout tree, in the same order; their bounds are
  // moved by the scroll offset (`decalage_x_`, `decalage_y_`).
  IdNoeud noeud_ = 0;
  float decalage_x_ = 0;
  float decalage_y_ = 0;
  std::optional<IdZone> zone_;
  std::shared_ptr<bool> enfonce_;
  std::shared_ptr<Defilement> defilement_;
  float defilement_max_x_ = 0;
  float defilement_max_y_ = 0;
};

std::unique_ptr<Div> div();

}  // namespace orvath::cadriciel::cadre
