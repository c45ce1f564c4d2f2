// Switches, checkboxes, sliders, close buttons, badges, counters, the
// tooltip and form row buttons; then the header, tabs, rail items, sidebar
// rows and the sheet title: drawn offscreen, light and dark, each equal to
// its committed reference image.

#include <gtest/gtest.h>

#include "kit/bars.hpp"
#include "kit/button.hpp"
#include "kit/controls.hpp"
#include "kit/feedback.hpp"
#include "kit/form.hpp"
#include "kit/sheet.hpp"
#include "kit/tests/controles_essai.hpp"

namespace orvath::kit {
namespace {

using cadriciel::cadre::Div;
using essai::place;

class ControlesEnImages : public essai::ControlesEnImages {};

void ajouter(Div& page, float x, float y, std::optional<float> l, cadriciel::cadre::ElementBoite e) {
  auto b = place(x, y, l);
  b->enfant(std::move(e));
  page.enfant(std::move(b));
}

void controles(Div& page, Application& app) {
  // Toggles: off, on, pressed off, pressed on, disabled on.
  struct T {
    const char* id;
    bool on;
    std::optional<bool> presse;
    bool desactive;
  };
  const T toggles[] = {{"t1", false, {}, false}, {"t2", true, {}, false}, {"t3", false, true, false},
                       {"t4", true, true, false}, {"t5", true, {}, true}};
  for (int i = 0; i < 5; ++i) {
    PToggle t(toggles[i].id, "Sons des messages", toggles[i].on);
    if (i == 0) t.description = "Un son à chaque message reçu";
    t.pressed_override = toggles[i].presse;
    t.disabled = toggles[i].desactive;
    ajouter(page, 12, 12 + static_cast<float>(i) * 40, 220, std::move(t).element());
  }
  // Checkboxes: off, on, controlled off, disabled on.
  for (int i = 0; i < 4; ++i) {
    PCheckbox c("c" + std::to_string(i), "Se souvenir", i == 1 || i == 3);
    if (i == 2) c.controlled = true;
    c.disabled = i == 3;
    ajouter(page, 252, 12 + static_cast<float>(i) * 28, std::nullopt, std::move(c).element());
  }
  // Sliders at 0, 40 and 100; pressed and hovered looks; disabled.
  const double valeurs[] = {0, 40, 100, 60, 60, 40};
  for (int i = 0; i < 6; ++i) {
    PSlider s("s" + std::to_string(i), "Volume", valeurs[i], 0, 100);
    if (i == 3) s.pressed_override = true;
    if (i == 4) s.pressed_override = false;
    s.disabled = i == 5;
    ajouter(page, 400, 12 + static_cast<float>(i) * 26, 200, std::move(s).element());
  }
  // Close buttons: glass at rest, hovered, pressed; solid the same.
  for (int i = 0; i < 6; ++i) {
    PCloseButton f("f" + std::to_string(i), "Fermer");
    f.solid = i >= 3;
    if (i % 3 == 1) f.pressed_override = false;
    if (i % 3 == 2) f.pressed_override = true;
    ajouter(page, 252 + static_cast<float>(i) * 36, 168, std::nullopt, std::move(f).element());
  }
  // Badges in four tones and none; counters 0, 99, 1000.
  const std::optional<PBadgeTone> tons[] = {std::nullopt, PBadgeTone::Success, PBadgeTone::Warning,
                                           PBadgeTone::Danger, PBadgeTone::Info};
  for (int i = 0; i < 5; ++i) {
    PBadge b{"Statut", i == 4 ? std::optional<std::string>("info") : std::nullopt, tons[i]};
    ajouter(page, 252 + static_cast<float>(i) * 70, 208, std::nullopt, b.element());
  }
  const std::uint64_t comptes[] = {0, 99, 1000};
  // Each counter in a scope of its own: its memory is per place.
  for (int i = 0; i < 3; ++i) {
    auto b = place(252 + static_cast<float>(i) * 40, 238);
    b->id("compteur" + std::to_string(i)).enfant(PUnreadBadge{comptes[i]}.element());
    page.enfant(std::move(b));
  }
  ajouter(page, 380, 236, std::nullopt, PTooltip{"Fermer (Esc)"}.element(app));
  // Form row buttons: live, hovered, pressed, destructive with an icon, disabled.
  for (int i = 0; i < 5; ++i) {
    PFormRowButton r("r" + std::to_string(i), i == 3 ? "Supprimer le compte" : "Exporter les données");
    if (i == 1) r.fixed_look = PButtonLook::Hovered;
    if (i == 2) r.fixed_look = PButtonLook::Pressed;
    if (i == 3) {
      r.destructive = true;
      r.icon = "trash";
    }
    r.disabled = i == 4;
    ajouter(page, 12 + static_cast<float>(i % 3) * 236, 272 + static_cast<float>(i / 3) * 48, 228,
            std::move(r).element());
  }
}

TEST_F(ControlesEnImages, InterrupteursCasesCurseursFermeturesPastillesClairEtSombre) {
  const auto page = [&](Div& p) { controles(p, *app_); };
  comparer(PTheme::built_in(false), page, "controles-clair", 720, 372);
  comparer(PTheme::built_in(true), page, "controles-sombre", 720, 372);
}

void barres(Div& page) {
  PWindowHeader eleve("Orvath");
  eleve.subtitle = "Messages";
  eleve.icon = "chat-circle";
  eleve.title_bar = true;
  eleve.window_buttons = true;
  eleve.elevated = true;
  eleve.top_corner_radius = 12;
  PButton nouveau("p-nouveau", "Nouveau", PButtonKind::Primary);
  nouveau.compact = true;
  eleve.trailing.push_back(std::move(nouveau).element());
  ajouter(page, 0, 0, 720, std::move(eleve).element());
  PWindowHeader plat("Réglages");
  plat.leading_padding = 24;
  ajouter(page, 0, 60, 720, std::move(plat).element());

  PNavTabs onglets("p-onglets", {"Messages", "Fichiers partagés", "Membres", "Épinglés"}, 1);
  onglets.bordered = true;
  ajouter(page, 24, 120, 420, std::move(onglets).element());
  PNavTabs sans("p-sans", {"Un", "Deux"}, 5);
  ajouter(page, 470, 120, 200, std::move(sans).element());

  // Rail items: glass style selected with a badge, plain, driven; lined
  // style selected, plain with a badge.
  struct R {
    const char* icone;
    const char* nom;
    std::uint64_t compte;
    bool choisi, ligne;
    std::optional<bool> pilote;
  };
  const R rails[] = {{"chats-circle", "Messages", 3, true, false, {}},
                     {"user", "Amis", 0, false, false, {}},
                     {"bell", "Alertes", 0, false, false, false},
                     {"note-pencil", "Notes", 0, true, true, {}},
                     {"gear-six", "Réglages", 12, false, true, {}}};
  for (int i = 0; i < 5; ++i) {
    PRailItem r("rail" + std::to_string(i), rails[i].icone, rails[i].nom);
    r.count = rails[i].compte;
    r.selected = rails[i].choisi;
    r.lined = rails[i].ligne;
    r.driven = rails[i].pilote;
    ajouter(page, 24 + static_cast<float>(i) * 72, 176, 64, std::move(r).element());
  }
  // Sidebar rows: selected, long label with trailing text and dot, driven.
  PSidebarRow a("row1", "squares-four", "Tous les messages");
  a.selected = true;
  a.trailing = "12";
  ajouter(page, 400, 176, 200, std::move(a).element());
  PSidebarRow b("row2", "tray", "Une conversation au nom beaucoup trop long pour la colonne");
  b.trailing = "hier";
  b.dot = true;
  ajouter(page, 400, 208, 200, std::move(b).element());
  PSidebarRow c("row3", "sparkle", "Pilotée");
  c.driven = true;
  ajouter(page, 400, 240, 200, std::move(c).element());

  PSheetTitle t{"Un titre de feuille assez long pour tenir sur plus de deux lignes dans cette largeur étroite",
                "", "Fermer", on_click([](const Clic&, cadriciel::cadre::ContexteDeFenetre&, Application&) {}), {}};
  ajouter(page, 0, 272, 380, std::move(t).element());
  PSheetTitle u{"Nouveau salon", "Dans « Amis »", "Fermer", {}, {}};
  ajouter(page, 380, 272, 340, std::move(u).element());
}

TEST_F(ControlesEnImages, EnTetesOngletsRailBarreLateraleEtTitreDeFeuilleClairEtSombre) {
  // Two frames: the tabs measure their places in the first.
  comparer(PTheme::built_in(false), barres, "barres-clair", 720, 400, 2);
  comparer(PTheme::built_in(true), barres, "barres-sombre", 720, 400, 2);
}

}  // namespace
}  // namespace orvath::kit
