#pragma once

#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cadriciel/plateforme/erreur.hpp"

namespace orvath::cadriciel::cadre {

using plateforme::Erreur;

// What an element on the focus path says about itself for the key map: a
// few identifiers ("Editeur", "Menu") and key=value pairs ("mode=complet").
struct ContexteDeTouches {
  std::vector<std::string> identifiants;
  std::vector<std::pair<std::string, std::string>> valeurs;

  // "Editeur mode=complet": words are identifiers, key=value pairs values.
  static std::expected<ContexteDeTouches, Erreur> analyser(std::string_view texte);
  bool contient(std::string_view identifiant) const;
  const std::string* valeur(std::string_view cle) const;
};

// A condition on the contexts of the focus path, from the root (first) to
// the focused element (last): identifiers, "cle == valeur", "cle !=
// valeur", "!", "&&", "||", parentheses, and "A > B" (B holds for the last
// context and A for one of its ancestors).
class PredicatDeContexte {
 public:
  static std::expected<PredicatDeContexte, Erreur> analyser(std::string_view texte);
  // Evaluated on the path up to and including its last context.
  bool evaluer(std::span<const ContexteDeTouches> chemin) const;
  const std::string& texte() const { return texte_; }

  struct Noeud;

 private:
  std::shared_ptr<const Noeud> racine_;
  std::string texte_;
};

}  // namespace orvath::cadriciel::cadre
