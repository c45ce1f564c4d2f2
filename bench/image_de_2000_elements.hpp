#pragma once
// The tree of the frame benchmarks: 2,000 elements as a screen of the
// program holds them, a column of 100 rows, each a wrapping row of 19 boxes
// (fixed, growing, text), every box hoverable. Measured with the framework's
// fixed-pitch stand-in text system (bench/elements_bench.cpp) and with the
// renderer's real one (kit/correctifs/rendu_gpu/bench/rendu_du_cadre_bench.cpp).

#include "cadriciel/cadre/elements/div.hpp"
#include "cadriciel/cadre/elements/texte.hpp"

namespace orvath::bancs {

inline cadriciel::cadre::ElementBoite image_de_2000_elements() {
  using namespace cadriciel::cadre;
  auto colonne = div();
  colonne->style([](Style& s) {
    s.direction = DirectionFlex::colonne;
    s.ecart_lignes = Dimension::px(8);
    s.remplissage = {Dimension::px(16), Dimension::px(16), Dimension::px(16), Dimension::px(16)};
    s.fond = Couleur::rgb(0x101010);
  });
  for (int r = 0; r < 100; ++r) {
    auto rangee = div();
    rangee->style([](Style& s) {
      s.retour = RetourALaLigne::avec;
      s.ecart_colonnes = Dimension::px(6);
      s.ecart_lignes = Dimension::px(4);
      s.alignement_des_elements = Alignement::centre;
    });
    for (int i = 0; i < 19; ++i) {
      auto b = div();
      b->style([i](Style& s) {
        s.marges = {Dimension::px(2), Dimension::px(4), Dimension::px(2), Dimension::px(4)};
        s.remplissage = {Dimension::px(4), Dimension::px(8), Dimension::px(4), Dimension::px(8)};
        s.fond = Couleur::rgb(0x303030);
        s.rayons = {4, 4, 4, 4};
        if (i % 3 == 0) {
          s.largeur = Dimension::px(static_cast<float>(40 + (i * 7) % 60));
          s.hauteur = Dimension::px(24);
        } else if (i % 3 == 1) {
          s.croissance = 1;
          s.base = Dimension::px(30);
        }
      });
      b->survol([](Style& s) { s.fond = Couleur::rgb(0x505050); });
      if (i % 3 == 2) b->enfant(texte("libellé court"));
      rangee->enfant(std::move(b));
    }
    colonne->enfant(std::move(rangee));
  }
  return colonne;
}

}  // namespace orvath::bancs
