// One frame of a 2,000-element tree (bench/image_de_2000_elements.hpp):
// building the divs, layout, prepaint (hitboxes, scroll ranges) and paint
// (scene, listeners, key contexts), with the framework's fixed-pitch
// stand-in text system, which measures each byte as half the font size. The
// same frame with the renderer's real text system (shaping, line breaking):
// kit/correctifs/rendu_gpu/bench/rendu_du_cadre_bench.cpp.
#include <benchmark/benchmark.h>

#include "bench/image_de_2000_elements.hpp"
#include "cadriciel/cadre/elements/contexte_de_fenetre.hpp"
#include "cadriciel/cadre/tests/systeme_de_texte_d_essai.hpp"

namespace {

using namespace orvath::cadriciel::cadre;

void image(benchmark::State& etat) {
  CarteDesTouches carte;
  ArbreDeDispatch dispatch(carte);
  essai::SystemeDeTexteDEssai texte;
  ContexteDeFenetre cx(dispatch, &texte);
  cx.fixer_pointeur(orvath::cadriciel::plateforme::Point{300, 200});
  std::size_t primitives = 0;
  for (auto _ : etat) {
    ElementBoite racine = orvath::bancs::image_de_2000_elements();
    cx.dessiner(*racine, 1240, 820);
    primitives = cx.scene().primitives().size();
    benchmark::DoNotOptimize(primitives);
  }
  etat.counters["primitives"] = static_cast<double>(primitives);
  etat.counters["noeuds"] = static_cast<double>(cx.mise_en_page().taille());
  etat.SetItemsProcessed(etat.iterations() * static_cast<std::int64_t>(cx.mise_en_page().taille()));
}
BENCHMARK(image)->Name("elements/image_2000_texte_a_chasse_fixe/orvath")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
