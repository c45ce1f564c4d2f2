#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "cadriciel/cadre/actions/arbre_de_dispatch.hpp"
#include "cadriciel/cadre/elements/accessibilite.hpp"
#include "cadriciel/cadre/elements/element.hpp"
#include "cadriciel/cadre/elements/superposition.hpp"
#include "cadriciel/cadre/mise_en_page/arbre_de_mise_en_page.hpp"
#include "cadriciel/cadre/scene/rendu.hpp"
#include "cadriciel/cadre/scene/scene.hpp"
#include "cadriciel/plateforme/boucle.hpp"
#include "cadriciel/plateforme/evenements.hpp"
#include "cadriciel/plateforme/fenetre.hpp"

namespace orvath::cadriciel::cadre {

class Application;
using IdZone = std::uint32_t;

// How a hit-test zone treats the zones painted before it (below it).
enum class Occultation : std::uint8_t {
  // The zones below stay hovered too (a button inside a card).
  aucune,
  // The zones below lose the pointer (an overlay, a menu).
  totale,
};

// One frame of a window: the layout tree, the hit-test zones, the scene,
// the pointer listeners and the element states kept by id across frames.
// `dessiner` runs the three phases over a root element; input is then
// dispatched against what that frame painted.
class ContexteDeFenetre {
 public:
  using EcouteurDeSouris =
      std::function<void(const plateforme::EvenementDEntree&, Phase, Propagation&, ContexteDeFenetre&)>;

  explicit ContexteDeFenetre(ArbreDeDispatch& dispatch, SystemeDeTexte* texte = nullptr)
      : dispatch_(dispatch), texte_(texte) {}

  // Lays out, prepares and paints `racine` in a window of that size.
  void dessiner(Element& racine, float largeur, float hauteur);

  // The frame's pointer input: capture listeners in painting order, then
  // bubbling ones from the last painted; hover is recomputed against the
  // frame's zones. True when something stopped the event or asked for a
  // frame.
  bool souris(const plateforme::EvenementDEntree& e);
  // The last pointer position (none: outside the window).
  std::optional<plateforme::Point> pointeur() const { return pointeur_; }
  void fixer_pointeur(std::optional<plateforme::Point> p) { pointeur_ = p; }

  // What the frame asked of the window.
  const Scene& scene() const { return scene_; }
  plateforme::Curseur curseur() const { return curseur_; }
  // A listener or a state change asked for another frame.
  bool image_demandee() const { return image_demandee_; }
  void demander_image() { image_demandee_ = true; }
  void oublier_la_demande() { image_demandee_ = false; }

  // The application the window belongs to (none for a bare frame in
  // tests), the device pixels per logical pixel, and the frame's time: the
  // platform loop's clock when the window starts the frame, so that a test
  // that drives the clock drives every animation.
  Application* application() const { return application_; }
  void fixer_application(Application* app) { application_ = app; }
  float echelle() const { return echelle_; }
  void fixer_echelle(float e) { echelle_ = e; }
  plateforme::Instant instant() const { return instant_; }
  void fixer_instant(plateforme::Instant t) { instant_ = t; }
  // The size of the window being drawn.
  float largeur() const { return largeur_; }
  float hauteur() const { return hauteur_; }
  // The time now, between frames too (the loop's clock when the window
  // gives it; the frame's time otherwise).
  plateforme::Instant maintenant() const { return horloge_ ? horloge_() : instant_; }
  void fixer_horloge(plateforme::Horloge h) { horloge_ = std::move(h); }
  // A frame at that time (a tooltip's delay): the earliest asked wins.
  void demander_image_a(plateforme::Instant t) {
    if (!echeance_ || t < *echeance_) echeance_ = t;
  }
  std::optional<plateforme::Instant> echeance_d_image() const { return echeance_; }
  void oublier_l_echeance() { echeance_.reset(); }

  // The platform window drawn into (none for a bare frame in tests): its
  // operations (move, minimise, maximise, close) and its decorations.
  plateforme::Fenetre* fenetre() const { return fenetre_; }
  void fixer_fenetre(plateforme::Fenetre* f) { fenetre_ = f; }

  // The input-method channel of the focused text input, registered while
  // painting (the last registered wins), with the input's bounds; the
  // window hands it to the platform window after the frame.
  void fixer_saisie(std::shared_ptr<plateforme::SaisieDeTexte> saisie) { saisie_ = std::move(saisie); }
  const std::shared_ptr<plateforme::SaisieDeTexte>& saisie() const { return saisie_; }

  // The entities whose state this frame showed: the window draws again
  // when one of them is notified.
  void suivre_entite(std::uint64_t entite) { entites_.push_back(entite); }
  const std::vector<std::uint64_t>& entites_suivies() const { return entites_; }

  // The accessibility tree of the last frame painted.
  ArbreAccessible& accessibilite() { return accessibilite_; }
  const ArbreAccessible& accessibilite() const { return accessibilite_; }

  // Hands an overlay to the frame while preparing: it is laid out alone
  // once the tree is prepared, placed by its anchor (`parent`: the box it
  // was declared in), prepared, and painted after the tree, by priority.
  void differer(ElementBoite element, const Ancrage& ancrage, int priorite, const Bornes& parent);

  // For elements.
  ArbreDeMiseEnPage& mise_en_page() { return arbre_; }
  ArbreDeDispatch& dispatch() { return dispatch_; }
  SystemeDeTexte* systeme_de_texte() const { return texte_; }
  void fixer_systeme_de_texte(SystemeDeTexte* texte) { texte_ = texte; }
  Scene& scene_en_cours() { return scene_; }
  float taille_rem() const { return rem_; }
  // While children ask for their layout: their parent is a block.
  bool dans_un_bloc() const { return dans_un_bloc_; }
  void fixer_dans_un_bloc(bool b) { dans_un_bloc_ = b; }
  void fixer_taille_rem(float rem) { rem_ = rem; }
  // While children ask for their layout, their nodes gather here for
  // their parent (a stack: each parent takes the run above where it
  // started and removes it).
  std::vector<IdNoeud>& noeuds_des_enfants() { return noeuds_des_enfants_; }
  // The bounds of a child node, from its parent's bounds.
  Bornes bornes_de(IdNoeud noeud, const Bornes& parent) const;

  // The text style inherited down the tree.
  const StyleDeTexte& style_de_texte() const { return styles_de_texte_.back(); }
  void pousser_style_de_texte(StyleDeTexte s) { styles_de_texte_.push_back(std::move(s)); }
  void retirer_style_de_texte() { styles_de_texte_.pop_back(); }

  // The content mask: painting and hit-testing are clipped to it.
  const Bornes& masque() const { return masques_.back(); }
  void pousser_masque(const Bornes& b) { masques_.push_back(masques_.back().intersection(b)); }
  void retirer_masque() { masques_.pop_back(); }
  // Opacity multiplied down the tree.
  float opacite() const { return opacites_.back(); }
  void pousser_opacite(float o) { opacites_.push_back(opacites_.back() * o); }
  void retirer_opacite() { opacites_.pop_back(); }

  // Hit-test zones, inserted while preparing, clipped to the mask.
  IdZone inserer_zone(const Bornes& bornes, Occultation occultation = Occultation::aucune);
  // The zone is under the pointer and no opaque zone painted later covers
  // it there. Meaningful from the end of preparation on.
  bool est_survolee(IdZone zone) const;
  // The zone holds the point (within its mask).
  bool zone_contient(IdZone zone, plateforme::Point p) const;

  // Groups: a named ancestor's zone and whether it is pressed, for
  // group-hover and group-active styles.
  void pousser_groupe(std::string nom, IdZone zone, std::shared_ptr<bool> enfonce = {}) {
    groupes_.push_back({std::move(nom), zone, std::move(enfonce)});
  }
  void retirer_groupe() { groupes_.pop_back(); }
  std::optional<IdZone> zone_du_groupe(const std::string& nom) const;
  bool groupe_enfonce(const std::string& nom) const;

  // Asks for a cursor while the zone is hovered; the last painted wins.
  void demander_curseur(plateforme::Curseur c, IdZone zone);

  void ecouter_souris(EcouteurDeSouris e) { ecouteurs_.push_back(std::move(e)); }

  // Element state by id: the path of ids from the root names it; a state
  // not reached during a frame is dropped at its end.
  void pousser_id(const std::string& id);
  void retirer_id();
  template <class T>
  std::shared_ptr<T> etat(const std::string& id, T initial = T{}) {
    const std::string cle = chemin_ + '/' + id;
    std::any& p = courant_[cle];
    if (!p.has_value()) {
      auto it = precedent_.find(cle);
      if (it != precedent_.end()) p = std::move(it->second);
    }
    auto* s = std::any_cast<std::shared_ptr<T>>(&p);
    if (!s) {
      p = std::make_shared<T>(std::move(initial));
      s = std::any_cast<std::shared_ptr<T>>(&p);
    }
    return *s;
  }

 private:
  struct Zone {
    Bornes bornes;
    Occultation occultation;
  };
  struct Groupe {
    std::string nom;
    IdZone zone;
    std::shared_ptr<bool> enfonce;
  };
  struct Differe {
    ElementBoite element;
    Ancrage ancrage;
    int priorite = 1;
    Bornes parent;
    std::string chemin;
    StyleDeTexte style;
    Bornes bornes;
  };
  void calculer_survol();
  void preparer_les_differes();
  void peindre_les_differes();

  ArbreDeDispatch& dispatch_;
  SystemeDeTexte* texte_;
  Application* application_ = nullptr;
  float echelle_ = 1;
  plateforme::Instant instant_{};
  float largeur_ = 0;
  float hauteur_ = 0;
  ArbreDeMiseEnPage arbre_;
  std::vector<IdNoeud> noeuds_des_enfants_;
  Scene scene_;
  float rem_ = 16;
  bool dans_un_bloc_ = false;
  std::vector<StyleDeTexte> styles_de_texte_{StyleDeTexte{}};
  std::vector<Bornes> masques_;
  std::vector<float> opacites_{1.0f};
  std::vector<Zone> zones_;
  std::vector<bool> survolees_;
  std::vector<Groupe> groupes_;
  std::vector<EcouteurDeSouris> ecouteurs_;
  std::vector<std::pair<plateforme::Curseur, IdZone>> curseurs_;
  plateforme::Curseur curseur_ = plateforme::Curseur::fleche;
  std::optional<plateforme::Point> pointeur_;
  bool image_demandee_ = false;
  plateforme::Horloge horloge_;
  std::optional<plateforme::Instant> echeance_;
  plateforme::Fenetre* fenetre_ = nullptr;
  ArbreAccessible accessibilite_;
  std::shared_ptr<plateforme::SaisieDeTexte> saisie_;
  std::vector<std::uint64_t> entites_;
  std::vector<Differe> differes_;
  std::string chemin_;
  std::vector<std::size_t> longueurs_du_chemin_;
  std::unordered_map<std::string, std::any> courant_;
  std::unordered_map<std::string, std::any> precedent_;
};

}  // namespace orvath::cadriciel::cadre
