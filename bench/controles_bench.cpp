// A frame of 200 of the kit's controls (buttons in both forms, toggles,
// checkboxes, sliders, close buttons, badges, unread counters, tab rows,
// rail items, sidebar rows), built, laid out, prepared, painted and turned
// into the renderer's batches with the real text system and fonts (goal ≤
// 3 ms of CPU). The atlas writes into memory: only our own work counts.
// bench/controles.mjs lays out and paints the same controls in HTML and
// CSS in headless Chromium, in the same run of scripts/bancs.

#include <benchmark/benchmark.h>

#include <fstream>

#include "bench/atlas_muet.hpp"
#include "bench/charge.hpp"
#include "cadriciel/cadre/elements/div.hpp"
#include "cadriciel/plateforme/essai/plateforme_essai.hpp"
#include "kit/bars.hpp"
#include "kit/button.hpp"
#include "kit/controls.hpp"
#include "kit/correctifs/rendu_gpu/rendu_du_cadre.hpp"
#include "kit/feedback.hpp"
#include "kit/ground.hpp"
#include "kit/theme.hpp"

namespace {

using namespace orvath;
namespace cadre = cadriciel::cadre;
namespace rg = kit::rendu_gpu;


// Twenty cells of ten controls, in a wrapping page of 1280 × 800.
cadre::ElementBoite page(cadre::Application& app) {
  auto p = kit::ground_backdrop(app);
  p->style([](cadre::Style& s) {
    s.largeur = cadre::Dimension::pourcent(100);
    s.hauteur = cadre::Dimension::pourcent(100);
    s.retour = cadre::RetourALaLigne::avec;
    s.ecart_colonnes = cadre::Dimension::px(8);
    s.ecart_lignes = cadre::Dimension::px(8);
  });
  for (int i = 0; i < 20; ++i) {
    const std::string n = std::to_string(i);
    auto cellule = cadre::div();
    cellule->id("cellule" + n).style([](cadre::Style& s) {
      s.direction = cadre::DirectionFlex::colonne;
      s.largeur = cadre::Dimension::px(240);
      s.ecart_lignes = cadre::Dimension::px(4);
    });
    kit::PButton b("b", "Valider", static_cast<kit::PButtonKind>(i % 6));
    cellule->enfant(std::move(b).element());
    kit::PButton s("s", "Annuler");
    s.solid = true;
    cellule->enfant(std::move(s).element());
    cellule->enfant(kit::PToggle("t", "Sons des messages", i % 2 == 0).element());
    cellule->enfant(kit::PCheckbox("c", "Se souvenir", i % 3 == 0).element());
    cellule->enfant(kit::PSlider("v", "Volume", 5.0 * i, 0, 100).element());
    cellule->enfant(kit::PCloseButton("f", "Fermer").element());
    cellule->enfant(kit::PBadge{"Statut", std::nullopt, static_cast<kit::PBadgeTone>(i % 4)}.element());
    cellule->enfant(kit::PUnreadBadge{static_cast<std::uint64_t>(i * 7)}.element());
    kit::PRailItem r("r", "chats-circle", "Messages");
    r.count = static_cast<std::uint64_t>(i);
    cellule->enfant(std::move(r).element());
    cellule->enfant(kit::PSidebarRow("l", "tray", "Une conversation au nom un peu long").element());
    p->enfant(std::move(cellule));
  }
  return p;
}

void BM_DeuxCentsControles(benchmark::State& state) {
  auto plateforme = cadriciel::plateforme::essai::PlateformeEssai::creer();
  cadre::Application app(**plateforme);
  // The kit's embedded Plex faces, as the program registers them.
  auto texte = rg::RendererTextSystem::creer({.polices_installees = false, .locale = "fr-FR"});
  rg::PolicesDuRendu polices(*texte);
  app.fixer_registre_de_polices(&polices);
  kit::install_theme(app);
  auto atlas = bancs::atlas_muet();
  rg::TraducteurDeScene traducteur(*texte, atlas);
  rg::TexteDuTraducteur coupe(traducteur);
  cadre::CarteDesTouches carte;
  cadre::ArbreDeDispatch dispatch(carte);
  cadre::ContexteDeFenetre cx(dispatch, &coupe);
  cx.fixer_application(&app);
  // The first frames render the ground and place the glyphs; the following
  // ones find them.
  for (int i = 0; i < 2; ++i) {
    auto r = page(app);
    cx.dessiner(*r, 1280, 800);
    traducteur.traduire(cx.scene(), 1);
  }
  for (auto _ : state) {
    auto r = page(app);
    cx.dessiner(*r, 1280, 800);
    benchmark::DoNotOptimize(traducteur.traduire(cx.scene(), 1));
  }
  state.SetItemsProcessed(state.iterations() * 200);
  state.counters["charge"] = charge();
}
BENCHMARK(BM_DeuxCentsControles)->Name("controles/200_controles_image/orvath")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
