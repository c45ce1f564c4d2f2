#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cadriciel/cadre/actions/arbre_de_dispatch.hpp"
#include "cadriciel/cadre/actions/contexte_de_touches.hpp"
#include "cadriciel/cadre/elements/accessibilite.hpp"
#include "cadriciel/cadre/elements/contexte_de_fenetre.hpp"
#include "cadriciel/cadre/elements/defilement.hpp"
#include "cadriciel/cadre/elements/element.hpp"
#include "cadriciel/cadre/elements/reserve_de_blocs.hpp"
#include "cadriciel/cadre/elements/style.hpp"

namespace orvath::cadriciel::cadre {

// A click: a left press and release on the same box, or Enter or Space on
// the box holding the keyboard focus (then at the box's centre, one click).
struct Clic {
  plateforme::Point position;
  int nombre_de_clics = 1;
  plateforme::Modificateurs modificateurs;
  bool au_clavier = false;
};

// How long the pointer rests on a box before its tooltip shows, and where
// the tooltip goes from the pointer.
inline constexpr std::chrono::milliseconds delai_d_info_bulle{500};
inline constexpr float decalage_d_info_bulle = 20;

// The general box: a style, children, and what it does with the pointer
// and the keyboard. Built with chained calls, e.g.
//   auto b = div();
//   b->id("ok").style([](Style& s) { s.remplissage = ...; }).survol([](Style& s) { s.fond = ...; })
//    .sur_clic([](const Clic&, ContexteDeFenetre&) { ... });
// States kept across frames (pressed, scroll offset, tab stop, tooltip)
// need an id.
class Div final : public Element {
 public:
  using SurBoutonEnfonce = std::function<void(const plateforme::BoutonEnfonce&, Propagation&, ContexteDeFenetre&)>;
  using SurBoutonRelache = std::function<void(const plateforme::BoutonRelache&, Propagation&, ContexteDeFenetre&)>;
  using SurDeplacement = std::function<void(const plateforme::PointeurDeplace&, Propagation&, ContexteDeFenetre&)>;
  using SurMolette = std::function<void(const plateforme::Molette&, Propagation&, ContexteDeFenetre&)>;
  using SurClic = std::function<void(const Clic&, ContexteDeFenetre&)>;
  using SurGlissement = std::function<void(const plateforme::PointeurDeplace&, ContexteDeFenetre&)>;
  // Builds the tooltip's content each frame it shows.
  using ConstructeurDInfoBulle = std::function<ElementBoite(ContexteDeFenetre&)>;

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
  // While it holds the focus and the keyboard brought it there.
  Div& focus_visible(RaffinementDeStyle r) { focus_visible_ = std::move(r); return *this; }
  // While the nearest ancestor of that group is pressed (it needs an id).
  Div& actif_du_groupe(std::string groupe, RaffinementDeStyle r) {
    actifs_de_groupe_.emplace_back(std::move(groupe), std::move(r));
    return *this;
  }
  // While the nearest ancestor of that group is hovered.
  Div& survol_du_groupe(std::string groupe, RaffinementDeStyle r) {
    survols_de_groupe_.emplace_back(std::move(groupe), std::move(r));
    return *this;
  }
  // Names this box as a group for its descendants' group-hover styles.
  Div& groupe(std::string nom) { groupe_ = std::move(nom); return *this; }
  // The boxes painted before this one lose the pointer where it lies.
  Div& occulter() { occultation_ = Occultation::totale; return *this; }
  // A scrolling box keeps its position in this handle (its owner's)
  // instead of its element state; it needs no id then.
  Div& defilement(std::shared_ptr<PoigneeDeDefilement> poignee) {
    poignee_ = std::move(poignee);
    return *this;
  }

  // The keyboard: a key context, a focus target (focused on a left press),
  // key and action listeners on the focus path.
  Div& contexte(ContexteDeTouches c) { contexte_ = std::move(c); return *this; }
  Div& focalisable(IdFocus f) { focus_cible_ = f; return *this; }
  // A stop of the window's Tab order: focusable with a handle kept in its
  // state (it needs an id) unless `focalisable` gave one. Enter and Space
  // then click it.
  Div& arret_de_tabulation(bool oui = true) { arret_ = oui; return *this; }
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
  // A button pressed anywhere in the window but over this box.
  Div& sur_enfonce_dehors(SurBoutonEnfonce e) { enfonces_dehors_.push_back(std::move(e)); return *this; }
  // After the children are prepared, with their laid-out bounds in child
  // order (a tab bar measures where its tabs landed).
  using ApresLesEnfants = std::function<void(std::span<const Bornes>, ContexteDeFenetre&)>;
  Div& apres_les_enfants(ApresLesEnfants f) { apres_les_enfants_ = std::move(f); return *this; }
  // A button released anywhere in the window, over this box or not (ends a
  // press that began on it).
  Div& sur_relache_partout(SurBoutonRelache e) { relaches_partout_.push_back(std::move(e)); return *this; }
  // The pointer came over the box (true) or left it (false).
  using SurSurvol = std::function<void(bool, ContexteDeFenetre&)>;
  Div& sur_survol(SurSurvol e) { survols_.push_back(std::move(e)); return *this; }
  // Every move of the pointer, anywhere in the window, between a left
  // press on this box and the release: the box holds the pointer during a
  // drag. Needs an id.
  Div& sur_glisser(SurGlissement e) { glissements_.push_back(std::move(e)); return *this; }

  // A tooltip: once the pointer rests on the box for the delay, the
  // builder's element shows as an overlay below the pointer, until the
  // pointer leaves or presses. Needs an id.
  Div& info_bulle(ConstructeurDInfoBulle c) { info_bulle_ = std::move(c); return *this; }
  // What the box tells assistive technology (its node in the frame's tree).
  Div& accessible(DescriptionAccessible d) { accessible_ = std::move(d); return *this; }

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
  RaffinementDeStyle survol_, actif_, focus_, focus_visible_;
  std::vector<std::pair<std::string, RaffinementDeStyle>> survols_de_groupe_;
  std::vector<std::pair<std::string, RaffinementDeStyle>> actifs_de_groupe_;
  bool arret_ = false;
  std::vector<SurGlissement> glissements_;
  std::vector<SurBoutonEnfonce> enfonces_dehors_;
  ApresLesEnfants apres_les_enfants_;
  ConstructeurDInfoBulle info_bulle_;
  std::optional<DescriptionAccessible> accessible_;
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
  struct EtatDInfoBulle {
    std::optional<plateforme::Instant> depuis;
    plateforme::Point position;
    bool cachee = false;
    bool montree = false;
  };
  std::shared_ptr<EtatDInfoBulle> info_;
  std::shared_ptr<PoigneeDeDefilement> poignee_;
  std::shared_ptr<PoigneeDeDefilement> defilement_;
  float defilement_max_x_ = 0;
  float defilement_max_y_ = 0;
};

std::unique_ptr<Div> div();

// Corner radii as painted on a box of those bounds: scaled down together,
// as CSS does, when two of a side add up to more than the side.
Coins rayons_dans(const Coins& rayons, const Bornes& bornes);

}  // namespace orvath::cadriciel::cadre
