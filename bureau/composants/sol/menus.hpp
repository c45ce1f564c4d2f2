#pragma once

// The small menus and hooks of the communities page: the room category's
// menu and the three closures of the community context menu.
//
//   ctx.menu = menu_de_categorie(id_categorie, [page](const std::string& p, Application& app) {
//     (void)app.mettre_a_jour(page, [&](PageCommunautes& v, auto& cx) { v.ouvrir_gestion(p, cx); });
//   });
//
// GUI thread.

#include <functional>
#include <optional>
#include <string>

#include "cadriciel/cadre/app/application.hpp"
#include "kit/menu.hpp"

namespace orvath::composants {

// The page of the management sheet that edits a category:
// "channels/categorie:" and the category's identifier.
std::string page_de_categorie(std::string_view categorie);

// A kit menu with one row, "Modifier la catégorie…" (icon "pencil-simple",
// action identifier "modifier-categorie"), whose choice hands the
// category's management page to `ouvrir` (the communities page's opener,
// which drops the choice when the page is gone).
kit::PMenu menu_de_categorie(std::string categorie,
                             std::function<void(const std::string&, cadriciel::cadre::Application&)> ouvrir);

// The community context menu's builder: the communities screen's menu of
// that community, built from the handle and data captured when attached.
template <class D>
kit::PMenuBuilder menu_contextuel_de_communaute(
    std::uint64_t poignee, D donnees,
    std::function<kit::PMenu(std::uint64_t, const D&, cadriciel::cadre::ContexteDeFenetre&,
                             cadriciel::cadre::Application&)>
        menu_de_communaute) {
  return kit::menu_builder([poignee, donnees = std::move(donnees), menu_de_communaute = std::move(menu_de_communaute)](
                               kit::PCloser, cadriciel::cadre::ContexteDeFenetre& cx,
                               cadriciel::cadre::Application& app) { return menu_de_communaute(poignee, donnees, cx, app); });
}

// When the open menu is dismissed: the page's open-menu slot emptied (the
// menu dropped) and the page notified; nothing when the page is gone.
template <class P, class M>
std::function<void(cadriciel::cadre::Application&)> oublier_le_menu(cadriciel::cadre::EntiteFaible<P> page,
                                                                     std::optional<M> P::*menu) {
  return [page = std::move(page), menu](cadriciel::cadre::Application& app) {
    (void)app.mettre_a_jour(page, [menu](P& p, cadriciel::cadre::ContexteDEntite<P>& cx) {
      (p.*menu).reset();
      cx.notifier();
    });
  };
}

// On the page's other subscribed events: the page notified, so it redraws.
template <class P>
std::function<void(cadriciel::cadre::Application&)> redessiner(cadriciel::cadre::EntiteFaible<P> page) {
  return [page = std::move(page)](cadriciel::cadre::Application& app) {
    (void)app.mettre_a_jour(page, [](P&, cadriciel::cadre::ContexteDEntite<P>& cx) { cx.notifier(); });
  };
}

}  // namespace orvath::composants
