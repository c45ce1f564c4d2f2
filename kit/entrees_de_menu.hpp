#pragma once

// Menus described as lists of entries, as the screens' older builders
// write them: each entry with an icon, a label, a group, an action
// identifier, an unavailable flag, and an action or a submenu. They become
// a `PMenu`: a title is a header row, entries of different groups are
// parted by separators, an unavailable entry is a disabled item (whose
// action still hands its identifier), and choosing an entry runs its
// action, then hands its identifier to the menu's handler.
//
//   std::vector<EntreeDeMenu> e = {{.icone = "copy", .libelle = "Copier", .groupe = "edition", .identifiant = "copier"}};
//   PMenu m = menu_d_entrees("Message", std::move(e), gestionnaire, 296, 600);

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kit/menu.hpp"

namespace orvath::kit {

struct EntreeDeMenu {
  std::string icone;
  std::string libelle;
  std::string groupe;
  std::string identifiant;
  bool indisponible = false;
  PClickHandler action{};
  PMenuBuilder sous_menu{};
};

using GestionnaireDeMenu = std::shared_ptr<const std::function<void(const std::string&, ContexteDeFenetre&, Application&)>>;

PMenu menu_d_entrees(std::optional<std::string> titre, std::vector<EntreeDeMenu> entrees,
                     GestionnaireDeMenu gestionnaire = {}, float largeur_min = 200, float hauteur_max = 600);

}  // namespace orvath::kit
