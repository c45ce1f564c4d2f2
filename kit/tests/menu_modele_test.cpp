// The menu model without drawing: normalising the entries, the keyboard
// rules over the navigable rows (ends, empty highlight, skipped rows),
// type-ahead with folded accents, shortcuts, and what propagates.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/menu.hpp"
#include "cadriciel/plateforme/essai/plateforme_essai.hpp"
#include "kit/picker.hpp"

namespace orvath::kit {
namespace {

using cadriciel::plateforme::Frappe;
using K = MenuEntryKind;

PClickHandler rien() {
  return on_click([](const Clic&, ContexteDeFenetre&, Application&) {});
}

MenuEntry entree(K k, std::string label = "x", bool action = true) {
  MenuEntry e;
  e.kind = k;
  e.item.label = std::move(label);
  if (action) e.item.action = rien();
  if (k == K::Header) e.header = "Titre";
  return e;
}

std::string genres(const std::vector<MenuEntry>& v) {
  std::string s;
  for (const auto& e : v) {
    const char* n[] = {"item", "désactivé", "séparateur", "titre", "libre"};
    if (!s.empty()) s += ",";
    s += n[static_cast<int>(e.kind)];
  }
  return s;
}

TEST(MenuModele, LaNormalisationRetireLesSeparateursEnTropEtLaisseLesTitresTracerLeurFilet) {
  struct Cas {
    std::vector<K> entree;
    std::string attendu;
  };
  const std::vector<Cas> cas = {
      {{K::Separator, K::Header, K::Item, K::Separator, K::Separator, K::Item, K::Separator},
       "titre,item,séparateur,item"},
      {{K::Item, K::Separator, K::Header, K::Item}, "item,titre,item"},
      {{K::Separator, K::Separator}, ""},
      {{K::Item, K::Separator, K::Custom, K::Separator}, "item,séparateur,libre"},
      {{}, ""},
  };
  for (const auto& c : cas) {
    std::vector<MenuEntry> v;
    for (K k : c.entree) v.push_back(entree(k));
    EXPECT_EQ(genres(normalize_entries(std::move(v))), c.attendu);
  }
}

// A menu: 0 header, 1 "Ouvrir", 2 disabled "Effacer", 3 separator,
// 4 inert "Éditer" (no action), 5 "Épingler", 6 custom, 7 "envoyer",
// 8 "Exporter" with "ctrl-e", 9 "Zoom".
std::vector<NavEntry> menu_type() {
  std::vector<MenuEntry> v;
  v.push_back(entree(K::Header));
  v.push_back(entree(K::Item, "Ouvrir"));
  v.push_back(entree(K::Disabled, "Effacer"));
  v.push_back(entree(K::Separator));
  v.push_back(entree(K::Item, "Éditer", false));
  v.push_back(entree(K::Item, "Épingler"));
  v.push_back(entree(K::Custom, "Encore"));
  v.push_back(entree(K::Item, "envoyer"));
  MenuEntry e = entree(K::Item, "Exporter");
  e.item.shortcut = "ctrl-e";
  v.push_back(std::move(e));
  v.push_back(entree(K::Item, "« Zoom »"));
  return nav_entries(v);
}

Frappe frappe(const char* t, std::optional<std::string> car = std::nullopt) {
  auto f = Frappe::analyser(t);
  EXPECT_TRUE(f) << t;
  f->caractere = std::move(car);
  return *f;
}

TEST(MenuModele, LesFlechesParcourentLesLignesNavigablesSansBouclerEtSautentLesAutres) {
  const auto nav = menu_type();
  struct Cas {
    std::optional<std::size_t> depart;
    const char* touche;
    std::optional<std::size_t> attendu;
  };
  const std::vector<Cas> cas = {
      {std::nullopt, "down", 1}, {std::nullopt, "up", 9},  {1, "down", 5},   {5, "up", 1},
      {9, "down", 9},            {1, "up", 1},             {5, "shift-down", 7}, {7, "home", 1},
      {1, "end", 9},             {5, "pageup", 1},         {5, "pagedown", 9},
  };
  for (const auto& c : cas) {
    MenuState s;
    s.highlight = c.depart;
    s.pointer_highlight = true;
    const auto r = menu_key(s, nav, frappe(c.touche), false);
    EXPECT_EQ(r.effect, MenuKeyEffect::Handled) << c.touche;
    EXPECT_EQ(s.highlight, c.attendu) << c.touche << " depuis " << c.depart.value_or(99);
    EXPECT_FALSE(s.pointer_highlight);
    EXPECT_EQ(s.scroll->a_montrer, c.attendu) << "the new row is brought into view";
  }
  // With no navigable row a move clears the highlight.
  std::vector<NavEntry> vide(3);
  MenuState s;
  s.highlight = 1;
  menu_key(s, vide, frappe("down"), false);
  EXPECT_EQ(s.highlight, std::nullopt);
}

TEST(MenuModele, EntreeDroiteGaucheEchapEtTabulation) {
  auto nav = menu_type();
  nav[5].has_submenu = true;
  struct Cas {
    std::optional<std::size_t> surligne;
    std::optional<std::size_t> sous_menu_ouvert;
    const char* touche;
    bool est_sous_menu;
    MenuKeyEffect effet;
  };
  const std::vector<Cas> cas = {
      {1, {}, "enter", false, MenuKeyEffect::Activate},  {1, {}, "space", false, MenuKeyEffect::Activate},
      {{}, {}, "enter", false, MenuKeyEffect::Handled},  {5, {}, "right", false, MenuKeyEffect::Activate},
      {5, 5, "right", false, MenuKeyEffect::Refocus},    {1, {}, "right", false, MenuKeyEffect::Handled},
      {1, {}, "left", false, MenuKeyEffect::Handled},    {1, {}, "left", true, MenuKeyEffect::Back},
      {1, {}, "escape", false, MenuKeyEffect::Close},    {1, {}, "escape", true, MenuKeyEffect::Back},
      {1, {}, "shift-escape", false, MenuKeyEffect::Close}, {1, {}, "tab", false, MenuKeyEffect::Handled},
      {1, {}, "shift-tab", false, MenuKeyEffect::Handled},
  };
  for (const auto& c : cas) {
    MenuState s;
    s.highlight = c.surligne;
    s.open_submenu = c.sous_menu_ouvert;
    const auto r = menu_key(s, nav, frappe(c.touche), c.est_sous_menu);
    EXPECT_EQ(r.effect, c.effet) << c.touche;
    if (r.effect == MenuKeyEffect::Activate) {
      EXPECT_EQ(r.index, *c.surligne);
    }
    EXPECT_EQ(s.highlight, c.surligne) << c.touche;
  }
}

TEST(MenuModele, LaFrappeAuVolPlieLesAccentsEtRepartDuHaut) {
  const auto nav = menu_type();
  struct Cas {
    std::optional<std::size_t> depart;
    const char* touche;
    std::optional<std::string> caractere;
    MenuKeyEffect effet;
    std::optional<std::size_t> attendu;
  };
  const std::vector<Cas> cas = {
      // "e": the next of "Épingler", "envoyer", "Exporter" after the row
      // ("Éditer" has no action, "Effacer" is disabled, "Encore" custom).
      {std::nullopt, "e", "e", MenuKeyEffect::Handled, 5},
      {5, "e", "e", MenuKeyEffect::Handled, 7},
      {7, "e", "e", MenuKeyEffect::Handled, 8},
      {8, "e", "e", MenuKeyEffect::Handled, 5},
      {1, "é", "é", MenuKeyEffect::Handled, 5},
      {1, "e", "E", MenuKeyEffect::Handled, 5},
      // The first alphanumeric character of the label counts.
      {1, "z", "z", MenuKeyEffect::Handled, 9},
      // Nothing starts with "q": swallowed, the highlight stays.
      {1, "q", "q", MenuKeyEffect::Handled, 1},
      // Not a letter nor a digit: it propagates.
      {1, "?", "?", MenuKeyEffect::Unhandled, 1},
      {1, "shift-,", "?", MenuKeyEffect::Unhandled, 1},
      // With a modifier and no shortcut: propagates.
      {1, "alt-o", std::nullopt, MenuKeyEffect::Unhandled, 1},
  };
  for (const auto& c : cas) {
    MenuState s;
    s.highlight = c.depart;
    const auto r = menu_key(s, nav, frappe(c.touche, c.caractere), false);
    EXPECT_EQ(r.effect, c.effet) << c.touche;
    EXPECT_EQ(s.highlight, c.attendu) << c.touche << " depuis " << c.depart.value_or(99);
  }
  // With no navigable row a letter is still swallowed.
  std::vector<NavEntry> vide(2);
  MenuState s;
  EXPECT_EQ(menu_key(s, vide, frappe("a", "a"), false).effect, MenuKeyEffect::Handled);
}

TEST(MenuModele, UnRaccourciChoisitSaLigne) {
  const auto nav = menu_type();
  MenuState s;
  s.highlight = 1;
  const auto r = menu_key(s, nav, frappe("ctrl-e"), false);
  EXPECT_EQ(r.effect, MenuKeyEffect::Activate);
  EXPECT_EQ(r.index, 8u);
  EXPECT_EQ(menu_key(s, nav, frappe("ctrl-shift-e"), false).effect, MenuKeyEffect::Unhandled);
}

TEST(MenuModele, LettresRepliees) {
  struct Cas {
    char32_t c, attendu;
  };
  const Cas cas[] = {{U'É', U'e'}, {U'é', U'e'}, {U'E', U'e'}, {U'Ç', U'c'}, {U'Œ', U'o'},
                     {U'æ', U'a'}, {U'Ÿ', U'y'}, {U'å', U'å'}, {U'Ñ', U'ñ'}, {U'7', U'7'}};
  for (const auto& c : cas) EXPECT_EQ(fold_letter(c.c), c.attendu) << static_cast<std::uint32_t>(c.c);
  EXPECT_EQ(key_letter("« 3 pommes »"), U'3');
  EXPECT_EQ(key_letter("…"), std::nullopt);
}

TEST(MenuModele, LeSurlignageSuiviGardeLePrecedentPourSonFondu) {
  MenuState s;
  track_highlight(s);
  EXPECT_EQ(s.change_count, 0u) << "no change, no count";
  s.highlight = 2;
  track_highlight(s);
  s.highlight = 5;
  track_highlight(s);
  EXPECT_EQ(s.previous_highlight, 2u);
  EXPECT_EQ(s.shown_highlight, 5u);
  EXPECT_EQ(s.light_key, 1u);
  EXPECT_EQ(s.change_count, 2u);
}

TEST(PickerModele, LeMenuDesOptionsEtLesFlechesBornees) {
  PPicker p("p-langue", {"Français", "English", "Deutsch"}, 1);
  const PMenu m = p.menu();
  EXPECT_EQ(m.max_height, 340);
  EXPECT_EQ(m.initial, 1u);
  ASSERT_EQ(m.entries.size(), 3u);
  EXPECT_EQ(m.entries[2].item.id, "p-menu-row#2");
  EXPECT_EQ(m.entries[1].item.checked, true);
  EXPECT_EQ(m.entries[0].item.checked, false);
  const struct {
    std::size_t choisi;
    int delta;
    std::size_t attendu;
  } cas[] = {{0, -1, 0}, {2, 1, 2}, {1, 1, 2}, {1, -1, 0}, {7, 1, 2}};
  for (const auto& c : cas) {
    p.selected = c.choisi;
    EXPECT_EQ(p.stepped(c.delta), c.attendu);
  }
  PPicker vide("p-vide", {}, 0);
  EXPECT_EQ(vide.stepped(1), std::nullopt);
}

}  // namespace
}  // namespace orvath::kit

#include "kit/entrees_de_menu.hpp"

namespace orvath::kit {
namespace {

TEST(EntreesDeMenu, TitreGroupesEtIndisponiblesDevenusLignesDuMenu) {
  std::vector<std::string> choisis;
  const auto g = std::make_shared<const std::function<void(const std::string&, ContexteDeFenetre&, Application&)>>(
      [&](const std::string& id, ContexteDeFenetre&, Application&) { choisis.push_back(id); });
  std::vector<EntreeDeMenu> e = {
      {.icone = "copy", .libelle = "Copier", .groupe = "a", .identifiant = "copier"},
      {.icone = "link", .libelle = "Lien", .groupe = "a", .identifiant = "lien"},
      {.icone = "trash", .libelle = "Supprimer", .groupe = "b", .identifiant = "supprimer", .indisponible = true},
      {.icone = "", .libelle = "Signaler", .groupe = "c", .identifiant = "signaler"},
  };
  PMenu m = menu_d_entrees("Soundboard", std::move(e), g, 296, 600);
  EXPECT_EQ(m.min_width, 296);
  EXPECT_EQ(m.max_height, 600);
  EXPECT_EQ(m.id, "p-menu");
  EXPECT_EQ(genres(m.entries), "titre,item,item,séparateur,désactivé,séparateur,item");
  EXPECT_EQ(m.entries[0].header, "Soundboard");
  EXPECT_EQ(m.entries[4].item.label, "Supprimer");
  EXPECT_FALSE(m.entries[6].item.icon.has_value());
  cadriciel::cadre::CarteDesTouches carte;
  cadriciel::cadre::ArbreDeDispatch d(carte);
  ContexteDeFenetre cx(d);
  auto p = cadriciel::plateforme::essai::PlateformeEssai::creer();
  Application app(**p);
  (*m.entries[1].item.action)(Clic{}, cx, app);
  (*m.entries[4].item.action)(Clic{}, cx, app);
  EXPECT_EQ(choisis, (std::vector<std::string>{"copier", "supprimer"}));
  EXPECT_FALSE(m.entries[4].navigable()) << "never chosen from the menu";
}

}  // namespace
}  // namespace orvath::kit
