#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cadriciel/cadre/elements/element.hpp"
#include "cadriciel/cadre/scene/rendu.hpp"
#include "cadriciel/cadre/scene/style_de_texte.hpp"

namespace orvath::cadriciel::cadre {

// A run of text in the style inherited from its ancestors, wrapped to the
// width its box gets. Without a text system (a window that draws
// nothing) it takes no room.
class Texte final : public Element {
 public:
  explicit Texte(std::string texte) : texte_(std::move(texte)) {}
  const std::string& texte() const { return texte_; }

  IdNoeud demander_mise_en_page(ContexteDeFenetre& cx) override;
  void pre_peindre(const Bornes& bornes, ContexteDeFenetre& cx) override;
  void peindre(const Bornes& bornes, ContexteDeFenetre& cx) override;

 private:
  struct Etat {
    StyleDeTexte style;
    SystemeDeTexte* systeme = nullptr;
    // The last breaking, kept for the final width (measuring runs it with
    // several widths).
    std::optional<float> largeur;
    std::vector<Coupure> lignes;
  };
  std::string texte_;
  std::shared_ptr<Etat> etat_;
};

std::unique_ptr<Texte> texte(std::string t);

}  // namespace orvath::cadriciel::cadre
