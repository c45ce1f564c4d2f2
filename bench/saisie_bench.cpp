// A keystroke in the kit's text input, from the key to the scene handed to
// the renderer: the typed character dispatched to the focused input, the
// frame built, laid out, prepared, painted and turned into the renderer's
// batches with the real text system and fonts. In a single-line field
// (goal ≤ 2 ms of CPU) and in a multi-line body of 100 KB (goal ≤ 8 ms).
// bench/saisie.mjs inserts a character into a textarea holding the same
// text in headless Chromium, to its next animation frame, in the same run
// of scripts/bancs.

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "bench/atlas_muet.hpp"
#include "bench/charge.hpp"
#include "cadriciel/cadre/elements/div.hpp"
#include "cadriciel/plateforme/essai/plateforme_essai.hpp"
#include "kit/correctifs/rendu_gpu/rendu_du_cadre.hpp"
#include "kit/text_field.hpp"
#include "kit/theme.hpp"

namespace {

using namespace orvath;
namespace cadre = cadriciel::cadre;
namespace rg = kit::rendu_gpu;

// The body: paragraphs of French prose, about 100 KB (bench/saisie.mjs
// builds the same).
std::string corps_de_100_ko() {
  const std::string phrase =
      "Le courrier du matin est arriv\xC3\xA9 avec trois lettres et un colis pour l'\xC3\xA9t\xC3\xA9 prochain. ";
  std::string t;
  int n = 0;
  while (t.size() < 100 * 1024) {
    t += phrase;
    if (++n % 6 == 0) t += "\n";
  }
  return t;
}

void frappe(benchmark::State& state, bool multi) {
  auto plateforme = cadriciel::plateforme::essai::PlateformeEssai::creer();
  cadre::Application app(**plateforme);
  auto texte = rg::RendererTextSystem::creer({.polices_installees = false, .locale = "fr-FR"});
  rg::PolicesDuRendu polices(*texte);
  app.fixer_registre_de_polices(&polices);
  kit::install_theme(app);
  auto atlas = bancs::atlas_muet();
  rg::TraducteurDeScene traducteur(*texte, atlas);
  rg::TexteDuTraducteur coupe(traducteur);
  cadre::ArbreDeDispatch dispatch(*app.global<cadre::CarteDesTouches>());
  cadre::ContexteDeFenetre cx(dispatch, &coupe);
  cx.fixer_application(&app);
  const std::string depart = multi ? corps_de_100_ko() : "Rechercher une conversation, un message ou une personne";
  auto champ = app.nouvelle_entite<kit::PTextInput>();
  const auto remettre = [&] {
    app.mettre_a_jour(champ, [&](kit::PTextInput& t, kit::PTextInputCx&) {
      t.multi_line = multi;
      t.min_rows = multi ? 12 : 1;
      t.max_rows = multi ? 40 : 1;
      t.text = depart;
      // The caret in the middle of the text.
      std::uint64_t m = depart.size() / 2;
      while (m > 0 && (static_cast<unsigned char>(depart[m]) & 0xC0) == 0x80) --m;
      t.selection = {m, m};
    });
  };
  remettre();
  dispatch.focaliser(champ.lire().focus_handle);
  const auto image = [&] {
    auto racine = cadre::div();
    racine->style([](cadre::Style& s) {
      s.largeur = cadre::Dimension::px(800);
      s.hauteur = cadre::Dimension::px(800);
      s.direction = cadre::DirectionFlex::colonne;
    });
    auto boite = cadre::div();
    boite->style([](cadre::Style& s) { s.largeur = cadre::Dimension::px(600); });
    boite->enfant(kit::PFieldFrame(champ).element());
    racine->enfant(std::move(boite));
    cx.dessiner(*racine, 800, 800);
    return traducteur.traduire(cx.scene(), 1);
  };
  cadriciel::plateforme::Frappe a;
  a.touche = "a";
  a.caractere = "a";
  for (int i = 0; i < 2; ++i) image();
  int n = 0;
  for (auto _ : state) {
    app.executer([&] { dispatch.frappe(a, (*plateforme)->maintenant()); });
    benchmark::DoNotOptimize(image());
    if (++n % 64 == 0) {
      state.PauseTiming();
      remettre();
      state.ResumeTiming();
    }
  }
  state.counters["charge"] = charge();
}

void BM_UneLigne(benchmark::State& state) { frappe(state, false); }
void BM_CorpsDe100Ko(benchmark::State& state) { frappe(state, true); }
BENCHMARK(BM_UneLigne)->Name("saisie/frappe_une_ligne/orvath")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CorpsDe100Ko)->Name("saisie/frappe_corps_100_ko/orvath")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
