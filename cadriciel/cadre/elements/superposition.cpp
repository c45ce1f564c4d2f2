#include "cadriciel/cadre/elements/superposition.hpp"

#include <algorithm>

#include "cadriciel/cadre/elements/contexte_de_fenetre.hpp"

namespace orvath::cadriciel::cadre {

namespace {

bool a_droite(Coin c) { return c == Coin::haut_droite || c == Coin::bas_droite; }
bool en_bas(Coin c) { return c == Coin::bas_gauche || c == Coin::bas_droite; }

class Superposition final : public Element {
 public:
  Superposition(ElementBoite enfant, Ancrage ancrage, int priorite)
      : enfant_(std::move(enfant)), ancrage_(ancrage), priorite_(priorite) {}

  IdNoeud demander_mise_en_page(ContexteDeFenetre& cx) override {
    // Where it is declared it takes no room: an absolute box over its
    // parent's padding box, whose corners are the anchors.
    StyleDeMiseEnPage s;
    s.positionnement = Positionnement::absolu;
    s.encarts = {Longueur::px(0), Longueur::automatique(), Longueur::automatique(), Longueur::px(0)};
    s.largeur = Longueur::fraction(1);
    s.hauteur = Longueur::fraction(1);
    return cx.mise_en_page().nouveau(s);
  }
  void pre_peindre(const Bornes& bornes, ContexteDeFenetre& cx) override {
    if (enfant_) cx.differer(std::move(enfant_), ancrage_, priorite_, bornes);
  }
  void peindre(const Bornes&, ContexteDeFenetre&) override {}

 private:
  ElementBoite enfant_;
  Ancrage ancrage_;
  int priorite_;
};

}  // namespace

Bornes placer_ancre(const Ancrage& a, const Bornes& parent, float largeur, float hauteur, float largeur_fenetre,
                    float hauteur_fenetre) {
  Point2 p;
  if (a.point) {
    p = *a.point;
  } else {
    p.x = a_droite(a.coin_du_parent) ? parent.droite() : parent.x;
    p.y = en_bas(a.coin_du_parent) ? parent.bas() : parent.y;
  }
  float x = p.x - (a_droite(a.coin) ? largeur : 0) + a.decalage.x;
  float y = p.y - (en_bas(a.coin) ? hauteur : 0) + a.decalage.y;
  // Inside the window by the margin; the left and top edges win when the
  // overlay is larger than the room.
  x = std::max(std::min(x, largeur_fenetre - a.marge - largeur), a.marge);
  y = std::max(std::min(y, hauteur_fenetre - a.marge - hauteur), a.marge);
  return {x, y, largeur, hauteur};
}

ElementBoite superposer(ElementBoite enfant, Ancrage ancrage, int priorite) {
  if (!enfant) return nullptr;
  return std::make_unique<Superposition>(std::move(enfant), ancrage, priorite);
}

}  // namespace orvath::cadriciel::cadre
