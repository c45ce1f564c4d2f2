// A framework window drawn by the GPU renderer under a private X server: a
// text input and two buttons. Its image, read back from the X server,
// matches the committed references before and after xdotool's clicks and
// keys (which reach the right actions through their key contexts), the
// surface follows a resize, and the validation layer stays silent.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cadriciel/cadre/app/fenetre_du_cadre.hpp"
#include "cadriciel/cadre/elements/div.hpp"
#include "cadriciel/cadre/elements/texte.hpp"
#include "cadriciel/gpu/tests/soutien/capture_x11.hpp"
#include "cadriciel/gpu/tests/soutien/image_essai.hpp"
#include "cadriciel/gpu/tests/soutien/vulkan_essai.hpp"
#include "cadriciel/gpu/vulkan/instance_vulkan.hpp"
#include "cadriciel/plateforme/x11/plateforme_x11.hpp"
#include "kit/correctifs/rendu_gpu/gpu_renderer.hpp"
#include "kit/correctifs/rendu_gpu/rendu_du_cadre.hpp"
#include "kit/correctifs/rendu_gpu/texte/tests/soutien/polices_d_essai.hpp"
#include "outils_x11.hpp"
#include "processus.hpp"
#include "serveur_x_prive.hpp"
#include "tests/soutien/chemins.hpp"
#include "tests/soutien/absent.hpp"

namespace orvath::kit::rendu_gpu {
namespace {

using namespace std::chrono_literals;
namespace cadre = cadriciel::cadre;
namespace plateforme = cadriciel::plateforme;
namespace essais = plateforme::essais;
using cadre::Couleur;
using cadre::Dimension;
using cadriciel::gpu::essai::Image;

// A channel may differ from the reference by this many levels: the frame
// is exact on lavapipe, but the glyphs' coverage goes through FreeType's
// antialiasing and the shader's gamma correction in floating point, which
// another FreeType or Mesa build may round one or two levels apart.
constexpr int tolerance = 2;

using cadriciel::gpu::essai::ecart;

std::optional<Image> capture(xcb_connection_t* c, xcb_window_t w) { return cadriciel::gpu::essai::capturer_fenetre(c, w); }

std::filesystem::path reference(const std::string& nom) {
  return std::filesystem::path(orvath::essais::racine()) / "kit/correctifs/rendu_gpu/tests/references" / (nom + ".png");
}

testing::AssertionResult proche_de_la_reference(const Image& actuelle, const std::string& nom) {
  return cadriciel::gpu::essai::proche_de_la_reference(actuelle, reference(nom), tolerance);
}

// Forwards to the window's renderer and counts the frames.
class RenduCompte final : public cadre::Rendu {
 public:
  explicit RenduCompte(cadre::Rendu& r) : rendu_(r) {}
  void dessiner(const cadre::Scene& scene, float l, float h, float e) override {
    ++images;
    rendu_.dessiner(scene, l, h, e);
  }
  int images = 0;

 private:
  cadre::Rendu& rendu_;
};

// A white window of 320 × 110: at (10,10) a 200 × 32 text input; below it,
// at (10,56) and (120,56), two 100 × 32 buttons.
struct Formulaire {
  cadre::CarteDesTouches carte;
  std::vector<std::string> journal;
  std::string saisi;
  cadre::IdFocus champ = 0, ok = 0;

  Formulaire() {
    EXPECT_TRUE(carte.lier("enter", "bouton::Appuyer", "Bouton").has_value());
    EXPECT_TRUE(carte.lier("backspace", "champ::Effacer", "Champ").has_value());
    EXPECT_TRUE(carte.lier("tab", "app::FocusSuivant", "").has_value());
  }

  cadre::ElementBoite bouton(const char* id, const char* libelle, cadre::IdFocus focus) {
    auto b = cadre::div();
    b->id(id)
        .focalisable(focus)
        .contexte(cadre::ContexteDeTouches::analyser("Bouton").value())
        .style([](cadre::Style& s) {
          s.largeur = Dimension::px(100);
          s.hauteur = Dimension::px(32);
          s.justification = cadre::Justification::centre;
          s.alignement_des_elements = cadre::Alignement::centre;
          s.fond = Couleur::rgb(0x3050a0);
          s.rayons = {6, 6, 6, 6};
          s.ombres = {{Couleur::rgba(0x00000060), 0, 2, 4, 0}};
          s.texte.couleur = Couleur::rgb(0xffffff);
          s.texte.graisse = 500;
          s.curseur = plateforme::Curseur::main;
        })
        .survol([](cadre::Style& s) { s.fond = Couleur::rgb(0x4060c0); })
        .sur_clic([this, id](const cadre::Clic&, cadre::ContexteDeFenetre&) {
          journal.push_back(std::string("clic ") + id);
        })
        .sur_action("bouton::Appuyer", [this, id](cadre::Phase, cadre::Propagation& p) {
          journal.push_back(std::string("appui ") + id);
          p.arreter();
        });
    b->enfant(cadre::texte(libelle));
    return b;
  }

  void brancher(cadre::FenetreDuCadre& f) {
    champ = f.dispatch().nouvelle_poignee();
    ok = f.dispatch().nouvelle_poignee();
    const cadre::IdFocus annuler = f.dispatch().nouvelle_poignee();
    f.vue = [this, &f, annuler] {
      auto racine = cadre::div();
      racine->contexte(cadre::ContexteDeTouches::analyser("Fenetre").value())
          .style([](cadre::Style& s) {
            s.direction = cadre::DirectionFlex::colonne;
            s.largeur = Dimension::pourcent(100);
            s.hauteur = Dimension::pourcent(100);
            s.remplissage = {Dimension::px(10), Dimension::px(10), Dimension::px(10), Dimension::px(10)};
            s.ecart_lignes = Dimension::px(14);
            s.alignement_des_elements = cadre::Alignement::debut;
            s.fond = Couleur::rgb(0xf4f4f0);
            s.texte.couleur = Couleur::rgb(0x202020);
          })
          .sur_action("app::FocusSuivant", [this, &f](cadre::Phase, cadre::Propagation& p) {
            f.focaliser(f.dispatch().est_focalise(champ) ? ok : champ);
            journal.push_back("focus suivant");
            p.arreter();
          });
      auto saisie = cadre::div();
      saisie->id("champ")
          .focalisable(champ)
          .contexte(cadre::ContexteDeTouches::analyser("Champ").value())
          .style([](cadre::Style& s) {
            s.largeur = Dimension::px(200);
            s.hauteur = Dimension::px(32);
            s.alignement_des_elements = cadre::Alignement::centre;
            s.remplissage = {Dimension::px(0), Dimension::px(8), Dimension::px(0), Dimension::px(8)};
            s.fond = Couleur::rgb(0xffffff);
            s.bordures = {1, 1, 1, 1};
            s.rayons = {4, 4, 4, 4};
            s.couleur_de_bordure = Couleur::rgb(0x909090);
            s.curseur = plateforme::Curseur::texte;
          })
          .focus([](cadre::Style& s) { s.couleur_de_bordure = Couleur::rgb(0x3050a0); })
          .sur_saisie([this](const std::string& t) { saisi += t; })
          .sur_action("champ::Effacer", [this](cadre::Phase, cadre::Propagation& p) {
            // One character: its continuation bytes, then its first byte.
            while (!saisi.empty() && (static_cast<unsigned char>(saisi.back()) & 0xc0) == 0x80) saisi.pop_back();
            if (!saisi.empty()) saisi.pop_back();
            p.arreter();
          });
      saisie->enfant(cadre::texte(saisi.empty() ? std::string("Votre nom") : saisi));
      auto rangee = cadre::div();
      rangee->style([](cadre::Style& s) { s.ecart_colonnes = Dimension::px(10); });
      rangee->enfant(bouton("ok", "Valider", ok)).enfant(bouton("annuler", "Annuler", annuler));
      racine->enfant(std::move(saisie)).enfant(std::move(rangee));
      return racine;
    };
  }
};

TEST(FenetreDElementsSurGpu, LImageSuitLesReferencesEtXdotoolAtteintLesActions) {
  auto texte = essai::systeme_avec_plex();
  if (!texte) ORVATH_ABSENT() << "polices IBM Plex absentes : lancer scripts/installer-outils";
  auto serveur = essais::ServeurXPrive::demarrer();
  ASSERT_TRUE(serveur.has_value()) << "Xvfb n'a pas pu démarrer";
  // A layout that has "é" on a key of its own: xdotool types it without
  // remapping a key for a moment, which a window still busy with earlier
  // events would read under the mapping already restored.
  ASSERT_EQ(essais::executer({"setxkbmap", "fr"}, serveur->affichage()).statut, 0);
  auto plateforme_x = essais::ouvrir_x11(serveur->affichage());
  ASSERT_TRUE(plateforme_x.has_value()) << plateforme_x.error().message;
  auto& pf = **plateforme_x;

  auto messages = std::make_shared<cadriciel::gpu::essai::Messages>();
  OptionsDuRenduDuCadre options;
  options.creer_instance = [messages]() -> std::expected<std::shared_ptr<gpu::Instance>, ErreurRendu> {
    gpu::OptionsVulkan o;
    o.validation = true;
    o.sur_message_validation = [messages](const std::string& m) { messages->ajouter(m); };
    auto i = gpu::creer_instance_vulkan(o);
    if (!i) return std::unexpected(ErreurRendu{i.error().texte, {}});
    if ((*i)->adaptateurs().empty()) return std::unexpected(ErreurRendu{"pas d'adaptateur Vulkan", {}});
    return *i;
  };

  xcb_connection_t* x = xcb_connect(serveur->affichage().c_str(), nullptr);
  ASSERT_FALSE(xcb_connection_has_error(x));
  {
    cadre::Application app(pf);
    Formulaire formulaire;
    auto f = cadre::FenetreDuCadre::ouvrir(app, formulaire.carte,
                                           essais::options_de_fenetre("formulaire", {320, 110}, plateforme::Point{0, 0}));
    ASSERT_TRUE(f.has_value()) << f.error().message;
    auto rendu = RenduDuCadre::pour_fenetre((*f)->fenetre(), texte, options);
    if (!rendu && rendu.error().message == "pas d'adaptateur Vulkan") ORVATH_ABSENT() << "pas d'adaptateur Vulkan";
    ASSERT_TRUE(rendu.has_value()) << rendu.error().chaine();
    RenduCompte compte(**rendu);
    (*f)->fixer_rendu(&compte);
    (*f)->fixer_systeme_de_texte(rendu->get());
    formulaire.brancher(**f);
    const auto poignees = (*f)->fenetre().poignees();
    const xcb_window_t w = std::get<plateforme::PoigneesX11>(poignees).fenetre;

    // Waits for the window to show the reference (frames are presented
    // asynchronously), then compares once more to report.
    const auto montre = [&](const std::string& nom) {
      const auto attendue = cadriciel::gpu::essai::lire_png(reference(nom));
      essais::pomper(
          pf,
          [&] {
            if (compte.images == 0 || !attendue) return false;
            const auto image = capture(x, w);
            const auto e = image ? ecart(*image, *attendue) : std::nullopt;
            return e && *e <= tolerance;
          },
          attendue ? 5s : 1s);
      const auto image = capture(x, w);
      if (!image) return testing::AssertionFailure() << "capture impossible";
      return proche_de_la_reference(*image, nom);
    };

    ASSERT_TRUE(essais::pomper(pf, [&] { return (*f)->fenetre().est_active() && compte.images > 0; }));
    EXPECT_TRUE(montre("fenetre-formulaire"));

    const auto xdotool = [&](std::vector<std::string> args, const std::function<bool()>& fini) {
      args.insert(args.begin(), "xdotool");
      auto p = essais::Processus::lancer(args, serveur->affichage());
      ASSERT_TRUE(p.has_value());
      ASSERT_EQ(p->attendre(10s, [&] { pf.boucle().tourner(5ms); }), 0);
      essais::pomper(pf, fini, 2s);
    };
    auto journal = [&](std::size_t n) { return [&, n] { return formulaire.journal.size() >= n; }; };
    xdotool({"mousemove", "60", "70", "click", "1"}, journal(1));
    xdotool({"key", "Return"}, journal(2));
    xdotool({"mousemove", "50", "25", "click", "1"}, [&] { return (*f)->dispatch().est_focalise(formulaire.champ); });
    xdotool({"type", "--delay", "20", "Zoé"}, [&] { return formulaire.saisi == "Zoé"; });
    xdotool({"key", "BackSpace"}, [&] { return formulaire.saisi == "Zo"; });
    // Focused, the field's border turns blue; its text is what was typed.
    EXPECT_TRUE(montre("fenetre-formulaire-saisie"));
    xdotool({"key", "Tab", "Return"}, journal(4));
    EXPECT_EQ(formulaire.journal, (std::vector<std::string>{"clic ok", "appui ok", "focus suivant", "appui ok"}));
    EXPECT_EQ(formulaire.saisi, "Zo");
    EXPECT_TRUE((*f)->dispatch().est_focalise(formulaire.ok));

    // A larger window: the surface follows, the background fills it.
    (*f)->fenetre().redimensionner({400, 150});
    std::optional<Image> agrandie;
    essais::pomper(pf, [&] {
      agrandie = capture(x, w);
      if (!agrandie || agrandie->largeur != 400 || agrandie->hauteur != 150) return false;
      const std::size_t coin = (std::size_t{149} * 400 + 399) * 4;
      return agrandie->rgba[coin] == 0xf4 && agrandie->rgba[coin + 1] == 0xf4 && agrandie->rgba[coin + 2] == 0xf0;
    });
    ASSERT_TRUE(agrandie.has_value());
    EXPECT_EQ(agrandie->largeur, 400u);
    const std::size_t coin = (std::size_t{149} * 400 + 399) * 4;
    EXPECT_THAT(std::vector<int>(agrandie->rgba.begin() + static_cast<std::ptrdiff_t>(coin),
                                 agrandie->rgba.begin() + static_cast<std::ptrdiff_t>(coin + 3)),
                testing::ElementsAre(0xf4, 0xf4, 0xf0));
    EXPECT_EQ((*rendu)->renderer().surface_configuration().largeur, 400u);

    // The renderer and its surface go before the window.
    (*f)->fixer_rendu(nullptr);
    (*f)->fixer_systeme_de_texte(nullptr);
    rendu->reset();
  }
  xcb_disconnect(x);
  EXPECT_THAT(messages->copie(), testing::IsEmpty());
}

}  // namespace
}  // namespace orvath::kit::rendu_gpu
