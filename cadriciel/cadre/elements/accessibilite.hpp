#pragma once

// What elements tell assistive technology about themselves: a role, a
// name, a value, states and the actions that can be asked of them. Each
// frame's painting builds one tree of these descriptions (an element's
// node hangs from the nearest ancestor that has one); the window keeps the
// last tree, and writes it as text for tests:
//
//   boite->accessible({.role = RoleAccessible::curseur, .nom = "Volume", .valeur = "40 %"});
//   ...
//   std::string t = cx.accessibilite().texte();   // one line a node, indented by depth
//
// Export to the desktop's accessibility bus reads the same tree (later).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cadriciel/cadre/scene/bornes.hpp"

namespace orvath::cadriciel::cadre {

class ContexteDeFenetre;

enum class RoleAccessible : std::uint8_t {
  groupe,
  bouton,
  case_a_cocher,
  interrupteur,
  curseur,  // a slider
  liste_d_onglets,
  onglet,
  lien,
  titre,
  liste,
  alerte,
  info_bulle,
  texte,
  champ_de_texte,
  zone_de_texte,
  menu,
  element_de_menu,
  barre_de_titre,
};
// The role's name in the text form ("bouton", "curseur", ...).
const char* nom_du_role(RoleAccessible role);

// An action that assistive technology can ask of the node.
struct ActionAccessible {
  std::string nom{};  // "augmenter", "diminuer", "activer"
  std::function<void(ContexteDeFenetre&)> effet;
};

struct DescriptionAccessible {
  RoleAccessible role = RoleAccessible::groupe;
  std::string nom;
  // The value as read out ("40 %").
  std::optional<std::string> valeur{};
  // The numeric value with its range and step (a slider).
  std::optional<double> valeur_numerique{};
  std::optional<double> minimum{};
  std::optional<double> maximum{};
  std::optional<double> pas{};
  // On/off states: checked (a checkbox, a switch), selected (a tab).
  std::optional<bool> coche{};
  std::optional<bool> selectionne{};
  bool desactive = false;
  std::vector<ActionAccessible> actions{};
  // A run of text (role `texte` under a text input): the UTF-8 length of
  // each of its characters, so that offsets in the value can be counted
  // in characters.
  std::vector<std::uint8_t> octets_des_caracteres{};
};

// One node of the frame's tree: the description, where it was painted, and
// whether it can take or holds the keyboard focus.
struct NoeudAccessible {
  DescriptionAccessible description;
  Bornes bornes;
  bool focalisable = false;
  bool focalise = false;
  std::optional<std::size_t> parent;
  std::vector<std::size_t> enfants;
};

class ArbreAccessible {
 public:
  void vider();
  // Adds a node under the one open now and opens it; `fermer` closes it.
  std::size_t ouvrir(DescriptionAccessible d, const Bornes& bornes, bool focalisable, bool focalise);
  void fermer();
  // Nodes added while no node is open hang from the root (overlays).
  void a_la_racine(const std::function<void()>& f);

  const std::vector<NoeudAccessible>& noeuds() const { return noeuds_; }
  // The nodes at the top, in painting order.
  const std::vector<std::size_t>& racines() const { return racines_; }
  // The first node of that role and name, painting order.
  const NoeudAccessible* chercher(RoleAccessible role, std::string_view nom) const;
  // Runs the named action of the node; false when it has none.
  bool executer(const NoeudAccessible& n, std::string_view action, ContexteDeFenetre& cx) const;

  // One line a node, two spaces of indent a level:
  //   curseur "Volume" valeur="40 %" 40 [0, 100] pas 5 actions=augmenter,diminuer
  //   onglet "Accueil" sélectionné focalisable focalisé
  //   texte "" valeur="été" octets=2,1,2
  std::string texte() const;

 private:
  std::vector<NoeudAccessible> noeuds_;
  std::vector<std::size_t> racines_;
  std::vector<std::size_t> ouverts_;
};

}  // namespace orvath::cadriciel::cadre
