#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cadriciel/cadre/elements/element.hpp"
#include "cadriciel/cadre/elements/reserve_de_blocs.hpp"
#include "cadriciel/cadre/mise_en_page/arbre_de_mise_en_page.hpp"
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

  // Built and dropped at every frame: from the thread's reserve.
  static void* operator new(std::size_t taille) {
    return taille == sizeof(Texte) ? ReserveDeBlocs<sizeof(Texte)>::prendre() : ::operator new(taille);
  }
  static void operator delete(void* p, std::size_t taille) {
    if (taille == sizeof(Texte)) ReserveDeBlocs<sizeof(Texte)>::rendre(p);
    else ::operator delete(p);
  }

  IdNoeud demander_mise_en_page(ContexteDeFenetre& cx) override;
  void pre_peindre(const Bornes& bornes, ContexteDeFenetre& cx) override;
  void peindre(const Bornes& bornes, ContexteDeFenetre& cx) override;

 private:
  // One breaking of the text: for a width limit (none: only hard breaks),
  // its lines, the widest line and the height. The layout measures the
  // text for a few widths; each is broken once a frame.
  struct Coupe {
    std::optional<float> limite;
    std::vector<Coupure> lignes;
    float largeur = 0;
    float hauteur = 0;
  };
  TailleDeContenu mesurer(std::optional<float> largeur_connue, std::optional<float> hauteur_connue,
                          std::optional<float> largeur_disponible);
  const Coupe& couper(std::optional<float> limite);

  std::string texte_;
  // From the layout request on, for this frame.
  StyleDeTexte style_;
  SystemeDeTexte* systeme_ = nullptr;
  std::array<Coupe, 4> coupes_;
  std::uint8_t nombre_de_coupes_ = 0;
  std::uint8_t prochaine_coupe_ = 0;
  // The breaking painted: that of the width the box finally has.
  const Coupe* finale_ = nullptr;
};

std::unique_ptr<Texte> texte(std::string t);

}  // namespace orvath::cadriciel::cadre
