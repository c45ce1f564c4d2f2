// Layout of a 2,000-box tree as a screen of the program holds: a column of
// 100 rows, each a wrapping row of 19 boxes (fixed, growing, measured).
#include <benchmark/benchmark.h>

#include "cadriciel/cadre/mise_en_page/arbre_de_mise_en_page.hpp"

namespace {

using namespace orvath::cadriciel::cadre;

IdNoeud construire(ArbreDeMiseEnPage& a) {
  std::vector<IdNoeud> rangees;
  for (int r = 0; r < 100; ++r) {
    std::vector<IdNoeud> boites;
    for (int i = 0; i < 19; ++i) {
      StyleDeMiseEnPage s;
      s.marges = {Longueur::px(2), Longueur::px(4), Longueur::px(2), Longueur::px(4)};
      s.remplissage = {Longueur::px(4), Longueur::px(8), Longueur::px(4), Longueur::px(8)};
      if (i % 3 == 0) {
        s.largeur = Longueur::px(static_cast<float>(40 + (i * 7) % 60));
        s.hauteur = Longueur::px(24);
        boites.push_back(a.nouveau(s));
      } else if (i % 3 == 1) {
        s.croissance = 1;
        s.base = Longueur::px(30);
        boites.push_back(a.nouveau(s));
      } else {
        boites.push_back(a.nouveau_mesure(s, [](std::optional<float> l, std::optional<float>, std::optional<float> d,
                                                std::optional<float>) {
          const float largeur = l ? *l : d ? std::min(*d, 120.0f) : 120.0f;
          return TailleDeContenu{largeur, largeur < 120 ? 36.0f : 18.0f};
        }));
      }
    }
    StyleDeMiseEnPage rangee;
    rangee.retour = RetourALaLigne::avec;
    rangee.ecart_colonnes = Longueur::px(6);
    rangee.ecart_lignes = Longueur::px(4);
    rangee.alignement_des_elements = Alignement::centre;
    rangees.push_back(a.nouveau(rangee, std::move(boites)));
  }
  StyleDeMiseEnPage colonne;
  colonne.direction = DirectionFlex::colonne;
  colonne.ecart_lignes = Longueur::px(8);
  colonne.remplissage = {Longueur::px(16), Longueur::px(16), Longueur::px(16), Longueur::px(16)};
  return a.nouveau(colonne, std::move(rangees));
}

void calculer(benchmark::State& etat) {
  ArbreDeMiseEnPage a;
  const IdNoeud racine = construire(a);
  for (auto _ : etat) {
    a.calculer(racine, 1240.0f, 820.0f);
    benchmark::DoNotOptimize(a.disposition(racine));
  }
  etat.SetItemsProcessed(etat.iterations() * static_cast<std::int64_t>(a.taille()));
}
BENCHMARK(calculer)->Name("mise_en_page/calculer_2000/orvath")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
