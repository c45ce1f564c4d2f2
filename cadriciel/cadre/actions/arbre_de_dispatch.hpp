#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cadriciel/cadre/actions/carte_des_touches.hpp"
#include "cadriciel/cadre/scene/bornes.hpp"
#include "cadriciel/plateforme/boucle.hpp"

namespace orvath::cadriciel::cadre {

using IdFocus = std::uint64_t;

// A focus handle unique in the process: a text input made before any
// window exists takes one, and keeps it in every window that shows it.
inline IdFocus nouvelle_poignee_de_focus() {
  static std::atomic<IdFocus> prochaine{1};
  return prochaine.fetch_add(1, std::memory_order_relaxed);
}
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
// key listeners; then Tab and Shift+Tab move the focus along the frame's
// tab stops in visual order, Enter and Space activate a focused element
// that can be clicked, and what is left goes as text to the focused text
// input. The focus itself lasts across frames, and remembers whether the
// keyboard moved it there (focus-visible styles show only then).
class ArbreDeDispatch {
 public:
  using EcouteurDeTouche = std::function<void(const Frappe&, Phase, Propagation&)>;
  using EcouteurDAction = std::function<void(Phase, Propagation&)>;
  using EcouteurDeSaisie = std::function<void(const std::string&)>;

  // How long a keystroke that starts a longer binding waits for the next.
  static constexpr std::chrono::milliseconds attente_de_sequence{1000};

  explicit ArbreDeDispatch(const CarteDesTouches& carte) : carte_(carte) {}

  // Focus targets: a handle stays valid across frames.
  IdFocus nouvelle_poignee() { return nouvelle_poignee_de_focus(); }
  // By the pointer or the program: the focus ring stays hidden.
  void focaliser(IdFocus id) {
    focus_ = id;
    par_le_clavier_ = false;
  }
  // By the keyboard: the focus ring shows.
  void focaliser_au_clavier(IdFocus id) {
    focus_ = id;
    par_le_clavier_ = true;
  }
  void effacer_le_focus() { focus_.reset(); }
  // The focus is on this target and came from the keyboard.
  bool focus_visible(IdFocus id) const { return focus_ == id && par_le_clavier_; }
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
  // What Enter and Space do while the current node holds the focus (a
  // clickable element's click).
  void fixer_activation(std::function<void()> activation);
  // A stop of the Tab order, where the frame painted it.
  void ajouter_arret(IdFocus id, const Bornes& bornes);

  // The frame's tab stops in visual order: rows from the top (a stop
  // whose top lies above the bottom of a row's first stop joins that
  // row), each row from the left; paint order among equals.
  std::vector<IdFocus> ordre_de_tabulation() const;
  // Moves the focus to the next stop (the previous one, `arriere`),
  // wrapping around; from no stop, to the first (the last). False when
  // the frame has no stop.
  bool tabuler(bool arriere);
  // Runs the focused node's activation; false when it has none.
  bool activer();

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
    std::function<void()> activation;
  };
  struct Arret {
    IdFocus id;
    Bornes bornes;
  };
  std::vector<std::size_t> chemin() const;
  bool envoyer_touche(const Frappe& f, Phase phase, const std::vector<std::size_t>& chemin);
  bool envoyer_action(const std::string& action, const std::vector<std::size_t>& chemin);
  bool finir_sans_action(const std::vector<Frappe>& frappes);

  const CarteDesTouches& carte_;
  std::vector<Noeud> noeuds_;
  std::vector<std::size_t> pile_;
  std::optional<IdFocus> focus_;
  bool par_le_clavier_ = false;
  std::vector<Arret> arrets_;
  std::vector<Frappe> en_attente_;
  std::optional<plateforme::Instant> debut_d_attente_;
};

}  // namespace orvath::cadriciel::cadre
