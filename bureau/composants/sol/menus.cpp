#include "bureau/composants/sol/menus.hpp"

namespace orvath::composants {

std::string page_de_categorie(std::string_view categorie) { return "channels/categorie:" + std::string(categorie); }

kit::PMenu menu_de_categorie(std::string categorie,
                             std::function<void(const std::string&, cadriciel::cadre::Application&)> ouvrir) {
  kit::PMenu menu;
  auto ligne = kit::MenuItem::de(
      "modifier-categorie", "Modifier la catégorie…",
      kit::on_click([page = page_de_categorie(categorie), ouvrir = std::move(ouvrir)](
                        const cadriciel::cadre::Clic&, cadriciel::cadre::ContexteDeFenetre&,
                        cadriciel::cadre::Application& app) {
        if (ouvrir) ouvrir(page, app);
      }));
  ligne.icon = "pencil-simple";
  menu.item(std::move(ligne));
  return menu;
}

}  // namespace orvath::composants
