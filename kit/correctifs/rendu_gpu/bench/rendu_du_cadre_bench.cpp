// The CPU side of drawing a framework frame: turning a scene of 2,000
// boxes and 500 text lines into the renderer's batches (shapings and glyph
// tiles already cached, as in every frame after the first), breaking a
// paragraph into lines with the text system's widths, and the frame of
// bench/elements_bench.cpp (2,000 elements: build, layout, prepaint,
// paint) with this real text system in place of the framework's fixed-pitch
// stand-in. The atlas writes into memory, so only our own work is measured.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/image_de_2000_elements.hpp"
#include "cadriciel/cadre/elements/contexte_de_fenetre.hpp"
#include "kit/correctifs/rendu_gpu/rendu_du_cadre.hpp"
#include "kit/correctifs/rendu_gpu/texte/fichier_de_police.hpp"
#include "tests/soutien/chemins.hpp"

namespace {

using namespace orvath::kit::rendu_gpu;
namespace cadre = orvath::cadriciel::cadre;

class PeripheriqueMuet final : public PeripheriqueDAtlas {
 public:
  std::expected<PoigneesDeTexture, ErreurTexte> creer_texture(const DescripteurDeTexture&) override {
    return PoigneesDeTexture{std::make_shared<int>(0), std::make_shared<int>(0)};
  }
  void ecrire_texture(const PoigneesDeTexture&, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                      std::span<const std::uint8_t>, std::uint32_t) override {}
};

std::shared_ptr<RendererTextSystem> systeme_de_texte() {
  auto systeme = RendererTextSystem::creer({.polices_installees = false, .locale = "fr-FR"});
  if (!systeme) return nullptr;
  const auto chemin = std::filesystem::path(orvath::essais::outils()) / "node_modules/@ibm/plex-sans/fonts/complete/woff2";
  std::vector<FichierDePolice> fichiers;
  for (const char* nom : {"IBMPlexSans-Regular.woff2", "IBMPlexSans-Medium.woff2"}) {
    auto f = FichierDePolice::projeter((chemin / nom).string());
    if (!f) return nullptr;
    fichiers.push_back(std::move(*f));
  }
  (*systeme)->register_fonts(std::move(fichiers));
  return *systeme;
}

const char* const phrases[] = {"Bonjour à tous", "Réunion à 15 h", "Valider", "Annuler", "Paramètres du compte",
                               "Nouveau message", "Marie a répondu", "Fichiers partagés", "Voir plus", "Fermer"};

void BM_TraduireUneImage(benchmark::State& state) {
  auto texte = systeme_de_texte();
  if (!texte) {
    state.SkipWithError("polices IBM Plex absentes : lancer scripts/installer-outils");
    return;
  }
  auto atlas = std::make_shared<SpriteAtlas>(std::make_shared<PeripheriqueMuet>(), FormatDeTexture::bgra8_unorm, 4096);
  TraducteurDeScene traducteur(texte, atlas);
  cadre::Scene scene;
  const cadre::Bornes masque{0, 0, 1280, 800};
  for (int i = 0; i < 2000; ++i) {
    const float x = static_cast<float>(i % 40) * 32, y = static_cast<float>(i / 40) * 16;
    cadre::Quadrilatere q;
    q.bornes = {x, y, 30, 14};
    q.masque = masque;
    q.fond = cadre::Couleur::rgb(0x3050a0 + static_cast<std::uint32_t>(i));
    q.bordures = {1, 1, 1, 1};
    q.couleur_de_bordure = cadre::Couleur::rgb(0x909090);
    q.rayons = {4, 4, 4, 4};
    scene.ajouter(q);
    if (i % 4 == 0) {
      cadre::LigneDeTexte l;
      l.x = x;
      l.y = y;
      l.masque = masque;
      l.texte = phrases[(i / 4) % std::size(phrases)];
      scene.ajouter(l);
    }
  }
  traducteur.traduire(scene, 1);  // shapings and tiles of the first frame
  for (auto _ : state) benchmark::DoNotOptimize(traducteur.traduire(scene, 1));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(scene.primitives().size()));
}
BENCHMARK(BM_TraduireUneImage)->Name("rendu_du_cadre/traduire_2000_boites_500_lignes/orvath")->Unit(benchmark::kMicrosecond);

void BM_CouperUnParagraphe(benchmark::State& state) {
  auto texte = systeme_de_texte();
  if (!texte) {
    state.SkipWithError("polices IBM Plex absentes : lancer scripts/installer-outils");
    return;
  }
  TraducteurDeScene traducteur(texte, nullptr);
  std::string paragraphe;
  for (int i = 0; i < 20; ++i) paragraphe += std::string(phrases[i % std::size(phrases)]) + ", puis ";
  cadre::StyleDeTexte style;
  for (auto _ : state) benchmark::DoNotOptimize(couper_en_lignes(traducteur, paragraphe, style, 240.0f));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(paragraphe.size()));
}
BENCHMARK(BM_CouperUnParagraphe)->Name("rendu_du_cadre/couper_un_paragraphe/orvath")->Unit(benchmark::kMicrosecond);

// The framework's text system over the renderer's, as a window's renderer
// gives it (RenduDuCadre::couper).
class TexteDuRendu final : public cadre::SystemeDeTexte {
 public:
  explicit TexteDuRendu(TraducteurDeScene& traducteur) : traducteur_(traducteur) {}
  std::vector<cadre::Coupure> couper(std::string_view texte, const cadre::StyleDeTexte& style,
                                     std::optional<float> largeur_max) override {
    return couper_en_lignes(traducteur_, texte, style, largeur_max);
  }

 private:
  TraducteurDeScene& traducteur_;
};

void BM_ImageDe2000Elements(benchmark::State& state) {
  auto texte = systeme_de_texte();
  if (!texte) {
    state.SkipWithError("polices IBM Plex absentes : lancer scripts/installer-outils");
    return;
  }
  TraducteurDeScene traducteur(texte, nullptr);
  TexteDuRendu systeme(traducteur);
  cadre::CarteDesTouches carte;
  cadre::ArbreDeDispatch dispatch(carte);
  cadre::ContexteDeFenetre cx(dispatch, &systeme);
  cx.fixer_pointeur(orvath::cadriciel::plateforme::Point{300, 200});
  std::size_t primitives = 0;
  for (auto _ : state) {
    cadre::ElementBoite racine = orvath::bancs::image_de_2000_elements();
    cx.dessiner(*racine, 1240, 820);
    primitives = cx.scene().primitives().size();
    benchmark::DoNotOptimize(primitives);
  }
  state.counters["primitives"] = static_cast<double>(primitives);
  state.counters["noeuds"] = static_cast<double>(cx.mise_en_page().taille());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cx.mise_en_page().taille()));
}
BENCHMARK(BM_ImageDe2000Elements)->Name("elements/image_2000_texte_reel/orvath")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
