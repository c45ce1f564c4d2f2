// The room category's menu and the community menu's hooks.
#include <gtest/gtest.h>

#include "bureau/composants/sol/menus.hpp"
#include "cadriciel/plateforme/essai/plateforme_essai.hpp"

namespace orvath::composants {
namespace {

namespace cadre = cadriciel::cadre;

struct Page {
  std::optional<int> menu;
  std::vector<std::string> ouvertes;
};

TEST(MenusDesCommunautes, CategorieEtCrochets) {
  auto p = cadriciel::plateforme::essai::PlateformeEssai::creer();
  ASSERT_TRUE(p);
  cadre::Application app(**p);
  cadre::CarteDesTouches carte;
  cadre::ArbreDeDispatch dispatch{carte};
  cadre::ContexteDeFenetre cx{dispatch};
  auto page = std::make_optional(app.nouvelle_entite<Page>());
  const auto ouvrir = [faible = page->faible()](const std::string& quoi, cadre::Application& a) {
    (void)a.mettre_a_jour(faible, [&](Page& v, cadre::ContexteDEntite<Page>&) { v.ouvertes.push_back(quoi); });
  };
  kit::PMenu menu = menu_de_categorie("Q2F0w==", ouvrir);
  EXPECT_EQ(menu.id, "p-menu");
  EXPECT_EQ(menu.min_width, 200);
  ASSERT_EQ(menu.entries.size(), 1u);
  const kit::MenuItem& ligne = menu.entries[0].item;
  EXPECT_EQ(ligne.id, "modifier-categorie");
  EXPECT_EQ(ligne.label, "Modifier la catégorie…");
  EXPECT_EQ(ligne.icon, "pencil-simple");
  (*ligne.action)({}, cx, app);
  EXPECT_EQ(page->lire().ouvertes, std::vector<std::string>{"channels/categorie:Q2F0w=="});

  int notifications = 0;
  auto suivi = app.observer(page->id(), [&](cadre::Application&) { ++notifications; });
  app.mettre_a_jour(*page, [](Page& v, cadre::ContexteDEntite<Page>&) { v.menu = 3; });
  oublier_le_menu(page->faible(), &Page::menu)(app);
  EXPECT_FALSE(page->lire().menu);
  EXPECT_EQ(notifications, 1);
  redessiner(page->faible())(app);
  EXPECT_EQ(notifications, 2);

  // The builder of the community menu takes what was captured.
  auto constructeur = menu_contextuel_de_communaute<std::string>(
      7, "Amis", [](std::uint64_t poignee, const std::string& nom, cadre::ContexteDeFenetre&, cadre::Application&) {
        kit::PMenu m;
        m.header(nom + " #" + std::to_string(poignee));
        return m;
      });
  const kit::PMenu construit = (*constructeur)(nullptr, cx, app);
  ASSERT_EQ(construit.entries.size(), 1u);
  EXPECT_EQ(construit.entries[0].header, "Amis #7");

  // A page gone: the choice and the hooks are dropped quietly.
  const auto faible = page->faible();
  suivi = {};
  page.reset();
  (*ligne.action)({}, cx, app);
  oublier_le_menu(faible, &Page::menu)(app);
  redessiner(faible)(app);
}

}  // namespace
}  // namespace orvath::composants
