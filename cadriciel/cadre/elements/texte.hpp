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
//
//   auto nom = texte("Un nom bien trop long");
//   nom->ellipse();        // one line, cut with "…" where its box ends
//   auto titre = texte(t);
//   titre->lignes_max(2);  // wraps, keeps two lines at most
class Texte final : public Element {
 public:
  explicit Texte(std::string texte) : texte_(std::move(texte)) {}
  const std::string& texte() const { return texte_; }

  // No wrapping: one line a hard break, as wide as it wants.
  Texte& une_ligne() {
    une_ligne_ = true;
    return *this;
  }
  // One line that may shrink below its width: what passes the box's end
  // is replaced by "…".
  Texte& ellipse() {
    une_ligne_ = true;
    ellipse_ = true;
    return *this;
  }
  // At most `n` lines are laid out and painted; the rest is cut.
  Texte& lignes_max(std::size_t n) {
    lignes_max_ = n;
    return *this;
  }
  // The text painted on the single line of an ellipsis (after preparing).
  const std::string& texte_affiche() const { return coupe_ ? coupe_->texte : texte_; }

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
  bool une_ligne_ = false;
  bool ellipse_ = false;
  std::optional<std::size_t> lignes_max_;
  // The text cut by an ellipsis for the width given, when it did not fit.
  struct Ellipse {
    std::string texte;
  };
  std::optional<Ellipse> coupe_;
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
