// One frame of a 2,000-element tree: building the divs, layout, prepaint
// (hitboxes, scroll ranges) and paint (scene, listeners, key contexts), as
// a screen of the program holds: a column of 100 rows, each a wrapping
// row of 19 boxes (fixed, growing, text), every box hoverable.
#include <benchmark/benchmark.h>

#include "cadriciel/cadre/elements/div.hpp"
#include "cadriciel/cadre/elements/texte.hpp"
#include "cadriciel/cadre/tests/systeme_de_texte_d_essai.hpp"

namespace {

using namespace orvath::cadriciel::cadre;

ElementBoite construire() {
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

void image(benchmark::State& etat) {
  CarteDesTouches carte;
  ArbreDeDispatch dispatch(carte);
  essai::SystemeDeTexteDEssai texte;
  ContexteDeFenetre cx(dispatch, &texte);
  cx.fixer_pointeur(orvath::cadriciel::plateforme::Point{300, 200});
  std::size_t primitives = 0;
  for (auto _ : etat) {
    ElementBoite racine = construire();
    cx.dessiner(*racine, 1240, 820);
    primitives = cx.scene().primitives().size();
    benchmark::DoNotOptimize(primitives);
  }
  etat.counters["primitives"] = static_cast<double>(primitives);
  etat.counters["noeuds"] = static_cast<double>(cx.mise_en_page().taille());
  etat.SetItemsProcessed(etat.iterations() * static_cast<std::int64_t>(cx.mise_en_page().taille()));
}
BENCHMARK(image)->Name("elements/image_2000/orvath")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
