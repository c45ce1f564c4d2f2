// The kit's long list and menus, with the real text system and fonts, to
// the renderer's batches (the atlas writes into memory: only our own work
// counts):
// - "menus/liste_100000_molette/orvath": a long list of 100,000 rows of
//   mixed heights (30, 48 and 72 px, text in each) in an 800 px viewport,
//   one wheel step (3 lines, 60 px) a frame, each frame built, laid out,
//   prepared, painted and translated (goal ≤ 3 ms of CPU). Its peer,
//   bench/liste_longue.mjs, scrolls the same rows in headless Chromium with
//   `content-visibility: auto`, by the same steps, in the same run of
//   scripts/bancs.
// - "menus/menu_40_premiere_image/orvath": a 40-item menu (icons, a check
//   column, shortcuts, separators and headers) from its description to its
//   first frame, state created (goal ≤ 2 ms).

#include <benchmark/benchmark.h>

#include <fstream>

#include "bench/atlas_muet.hpp"
#include "bench/charge.hpp"
#include "cadriciel/cadre/elements/div.hpp"
#include "cadriciel/cadre/elements/texte.hpp"
#include "cadriciel/plateforme/essai/plateforme_essai.hpp"
#include "kit/correctifs/rendu_gpu/rendu_du_cadre.hpp"
#include "kit/ground.hpp"
#include "kit/list.hpp"
#include "kit/menu.hpp"
#include "kit/theme.hpp"

namespace {

using namespace orvath;
namespace cadre = cadriciel::cadre;
namespace rg = kit::rendu_gpu;


// What a frame needs: the application with the kit's fonts and theme, the
// text system, the translator and a window frame.
struct Banc {
  std::unique_ptr<cadriciel::plateforme::essai::PlateformeEssai> plateforme =
      std::move(*cadriciel::plateforme::essai::PlateformeEssai::creer());
  cadre::Application app{*plateforme};
  std::shared_ptr<rg::RendererTextSystem> texte = *rg::RendererTextSystem::creer({.polices_installees = false, .locale = "fr-FR"});
  rg::PolicesDuRendu polices{texte};
  std::shared_ptr<rg::SpriteAtlas> atlas = bancs::atlas_muet();
  rg::TraducteurDeScene traducteur{texte, atlas};
  rg::TexteDuTraducteur coupe{traducteur};
  cadre::CarteDesTouches carte;
  cadre::ArbreDeDispatch dispatch{carte};
  cadre::ContexteDeFenetre cx{dispatch, &coupe};
  Banc() {
    app.fixer_registre_de_polices(&polices);
    kit::install_theme(app);
    cx.fixer_application(&app);
  }
};

float hauteur(std::size_t i) { return i % 7 == 0 ? 72.0f : i % 3 == 0 ? 48.0f : 30.0f; }

cadre::ElementBoite page_de_liste(cadre::Application& app, const std::shared_ptr<cadre::EtatDeListe>& etat) {
  auto p = kit::ground_backdrop(app);
  p->style([](cadre::Style& s) {
    s.largeur = cadre::Dimension::px(1280);
    s.hauteur = cadre::Dimension::px(800);
  });
  kit::PLongList l{"p-liste", "Messages", etat,
                   std::make_shared<const std::function<cadre::ElementBoite(std::size_t, cadre::ContexteDeFenetre&,
                                                                            cadre::Application&)>>(
                       [](std::size_t i, cadre::ContexteDeFenetre&, cadre::Application&) -> cadre::ElementBoite {
                         auto r = cadre::div();
                         r->style([&](cadre::Style& s) {
                           s.hauteur = cadre::Dimension::px(hauteur(i));
                           s.remplissage.gauche = cadre::Dimension::px(16);
                           s.alignement_des_elements = cadre::Alignement::centre;
                         });
                         r->enfant(cadre::texte("Message " + std::to_string(i) + " : une ligne de texte"));
                         return r;
                       })};
  p->enfant(std::move(l).element());
  return p;
}

void BM_ListeMolette(benchmark::State& state) {
  Banc b;
  auto etat = std::make_shared<cadre::EtatDeListe>(100000);
  for (int i = 0; i < 3; ++i) {
    auto r = page_de_liste(b.app, etat);
    b.cx.dessiner(*r, 1280, 800);
    b.traducteur.traduire(b.cx.scene(), 1);
  }
  const cadriciel::plateforme::Molette pas{{640, 400}, cadriciel::plateforme::DeltaEnLignes{0, 3}, {}};
  b.cx.fixer_pointeur(cadriciel::plateforme::Point{640, 400});
  for (auto _ : state) {
    b.cx.souris(pas);
    auto r = page_de_liste(b.app, etat);
    b.cx.dessiner(*r, 1280, 800);
    benchmark::DoNotOptimize(b.traducteur.traduire(b.cx.scene(), 1));
    if (etat->haut() + 800 >= etat->hauteur_du_contenu() - 1) etat->defiler_a(0);
  }
  state.counters["charge"] = charge();
}
BENCHMARK(BM_ListeMolette)->Name("menus/liste_100000_molette/orvath")->Unit(benchmark::kMicrosecond);

kit::PMenu menu_de_40() {
  kit::PMenu m;
  const auto rien = kit::on_click([](const kit::Clic&, cadre::ContexteDeFenetre&, cadre::Application&) {});
  const char* icones[] = {"copy", "link", "bell", "trash", "user"};
  for (int i = 0; i < 40; ++i) {
    if (i % 10 == 0) m.header("Groupe " + std::to_string(i / 10 + 1));
    else if (i % 5 == 0) m.separator();
    kit::MenuItem it = kit::MenuItem::de("i" + std::to_string(i), "Action numéro " + std::to_string(i), rien);
    it.icon = icones[i % 5];
    if (i % 4 == 0) it.shortcut = "ctrl-shift-" + std::string(1, static_cast<char>('a' + i % 26));
    if (i % 6 == 0) it.checked = i % 12 == 0;
    m.item(std::move(it));
  }
  m.link = kit::MenuLink{};
  m.link->close = kit::closer([](cadre::ContexteDeFenetre&, cadre::Application&) {});
  return m;
}

void BM_MenuPremiereImage(benchmark::State& state) {
  Banc b;
  // Warm glyphs: the first frame of a first menu places them in the atlas.
  std::uint64_t n = 0;
  const auto image = [&] {
    auto p = kit::ground_backdrop(b.app);
    p->style([](cadre::Style& s) {
      s.largeur = cadre::Dimension::px(1280);
      s.hauteur = cadre::Dimension::px(800);
    });
    kit::PMenu m = menu_de_40();
    m.id = "p-menu-" + std::to_string(n++);  // a fresh state each time
    p->enfant(std::move(m).element());
    b.cx.dessiner(*p, 1280, 800);
    return b.traducteur.traduire(b.cx.scene(), 1);
  };
  image();
  for (auto _ : state) benchmark::DoNotOptimize(image());
  state.counters["charge"] = charge();
}
BENCHMARK(BM_MenuPremiereImage)->Name("menus/menu_40_premiere_image/orvath")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
