#pragma once

// Text made of spans, each with its own style over the inherited one
// (family, size, weight, italic, colour), a background, an underline or a
// line through it; wrapped as one paragraph to the width its box gets
// (breaks inside spans where the text system allows them, and between
// spans), or kept on one line. Lines take the height of their tallest span;
// spans sit on the line's bottom.
//
//   auto t = texte_riche({{"Bonjour ", {}}, {"Zoé", {.graisse = 600}},
//                         {" !", {.couleur = Couleur::rgb(0xC2410C)}}});
//   t->une_ligne();

#include <optional>
#include <string>
#include <vector>

#include "cadriciel/cadre/elements/element.hpp"
#include "cadriciel/cadre/elements/style.hpp"
#include "cadriciel/cadre/scene/rendu.hpp"

namespace orvath::cadriciel::cadre {

struct Portee {
  std::string texte;
  RaffinementDeTexte style{};
  std::optional<Couleur> fond{};
  bool souligne = false;
  bool barre = false;
};

class TexteRiche final : public Element {
 public:
  explicit TexteRiche(std::vector<Portee> portees) : portees_(std::move(portees)) {}
  TexteRiche& une_ligne() {
    une_ligne_ = true;
    return *this;
  }

  IdNoeud demander_mise_en_page(ContexteDeFenetre& cx) override;
  void pre_peindre(const Bornes& bornes, ContexteDeFenetre& cx) override;
  void peindre(const Bornes& bornes, ContexteDeFenetre& cx) override;

  // One piece of a span on one line, relative to the box.
  struct Morceau {
    std::size_t portee = 0;
    std::string texte;
    float x = 0;
    float largeur = 0;
    std::size_t ligne = 0;
  };
  struct Disposition {
    std::optional<float> limite;
    std::vector<Morceau> morceaux;
    std::vector<float> hauteurs;  // of each line
    float largeur = 0;
    float hauteur = 0;
  };
  // The layout of the spans for a width limit (none: hard breaks only).
  const Disposition& disposer(std::optional<float> limite);

 private:
  std::vector<Portee> portees_;
  bool une_ligne_ = false;
  std::vector<StyleDeTexte> styles_;
  SystemeDeTexte* systeme_ = nullptr;
  std::vector<Disposition> dispositions_;
  const Disposition* finale_ = nullptr;
};

std::unique_ptr<TexteRiche> texte_riche(std::vector<Portee> portees);

}  // namespace orvath::cadriciel::cadre
