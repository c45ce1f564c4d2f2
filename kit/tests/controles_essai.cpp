#include "kit/tests/controles_essai.hpp"

#include "kit/correctifs/rendu_gpu/rendu_du_cadre.hpp"
#include "kit/ground.hpp"
#include "kit/icones.hpp"
#include "tests/soutien/chemins.hpp"

namespace orvath::kit::essai {

using cadre::Dimension;
using cadre::Style;

std::unique_ptr<cadre::Div> place(float x, float y, std::optional<float> l, std::optional<float> h) {
  auto d = cadre::div();
  d->style([=](Style& s) {
    s.positionnement = cadre::Positionnement::absolu;
    s.encarts.gauche = Dimension::px(x);
    s.encarts.haut = Dimension::px(y);
    if (l) s.largeur = Dimension::px(*l);
    if (h) s.hauteur = Dimension::px(*h);
  });
  return d;
}

namespace {

class IconesParChemin final : public cadre::SourceDActifs {
 public:
  std::optional<std::span<const std::uint8_t>> charger(std::string_view chemin) const override {
    for (const auto& i : icones_du_kit())
      if (chemin == "icons/" + std::string(i.nom) + ".svg") return i.octets;
    return std::nullopt;
  }
  std::vector<std::shared_ptr<const std::string>> lister(std::string_view) const override { return {}; }
};

}  // namespace

std::unique_ptr<cadre::SourceDActifs> icones_du_kit_par_chemin() { return std::make_unique<IconesParChemin>(); }


void ControlesEnImages::SetUp() {
  RenduHorsEcran::SetUp();
  if (IsSkipped() || HasFatalFailure()) return;
  auto p = cadriciel::plateforme::essai::PlateformeEssai::creer();
  ASSERT_TRUE(p);
  plateforme_ = std::move(*p);
  app_ = std::make_unique<cadre::Application>(*plateforme_);
  install_theme(*app_);
  actifs_ = icones_du_kit_par_chemin();
  app_->fixer_source_d_actifs(actifs_.get());
  systeme_ = std::make_unique<TexteDuRendu>(*traducteur_);
  cx_ = std::make_unique<cadre::ContexteDeFenetre>(dispatch_, systeme_.get());
  cx_->fixer_application(app_.get());
  cx_->fixer_horloge([p = plateforme_.get()] { return p->maintenant(); });
  cadriciel::plateforme::OptionsDeFenetre o;
  o.decorations = cadriciel::plateforme::DecorationsVoulues::client;
  auto f = plateforme_->ouvrir_fenetre(o);
  ASSERT_TRUE(f);
  fenetre_ = std::move(*f);
  cx_->fixer_fenetre(fenetre_.get());
}

void ControlesEnImages::TearDown() {
  page_.reset();
  cx_.reset();
  fenetre_.reset();
  vider_le_cache_du_sol();
  RenduHorsEcran::TearDown();
}

void ControlesEnImages::dessiner_la_page(const std::function<void(cadre::Div&)>& contenu, std::uint32_t largeur,
                                         std::uint32_t hauteur) {
  page_ = ground_backdrop(*app_);
  page_->style([](Style& s) {
    s.largeur = Dimension::pourcent(100);
    s.hauteur = Dimension::pourcent(100);
  });
  contenu(*page_);
  cx_->fixer_instant(plateforme_->maintenant());
  cx_->dessiner(*page_, static_cast<float>(largeur), static_cast<float>(hauteur));
}

void ControlesEnImages::comparer(const PTheme& theme, const std::function<void(cadre::Div&)>& contenu,
                                 const std::string& nom, std::uint32_t largeur, std::uint32_t hauteur, int images) {
  app_->fixer_global(theme);
  for (int i = 0; i < images; ++i) dessiner_la_page(contenu, largeur, hauteur);
  auto image = dessiner(cx_->scene(), largeur, hauteur);
  ASSERT_TRUE(image.has_value());
  EXPECT_TRUE(cadriciel::gpu::essai::egale_reference(
      *image, orvath::essais::racine() + "/kit/tests/references/" + nom + ".png"));
}

}  // namespace orvath::kit::essai
