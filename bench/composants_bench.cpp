// The shared components' frames with the real text system and fonts: a
// 560 × 620 sheet holding 12 rows (avatar, name, secondary line, icon
// button) over the window veil, built, laid out, prepared, painted and
// turned into the renderer's batches (goal: 1 ms of CPU), beside the
// framework's own 2,000-element frame in the same run; and 200 avatars
// whose photos come from the photo cache (goal: 1 ms).

#include <benchmark/benchmark.h>

#include <fstream>

#include "bench/atlas_muet.hpp"
#include "bench/charge.hpp"
#include "bench/image_de_2000_elements.hpp"
#include "bureau/coeur/image_reduite.hpp"
#include "bureau/composants/avatar.hpp"
#include "bureau/composants/bouton_icone.hpp"
#include "bureau/composants/feuille.hpp"
#include "bureau/composants/image_de_photo.hpp"
#include "bureau/composants/textes.hpp"
#include "cadriciel/cadre/elements/div.hpp"
#include "cadriciel/cadre/elements/texte.hpp"
#include "cadriciel/plateforme/essai/plateforme_essai.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "kit/correctifs/rendu_gpu/rendu_du_cadre.hpp"
#include "kit/ground.hpp"
#include "kit/theme.hpp"

namespace {

using namespace orvath;
namespace cadre = cadriciel::cadre;
namespace rg = kit::rendu_gpu;
using cadre::Dimension;
using cadre::Style;


// The program's frame: the application with the kit's theme, the real
// text system, an atlas in memory and the scene translator.
struct Cadre {
  std::unique_ptr<cadriciel::plateforme::essai::PlateformeEssai> plateforme =
      *cadriciel::plateforme::essai::PlateformeEssai::creer();
  cadre::Application app{*plateforme};
  std::shared_ptr<rg::RendererTextSystem> texte = *rg::RendererTextSystem::creer({.polices_installees = false, .locale = "fr-FR"});
  rg::PolicesDuRendu polices{texte};
  std::shared_ptr<rg::SpriteAtlas> atlas = bancs::atlas_muet();
  rg::TraducteurDeScene traducteur{texte, atlas};
  rg::TexteDuTraducteur coupe{traducteur};
  cadre::CarteDesTouches carte;
  cadre::ArbreDeDispatch dispatch{carte};
  cadre::ContexteDeFenetre cx{dispatch, &coupe};
  Cadre() {
    app.fixer_registre_de_polices(&polices);
    kit::install_theme(app);
    cx.fixer_application(&app);
    cx.fixer_horloge([p = plateforme.get()] { return p->maintenant(); });
  }
  void image(cadre::Element& racine) {
    cx.fixer_instant(plateforme->maintenant());
    cx.dessiner(racine, 1280, 800);
    benchmark::DoNotOptimize(traducteur.traduire(cx.scene(), 1));
  }
};

std::unique_ptr<cadre::Div> page_avec_feuille(cadre::Application& app) {
  auto page = kit::ground_backdrop(app);
  page->style([](Style& s) {
    s.largeur = Dimension::pourcent(100);
    s.hauteur = Dimension::pourcent(100);
  });
  composants::Feuille f("feuille-banc", kit::PSheetTitle{"Nouvelle conversation", "Choisissez des contacts", "Fermer", nullptr, nullptr});
  f.largeur = 560;
  for (int i = 0; i < 12; ++i) {
    auto ligne = cadre::div();
    ligne->style([](Style& s) {
      s.alignement_des_elements = cadre::Alignement::centre;
      s.ecart_colonnes = Dimension::px(10);
      s.hauteur = Dimension::px(40);
    });
    composants::Avatar a;
    a.nom = "Personne " + std::to_string(i);
    a.taille = 32;
    a.presence = static_cast<composants::EtatDePresence>(i % 5);
    ligne->enfant(std::move(a).element());
    auto textes = cadre::div();
    textes->style([](Style& s) {
      s.direction = cadre::DirectionFlex::colonne;
      s.croissance = 1;
    });
    textes->enfant(cadre::texte("Personne " + std::to_string(i)));
    textes->enfant(composants::texte_secondaire("Vu il y a " + std::to_string(i + 2) + " minutes", app));
    ligne->enfant(std::move(textes));
    composants::BoutonIcone b("ajouter-" + std::to_string(i), "plus", "Ajouter");
    b.teinte = i % 2 == 0;
    ligne->enfant(std::move(b).element());
    f.contenu.push_back(std::move(ligne));
  }
  page->enfant(std::move(f).element());
  return page;
}

void BM_Feuille(benchmark::State& state) {
  Cadre c;
  for (int i = 0; i < 3; ++i) {
    auto p = page_avec_feuille(c.app);
    c.image(*p);
    c.plateforme->deplacer_l_horloge(std::chrono::seconds(1));
  }
  for (auto _ : state) {
    auto p = page_avec_feuille(c.app);
    c.image(*p);
  }
  state.counters["primitives"] = static_cast<double>(c.cx.scene().primitives().size());
  state.counters["charge"] = charge();
}
BENCHMARK(BM_Feuille)->Name("composants/feuille_560x620_12_lignes/orvath")->Unit(benchmark::kMicrosecond);

// The framework's 2,000-element frame (bench/image_de_2000_elements.hpp),
// here with the real text system and the renderer's translation.
void BM_DeuxMilleElements(benchmark::State& state) {
  Cadre c;
  for (int i = 0; i < 2; ++i) {
    auto r = bancs::image_de_2000_elements();
    c.image(*r);
  }
  for (auto _ : state) {
    auto r = bancs::image_de_2000_elements();
    c.image(*r);
  }
  state.counters["charge"] = charge();
}
BENCHMARK(BM_DeuxMilleElements)->Name("composants/cadre_2000_elements/orvath")->Unit(benchmark::kMicrosecond);

std::string photo(int i) {
  bureau::images::Image im{96, 96, 3, std::vector<std::uint8_t>(96 * 96 * 3, static_cast<std::uint8_t>(i * 12))};
  return donnees::encoder_base64(*bureau::images::encoder_png(im));
}

void BM_DeuxCentsAvatars(benchmark::State& state) {
  Cadre c;
  std::vector<std::string> photos;
  for (int i = 0; i < 20; ++i) photos.push_back(photo(i));
  const auto page = [&] {
    auto p = cadre::div();
    p->style([](Style& s) {
      s.retour = cadre::RetourALaLigne::avec;
      s.largeur = Dimension::px(1280);
      s.ecart_colonnes = Dimension::px(4);
      s.ecart_lignes = Dimension::px(4);
    });
    for (int i = 0; i < 200; ++i) {
      composants::Avatar a;
      a.nom = "Personne " + std::to_string(i);
      a.taille = 40;
      // Each frame asks the cache, as screens do at every drawing.
      a.photo = composants::image_de_photo("p" + std::to_string(i % 20), photos[static_cast<std::size_t>(i % 20)]);
      p->enfant(std::move(a).element());
    }
    return p;
  };
  for (int i = 0; i < 2; ++i) {
    auto p = page();
    c.image(*p);
  }
  for (auto _ : state) {
    auto p = page();
    c.image(*p);
  }
  state.SetItemsProcessed(state.iterations() * 200);
  state.counters["charge"] = charge();
}
BENCHMARK(BM_DeuxCentsAvatars)->Name("composants/200_avatars_du_cache/orvath")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
