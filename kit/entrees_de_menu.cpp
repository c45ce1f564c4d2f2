#include "kit/entrees_de_menu.hpp"

namespace orvath::kit {

PMenu menu_d_entrees(std::optional<std::string> titre, std::vector<EntreeDeMenu> entrees,
                     GestionnaireDeMenu gestionnaire, float largeur_min, float hauteur_max) {
  PMenu m;
  m.min_width = largeur_min;
  m.max_height = hauteur_max;
  if (titre) m.header(std::move(*titre));
  std::optional<std::string> groupe;
  for (auto& e : entrees) {
    if (groupe && *groupe != e.groupe) m.separator();
    groupe = e.groupe;
    MenuItem it;
    if (!e.icone.empty()) it.icon = e.icone;
    it.label = std::move(e.libelle);
    it.id = e.identifiant;
    it.submenu = std::move(e.sous_menu);
    if (!it.submenu)
      it.action = on_click([action = std::move(e.action), gestionnaire, id = e.identifiant](
                               const Clic& c, ContexteDeFenetre& cx, Application& app) {
        if (action && *action) (*action)(c, cx, app);
        if (gestionnaire && *gestionnaire) (*gestionnaire)(id, cx, app);
      });
    if (e.indisponible) m.disabled(std::move(it));
    else m.item(std::move(it));
  }
  return m;
}

}  // namespace orvath::kit
