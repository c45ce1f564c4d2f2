// Keystroke labels in French.

#include "kit/etiquette_de_touche.hpp"

#include <gtest/gtest.h>

namespace orvath::kit {
namespace {

TEST(EtiquetteDeTouche, Table) {
  const std::pair<const char*, const char*> cas[] = {
      {"ctrl-shift-k", "Ctrl + Maj + K"},
      {"secondary-enter", "Ctrl + Entrée"},
      {"alt-left", "Alt + ←"},
      {"cmd-backspace", "Super + Retour arrière"},
      {"escape", "Échap"},
      {"f12", "F12"},
      {"pageup", "PAGEUP"},
      {"shift-Tab", "Maj + Tab"},
      {"shift-ctrl-a", "Ctrl + Maj + A"},
      {"ctrl-shift-a", "Ctrl + Maj + A"},
      {"option-win-space", "Alt + Super + Espace"},
      {"ctrl-ctrl-up", "Ctrl + ↑"},
      {"control-home", "Ctrl + Début"},
      {"platform-end", "Super + Fin"},
      {"delete", "Suppr"},
      {"ctrl-é", "Ctrl + É"},
      {"alt-ß", "Alt + SS"},
      // Not keystrokes: unchanged, before the word replacement.
      {"hyper-k", "hyper-k"},
      {"ctrl-", "ctrl-"},
      {"ctrl--", "ctrl--"},
      {"-k", "-k"},
      {"", ""},
      {"Ctrl-k", "Ctrl-k"},
      {"secondary-", "secondary-"},
  };
  for (const auto& [entree, attendu] : cas) EXPECT_EQ(keystroke_label(entree), attendu) << entree;
}

TEST(EtiquetteDeTouche, AnalyseDesModificateurs) {
  EXPECT_EQ(parse_keystroke("ctrl-alt-shift-super-F5"), (PKeystroke{true, true, true, true, "f5"}));
  EXPECT_EQ(parse_keystroke("k"), (PKeystroke{false, false, false, false, "k"}));
  EXPECT_EQ(parse_keystroke("secondary-x"), (PKeystroke{true, false, false, false, "x"}));
  EXPECT_FALSE(parse_keystroke("SHIFT-x"));
  EXPECT_EQ(parse_keystroke("shift")->key, "shift");  // a key alone
}

}  // namespace
}  // namespace orvath::kit
