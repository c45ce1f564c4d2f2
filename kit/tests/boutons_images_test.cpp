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

}  // namespace
}  // namespace orvath::kit
