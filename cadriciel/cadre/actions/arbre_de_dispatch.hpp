#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cadriciel/cadre/actions/carte_des_touches.hpp"
#include "cadriciel/plateforme/boucle.hpp"

namespace orvath::cadriciel::cadre {

using IdFocus = std::uint64_t;
enum class Phase : std::uint8_t { capture, remontee };

// Handed to listeners: stopping propagation ends the dispatch.
class Propagation {
 public:
  void arreter() { arretee_ = true; }
  bool arretee() const { return arretee_; }

 private:
  bool arretee_ = false;
};

// The window's tree of key contexts, focus targets and listeners, rebuilt
// at each frame while painting, and the dispatch of keystrokes along the
// focus path: capture key listeners from the root to the focused node,
// then the actions the key map binds on that path (each action tried from
// the root down in capture, then from the focused node up), then bubbling
// key listeners, then, when nothing took the key, its text to the focused
// text input. The focus itself lasts across frames.
class ArbreDeDispatch {
 public:
  using EcouteurDeTouche = std::function<void(const Frappe&, Phase, Propagation&)>;
  using EcouteurDAction = std::function<void(Phase, Propagation&)>;
  using EcouteurDeSaisie = std::function<void(const std::string&)>;

  // How long a keystroke that starts a longer binding waits for the next.
  static constexpr std::chrono::milliseconds attente_de_sequence{1000};

  explicit ArbreDeDispatch(const CarteDesTouches& carte) : carte_(carte) {}

  // Focus targets: a handle stays valid across frames.
  IdFocus nouvelle_poignee() { return prochain_focus_++; }
  void focaliser(IdFocus id) { focus_ = id; }
  void effacer_le_focus() { focus_.reset(); }
  std::optional<IdFocus> focus() const { return focus_; }
  bool est_focalise(IdFocus id) const { return focus_ == id; }
  // The focus is on this target or inside it (on the last built tree).
  bool contient_le_focus(IdFocus id) const;

  // Building, during painting.
  void commencer_l_image();
  void pousser_noeud();
  void retirer_noeud();
  void fixer_contexte(ContexteDeTouches contexte);
  void fixer_focus(IdFocus id);
  void ecouter_touche(EcouteurDeTouche e);
  void ecouter_action(std::string action, EcouteurDAction e);
  void ecouter_saisie(EcouteurDeSaisie e);

  // Dispatching a keystroke at `maintenant`; true when something took it.
  bool frappe(const Frappe& frappe, plateforme::Instant maintenant);
  // A sequence left waiting past its delay runs what its keystrokes
  // already bound; call at the deadline (a timer of the loop).
  bool expirer(plateforme::Instant maintenant);
  std::optional<plateforme::Instant> echeance_de_sequence() const;
  // The contexts from the root to the focused node.
  std::vector<ContexteDeTouches> contextes_du_chemin() const;
  // Dispatches an action along the focus path (a menu, a button).
  bool dispatcher_action(const std::string& action);

 private:
  struct Noeud {
    std::optional<std::size_t> parent;
    ContexteDeTouches contexte;
    bool a_contexte = false;
    std::optional<IdFocus> focus;
    std::vector<EcouteurDeTouche> touches;
    std::vector<std::pair<std::string, EcouteurDAction>> actions;
    std::vector<EcouteurDeSaisie> saisies;
  };
  std::vector<std::size_t> chemin() const;
  bool envoyer_touche(const Frappe& f, Phase phase, const std::vector<std::size_t>& chemin);
  bool envoyer_action(const std::string& action, const std::vector<std::size_t>& chemin);
  bool finir_sans_action(const std::vector<Frappe>& frappes);

  const CarteDesTouches& carte_;
  std::vector<Noeud> noeuds_;
  std::vector<std::size_t> pile_;
  IdFocus prochain_focus_ = 1;
  std::optional<IdFocus> focus_;
  std::vector<Frappe> en_attente_;
  std::optional<plateforme::Instant> debut_d_attente_;
};

}  // namespace orvath::cadriciel::cadre
