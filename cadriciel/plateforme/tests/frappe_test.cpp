#include "cadriciel/plateforme/frappe.hpp"

#include <gtest/gtest.h>

namespace orvath::cadriciel::plateforme {
namespace {

TEST(Frappe, LitEtRecritLesFormesValides) {
  struct Cas {
    const char* texte;
    Modificateurs modificateurs;
    const char* touche;
    const char* reecrit;
  };
  const Cas cas[] = {
      {"a", {}, "a", "a"},
      {"ctrl-a", {.ctrl = true}, "a", "ctrl-a"},
      {"ctrl-shift-left", {.ctrl = true, .maj = true}, "left", "ctrl-shift-left"},
      // Any order in, the fixed order out.
      {"shift-ctrl-left", {.ctrl = true, .maj = true}, "left", "ctrl-shift-left"},
      {"control-alt-super-fn-f12", {.ctrl = true, .alt = true, .logo = true, .fonction = true}, "f12",
       "ctrl-alt-super-fn-f12"},
      {"cmd-backspace", {.logo = true}, "backspace", "super-backspace"},
      {"-", {}, "-", "-"},
      {"ctrl--", {.ctrl = true}, "-", "ctrl--"},
      {"alt-é", {.alt = true}, "é", "alt-é"},
      {"shift-pagedown", {.maj = true}, "pagedown", "shift-pagedown"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.texte);
    auto f = Frappe::analyser(c.texte);
    ASSERT_TRUE(f.has_value()) << f.error().message;
    EXPECT_EQ(f->modificateurs, c.modificateurs);
    EXPECT_EQ(f->touche, c.touche);
    EXPECT_FALSE(f->caractere.has_value());
    EXPECT_EQ(f->texte(), c.reecrit);
  }
}

TEST(Frappe, RefuseLesFormesInvalides) {
  struct Cas {
    const char* texte;
    const char* debut_du_message;
  };
  const Cas cas[] = {
      {"", "frappe sans touche"},
      {"ctrl-", "touche inconnue"},  // "ctrl-" is read as the key "ctrl-"
      {"hyper-a", "modificateur inconnu « hyper »"},
      {"ctrl-ctrl-a", "modificateur répété « ctrl »"},
      {"ctrl-leftt", "touche inconnue « leftt »"},
      {"ctrl-ab", "touche inconnue « ab »"},
      {"ctrl-A", "touche en majuscule « A »"},
      {"f0", "touche inconnue"},
      {"f25", "touche inconnue"},
      {"\xC3", "touche inconnue"},  // a cut UTF-8 sequence
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.texte);
    auto f = Frappe::analyser(c.texte);
    ASSERT_FALSE(f.has_value()) << f->texte();
    EXPECT_TRUE(f.error().message.starts_with(c.debut_du_message)) << f.error().message;
  }
}

TEST(Frappe, LeTexteProduitNeCompteQuePourLaSaisie) {
  auto a = Frappe::analyser("shift-a").value();
  auto b = a;
  b.caractere = "A";
  EXPECT_TRUE(a.meme_touche(b));
  b.modificateurs.maj = false;
  EXPECT_FALSE(a.meme_touche(b));
}

}  // namespace
}  // namespace orvath::cadriciel::plateforme
