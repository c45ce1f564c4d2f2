#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cadriciel/cadre/actions/contexte_de_touches.hpp"
#include "cadriciel/plateforme/frappe.hpp"

namespace orvath::cadriciel::cadre {

using plateforme::Frappe;

// One binding: a sequence of keystrokes ("ctrl-k ctrl-s"), the name of the
// action it triggers, and the condition on the focus path's contexts
// (none: everywhere, at the lowest precedence).
struct Liaison {
  std::vector<Frappe> frappes;
  std::string action;
  std::optional<PredicatDeContexte> contexte;
};

// What a sequence of keystrokes gives on a focus path.
struct Correspondance {
  // Actions bound to exactly this sequence, the one to try first first:
  // the deepest context on the path wins, then the binding added last.
  std::vector<std::string> actions;
  // Some longer binding starts with this sequence: the caller waits for
  // the next keystroke before giving up on it.
  bool prefixe = false;
};

// The application's key map.
class CarteDesTouches {
 public:
  // `frappes` is a space-separated sequence ("ctrl-k ctrl-s"), `contexte`
  // a condition ("Editeur && !Menu"), empty for everywhere.
  std::expected<void, Erreur> lier(std::string_view frappes, std::string_view action, std::string_view contexte = {});
  void ajouter(Liaison liaison) { liaisons_.push_back(std::move(liaison)); }
  const std::vector<Liaison>& liaisons() const { return liaisons_; }

  // `chemin`: the contexts of the focus path, from the root to the focused
  // element.
  Correspondance chercher(std::span<const Frappe> frappes, std::span<const ContexteDeTouches> chemin) const;

  // The keystrokes bound to an action on that path, as the menus show
  // them; the binding that would win first.
  std::optional<std::vector<Frappe>> frappes_de(std::string_view action,
                                                std::span<const ContexteDeTouches> chemin) const;

 private:
  // The depth (1 = the root's context alone) at which the binding's
  // condition holds deepest on the path; 0 when it holds nowhere.
  std::size_t profondeur(const Liaison& l, std::span<const ContexteDeTouches> chemin) const;
  std::vector<Liaison> liaisons_;
};

}  // namespace orvath::cadriciel::cadre
