// Buttons, form row buttons, badges, counters and the tooltip drawn
// offscreen, light and dark, each equal to its committed reference image.

#include <gtest/gtest.h>

#include "kit/button.hpp"
#include "kit/feedback.hpp"
#include "kit/form.hpp"
#include "kit/tests/controles_essai.hpp"

namespace orvath::kit {
namespace {

using essai::place;
using cadriciel::cadre::Div;

class BoutonsEnImages : public essai::ControlesEnImages {};

const char* const noms_des_sortes[] = {"Primary", "Secondary", "Plain", "Danger", "Subtle", "Accent"};

// Six kinds down, across: glass at rest, hovered, pressed, disabled,
// compact, then the same solid; a destructive plain and subtle at the end.
void grille(Div& page) {
  for (int k = 0; k < 6; ++k) {
    for (int f = 0; f < 2; ++f) {
      for (int c = 0; c < 5; ++c) {
        PButton b("b" + std::to_string(k) + std::to_string(f) + std::to_string(c), noms_des_sortes[k],
                  static_cast<PButtonKind>(k));
        b.solid = f == 1;
        if (c == 1) b.fixed_look = PButtonLook::Hovered;
        if (c == 2) b.fixed_look = PButtonLook::Pressed;
        b.disabled = c == 3;
        b.compact = c == 4;
        if (k == 1 && c == 0) b.icon = "check";
        auto boite = place(8 + static_cast<float>(f * 5 + c) * 112, 8 + static_cast<float>(k) * 52);
        boite->enfant(std::move(b).element());
        page.enfant(std::move(boite));
      }
    }
  }
  for (int k : {2, 4})
    for (int f = 0; f < 2; ++f) {
      PButton b("d" + std::to_string(k) + std::to_string(f), "Supprimer", static_cast<PButtonKind>(k));
      b.destructive = true;
      b.solid = f == 1;
      auto boite = place(8 + static_cast<float>(f) * 112 + (k == 4 ? 224 : 0), 8 + 6 * 52);
      boite->enfant(std::move(b).element());
      page.enfant(std::move(boite));
    }
}

TEST_F(BoutonsEnImages, SixSortesDansLesDeuxFormesClairEtSombre) {
  comparer(PTheme::built_in(false), grille, "boutons-clair", 1128, 368);
  comparer(PTheme::built_in(true), grille, "boutons-sombre", 1128, 368);
}

// Live buttons: the glass secondary under the pointer (its veil), the
// glass primary and plain pressed (swollen and lit, the plain label in
// ink), the solid primary pressed (its active fill, half a pixel lower),
// the solid secondary focused from the keyboard (its ring).
void vivants(Div& page) {
  const struct {
    const char* id;
    PButtonKind sorte;
    bool plein;
  } boutons[] = {{"survole", PButtonKind::Secondary, false}, {"enfonce", PButtonKind::Primary, false},
                 {"simple", PButtonKind::Plain, false},      {"plein", PButtonKind::Primary, true},
                 {"focalise", PButtonKind::Secondary, true}};
  for (int i = 0; i < 5; ++i) {
    PButton b(boutons[i].id, "Valider", boutons[i].sorte);
    b.solid = boutons[i].plein;
    auto boite = place(12 + static_cast<float>(i) * 112, 12);
    boite->enfant(std::move(b).element());
    page.enfant(std::move(boite));
  }
}

TEST_F(BoutonsEnImages, EtatsVivantsSurvolEnfoncementEtFocus) {
  for (const bool sombre : {false, true}) {
    cx_->fixer_pointeur(cadriciel::plateforme::Point{40, 30});
    for (const char* id : {"enfonce/p-press", "simple/p-press", "plein/p-press", "plein/enfonce"})
      *cx_->etat<bool>(id, false) = true;
    app_->fixer_global(PTheme::built_in(sombre));
    dessiner_la_page(vivants, 576, 68);
    // The keyboard brings the focus to the last stop.
    dispatch_.tabuler(true);
    for (const char* id : {"enfonce/p-press", "simple/p-press", "plein/p-press", "plein/enfonce"})
      *cx_->etat<bool>(id, false) = true;
    comparer(PTheme::built_in(sombre), vivants, sombre ? "boutons-vivants-sombre" : "boutons-vivants-clair", 576, 68);
    dispatch_.effacer_le_focus();
  }
}

}  // namespace
}  // namespace orvath::kit
