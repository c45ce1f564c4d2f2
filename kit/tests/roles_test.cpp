// The role table follows the theme it is read from.

#include "kit/roles.hpp"

#include <gtest/gtest.h>

#include "kit/tone.hpp"

namespace orvath::kit {
namespace {

TEST(Roles, LesRolesSuiventLeThemeEtSesDerivations) {
  const PTheme clair = PTheme::built_in(false);
  const PRoles r = PRoles::de(clair);
  EXPECT_EQ(r.texte_principal, clair.palette.ink);
  EXPECT_EQ(r.sur_accent, clair.palette.on_primary);
  EXPECT_EQ(r.colonne, clair.palette.surface_sunken);
  EXPECT_EQ(r.remplissage_doux, mix_hsla(clair.palette.surface, clair.palette.track, 0.5f));
  EXPECT_EQ(r.couleur_du_sol, Hsla::depuis_rgb(Couleur::rgb(0xFFFFFF)));
  // A custom accent brings its own text colour, as HSLA.
  const PTheme or_ = apply_accent(PTheme::built_in(true), Couleur::rgb(0xE9C979));
  EXPECT_EQ(PRoles::de(or_).sur_accent, Hsla::depuis_rgb(or_.custom_accent->on_accent));
  EXPECT_EQ(PRoles::de(or_).selection_laterale, mix_hsla(or_.palette.surface, or_.palette.accent, 0.16f));
  EXPECT_TRUE(PRoles::de(or_).sombre);
}

}  // namespace
}  // namespace orvath::kit
