#include "kit/liaisons_du_champ.hpp"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "cadriciel/cadre/actions/carte_des_touches.hpp"

namespace orvath::kit {

using cadriciel::cadre::Application;
using cadriciel::cadre::CarteDesTouches;
using cadriciel::cadre::Liaison;
using cadriciel::cadre::PredicatDeContexte;

void bind_text_input_keys(Application& app) {
  static constexpr std::pair<const char*, const char*> table[] = {
      {"backspace", "Backspace"},        {"delete", "Delete"},
      {"left", "Left"},                  {"right", "Right"},
      {"up", "Up"},                      {"down", "Down"},
      {"shift-left", "SelectLeft"},      {"shift-right", "SelectRight"},
      {"shift-up", "SelectUp"},          {"shift-down", "SelectDown"},
      {"ctrl-a", "SelectAll"},           {"ctrl-v", "Paste"},
      {"ctrl-c", "Copy"},                {"ctrl-x", "Cut"},
      {"home", "Home"},                  {"end", "End"},
      {"shift-home", "SelectHome"},      {"shift-end", "SelectEnd"},
      {"enter", "Enter"},                {"shift-enter", "Newline"},
      {"ctrl-left", "WordLeft"},         {"ctrl-right", "WordRight"},
      {"ctrl-shift-left", "SelectWordLeft"}, {"ctrl-shift-right", "SelectWordRight"},
      {"ctrl-backspace", "DeleteWordLeft"},
  };
  // Fixed literals: one that does not parse is a programming error, and
  // nothing is installed.
  auto contexte = PredicatDeContexte::analyser("PTextInput");
  if (!contexte) {
    std::fprintf(stderr, "contexte de touches invalide : %s\n", contexte.error().message.c_str());
    std::abort();
  }
  std::vector<Liaison> liaisons;
  for (const auto& [frappe, action] : table) {
    auto f = cadriciel::plateforme::Frappe::analyser(frappe);
    if (!f) {
      std::fprintf(stderr, "raccourci invalide « %s » : %s\n", frappe, f.error().message.c_str());
      std::abort();
    }
    liaisons.push_back(Liaison{{*f}, std::string("p_text_input::") + action, *contexte});
  }
  if (!app.global<CarteDesTouches>()) app.fixer_global(CarteDesTouches{});
  app.mettre_a_jour_global<CarteDesTouches>([&](CarteDesTouches& carte, Application&) {
    for (auto& l : liaisons) carte.ajouter(std::move(l));
  });
}

}  // namespace orvath::kit
