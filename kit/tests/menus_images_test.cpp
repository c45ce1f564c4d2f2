// Menus, the spotlight, pickers, forms, banners and the long list drawn
// offscreen, light and dark, each equal to its committed reference image.

#include <gtest/gtest.h>

#include "cadriciel/cadre/elements/texte.hpp"
#include "kit/feedback.hpp"
#include "kit/form.hpp"
#include "kit/list.hpp"
#include "kit/menu_contextuel.hpp"
#include "kit/picker.hpp"
#include "kit/roles.hpp"
#include "kit/tests/controles_essai.hpp"

namespace orvath::kit {
namespace {

using namespace std::chrono_literals;
using cadriciel::cadre::Div;
using cadriciel::cadre::Dimension;
using cadriciel::cadre::Style;
using essai::place;

class MenusEnImages : public essai::ControlesEnImages {
 protected:
  // Draws, lets `duree` pass (animations settle), then compares.
  void comparer_apres(const PTheme& theme, const std::function<void(Div&)>& page, const std::string& nom,
                      std::uint32_t l, std::uint32_t h, std::chrono::milliseconds duree = 400ms) {
    app_->fixer_global(theme);
    dessiner_la_page(page, l, h);
    plateforme_->deplacer_l_horloge(duree);
    comparer(theme, page, nom, l, h, 1);
  }
};

PClickHandler rien() {
  return on_click([](const Clic&, ContexteDeFenetre&, Application&) {});
}

void ajouter(Div& page, float x, float y, std::optional<float> l, ElementBoite e) {
  auto b = place(x, y, l);
  b->enfant(std::move(e));
  page.enfant(std::move(b));
}

void menus(Div& page) {
  // Check and icon columns, a shortcut, a disabled row with its shortcut,
  // a header below a row (its hairline), a submenu caret; the danger row
  // highlighted.
  PMenu a;
  a.id = "menu-a";
  a.header("Conversation");
  MenuItem epingler = MenuItem::de("epingler", "Épingler", rien());
  epingler.checked = true;
  epingler.icon = "bell";
  a.item(std::move(epingler));
  MenuItem copier = MenuItem::de("copier", "Copier le lien", rien());
  copier.icon = "copy";
  copier.shortcut = "ctrl-shift-c";
  copier.checked = false;
  a.item(std::move(copier));
  MenuItem envoyer = MenuItem::de("envoyer", "Envoyer à…", rien());
  envoyer.submenu = menu_builder([](PCloser, ContexteDeFenetre&, Application&) { return PMenu{}; });
  a.item(std::move(envoyer));
  MenuItem archiver = MenuItem::de("archiver", "Archiver", rien());
  archiver.shortcut = "ctrl-e";
  a.disabled(std::move(archiver));
  a.header("Danger");
  MenuItem supprimer = MenuItem::de("supprimer", "Supprimer", rien());
  supprimer.danger = true;
  supprimer.icon = "trash";
  a.item(std::move(supprimer));
  a.initial = 6;
  ajouter(page, 16, 16, std::nullopt, std::move(a).element());

  // No check nor icon column; pinned rows, plain and danger; a separator.
  PMenu b;
  b.id = "menu-b";
  b.min_width = 180;
  MenuItem l1 = MenuItem::de("b1", "Survolée", rien());
  l1.lit = false;
  b.item(std::move(l1));
  MenuItem l2 = MenuItem::de("b2", "Choisie", rien());
  l2.lit = true;
  b.item(std::move(l2));
  b.separator();
  MenuItem l3 = MenuItem::de("b3", "Retirer", rien());
  l3.lit = true;
  l3.danger = true;
  b.item(std::move(l3));
  b.item(MenuItem::de("b4", "Sans action"));
  MenuItem l5 = MenuItem::de("b5", "Désactivée, épinglée", rien());
  l5.lit = true;
  b.disabled(std::move(l5));
  ajouter(page, 300, 16, std::nullopt, std::move(b).element());

  // A pill of quick actions above the card, the first row highlighted.
  PMenu c;
  c.id = "menu-c";
  auto pilule = cadriciel::cadre::div();
  pilule->style([](Style& s) {
    s.ecart_colonnes = Dimension::px(8);
    s.hauteur = Dimension::px(28);
    s.alignement_des_elements = cadriciel::cadre::Alignement::centre;
  });
  for (const char* e : {"👍", "❤️", "😂"}) pilule->enfant(cadriciel::cadre::texte(e));
  c.pill = std::make_shared<ElementBoite>(std::move(pilule));
  c.item(MenuItem::de("c1", "Répondre", rien()));
  c.item(MenuItem::de("c2", "Transférer", rien()));
  c.initial = 0;
  ajouter(page, 500, 16, std::nullopt, std::move(c).element());
}

TEST_F(MenusEnImages, ColonnesSurlignagesDangerDesactivationTitresEtPiluleClairEtSombre) {
  comparer_apres(PTheme::built_in(false), menus, "menus-clair", 720, 340);
  comparer_apres(PTheme::built_in(true), menus, "menus-sombre", 720, 340);
}

TEST_F(MenusEnImages, ProjecteurA0_170Et340ms) {
  const auto page = [this](Div& p) {
    // Some content under the veil.
    for (int i = 0; i < 6; ++i) {
      auto ligne = place(24, 24 + static_cast<float>(i) * 52, 420, 44);
      ligne->style([&](Style& s) {
        s.fond = PRoles::de(PTheme::global(*app_)).surface.en_rgb();
        s.rayons = {14, 14, 14, 14};
      });
      ligne->enfant(cadriciel::cadre::texte("Message " + std::to_string(i)));
      p.enfant(std::move(ligne));
    }
    PContextMenu c;
    c.id = "p-message";
    PSpotStyle spot;
    spot.radius = 14;
    spot.render_thing = std::make_shared<const std::function<ElementBoite(ContexteDeFenetre&, Application&)>>(
        [](ContexteDeFenetre& cx, Application& app) -> ElementBoite {
          auto d = cadriciel::cadre::div();
          d->style([&](Style& s) {
            s.largeur = Dimension::pourcent(100);
            s.hauteur = Dimension::pourcent(100);
            s.fond = PRoles::de(PTheme::global(app)).surface.en_rgb();
            s.rayons = {14, 14, 14, 14};
            s.remplissage = {Dimension::px(12), Dimension::px(14), Dimension::px(12), Dimension::px(14)};
          });
          (void)cx;
          d->enfant(cadriciel::cadre::texte("Le message mis en avant"));
          return d;
        });
    c.spot = spot;
    c.open_request = 1;
    auto t = cadriciel::cadre::div();
    t->style([](Style& s) {
      s.largeur = Dimension::px(420);
      s.hauteur = Dimension::px(44);
    });
    t->enfant(cadriciel::cadre::texte("Le message mis en avant"));
    c.child = std::make_shared<ElementBoite>(std::move(t));
    c.menu = menu_builder([](PCloser, ContexteDeFenetre&, Application&) {
      PMenu m;
      auto pilule = cadriciel::cadre::div();
      pilule->style([](Style& s) { s.hauteur = Dimension::px(28); });
      pilule->enfant(cadriciel::cadre::texte("👍 ❤️ 😂"));
      m.pill = std::make_shared<ElementBoite>(std::move(pilule));
      m.item(MenuItem::de("r", "Répondre", rien()));
      m.item(MenuItem::de("c", "Copier", rien()));
      MenuItem s = MenuItem::de("s", "Supprimer", rien());
      s.danger = true;
      m.item(std::move(s));
      return m;
    });
    auto b = place(24, 232, 420, 44);
    b->enfant(std::move(c).element());
    p.enfant(std::move(b));
  };
  app_->fixer_global(PTheme::built_in(false));
  comparer(PTheme::built_in(false), page, "projecteur-0ms", 480, 400, 2);
  plateforme_->deplacer_l_horloge(170ms);
  comparer(PTheme::built_in(false), page, "projecteur-170ms", 480, 400, 1);
  plateforme_->deplacer_l_horloge(170ms);
  comparer(PTheme::built_in(false), page, "projecteur-340ms", 480, 400, 1);
  plateforme_->deplacer_l_horloge(100ms);
  comparer(PTheme::built_in(true), page, "projecteur-sombre", 480, 400, 1);
}

void selecteurs(Div& page) {
  const std::vector<std::string> o = {"Français", "English", "Deutsch"};
  PPicker a("pa", o, 0);
  a.label = "Langue";
  a.description = "Celle de l'interface";
  ajouter(page, 16, 16, 330, std::move(a).element());
  PPicker b("pb", o, 1);
  b.pressed_override = false;
  ajouter(page, 16, 64, std::nullopt, std::move(b).element());
  PPicker c("pc", o, 9);
  c.disabled = true;
  ajouter(page, 160, 64, std::nullopt, std::move(c).element());
  PPicker d("pd", o, 1);
  d.chips = true;
  d.label = "Langue";
  ajouter(page, 16, 110, 330, std::move(d).element());
  PPicker e("pe", o, 2);
  e.chips = true;
  e.pressed_override = false;
  ajouter(page, 16, 190, std::nullopt, std::move(e).element());
  PPicker f("pf", o, 0);
  f.chips = true;
  f.disabled = true;
  ajouter(page, 16, 230, std::nullopt, std::move(f).element());
}

TEST_F(MenusEnImages, FacesEtPucesDeSelecteursClairEtSombre) {
  comparer(PTheme::built_in(false), selecteurs, "selecteurs-clair", 360, 272, 2);
  comparer(PTheme::built_in(true), selecteurs, "selecteurs-sombre", 360, 272, 2);
}

void formulaire(Div& page, Application& app) {
  PForm f;
  f.id = "p-reglages";
  f.title = PPageTitle{"Réglages", "Votre compte et vos appareils"};
  f.back = std::pair{std::string("Accueil"), rien()};
  PFormSection a;
  a.title = "Compte";
  a.icon = "user";
  a.divided = true;
  a.footnote = "Ces informations restent sur vos appareils.";
  for (const char* n : {"Nom", "Adresse", "Appareils"})
    a.rows.push_back(FormRow::row(PLabeledContent{n, std::make_shared<ElementBoite>(cadriciel::cadre::texte("Ada"))}.element(app)));
  f.sections.push_back(std::move(a));
  PFormSection b;
  b.title = "Blocs seuls";
  for (int i = 0; i < 2; ++i) {
    auto bloc = cadriciel::cadre::div();
    bloc->enfant(cadriciel::cadre::texte(i == 0 ? "Un bloc sans surface" : "Un autre bloc"));
    b.rows.push_back(FormRow::block(std::move(bloc)));
  }
  f.sections.push_back(std::move(b));
  PFormSection c;
  c.title = "Plate";
  c.flat = true;
  c.rows.push_back(FormRow::bare(PFormRowButton("p-export", "Exporter les données").element()));
  auto bloc = cadriciel::cadre::div();
  bloc->enfant(cadriciel::cadre::texte("Un bloc à 12 px"));
  c.rows.push_back(FormRow::block(std::move(bloc)));
  PFormButtons boutons;
  for (const char* n : {"Annuler", "Enregistrer les changements", "Réinitialiser tout", "Exporter"})
    boutons.buttons.emplace_back(std::string("p-") + n, n);
  c.rows.push_back(FormRow::row(std::move(boutons).element()));
  f.sections.push_back(std::move(c));
  auto b2 = place(0, 0, 420);
  b2->style([](Style& s) { s.hauteur = Dimension::px(760); });
  b2->enfant(std::move(f).element());
  page.enfant(std::move(b2));
}

TEST_F(MenusEnImages, FormulairesClairEtSombre) {
  const auto page = [this](Div& p) { formulaire(p, *app_); };
  comparer(PTheme::built_in(false), page, "formulaire-clair", 420, 760, 1);
  comparer(PTheme::built_in(true), page, "formulaire-sombre", 420, 760, 1);
}

void bannieres(Div& page, Application& app) {
  const BannerKind k[] = {BannerKind::Success, BannerKind::Warning, BannerKind::Danger, BannerKind::Info};
  const char* titres[] = {"Sauvegarde terminée", "Connexion instable", "Envoi impossible", "Nouvelle version"};
  for (int i = 0; i < 4; ++i) {
    PBanner b{k[i], titres[i], {}, {}};
    if (i >= 2) b.message = "Le relais ne répond pas depuis deux minutes.";
    if (i == 3) b.action = PButton("p-maj", "Mettre à jour");
    ajouter(page, 16, 16 + static_cast<float>(i) * 64, 440, std::move(b).element(app));
  }
}

TEST_F(MenusEnImages, LesQuatreBannieresClairEtSombre) {
  const auto page = [this](Div& p) { bannieres(p, *app_); };
  comparer(PTheme::built_in(false), page, "bannieres-clair", 472, 272, 1);
  comparer(PTheme::built_in(true), page, "bannieres-sombre", 472, 272, 1);
}

TEST_F(MenusEnImages, UneLongueListeEtSonPouceClairEtSombre) {
  auto etat = std::make_shared<cadriciel::cadre::EtatDeListe>(200);
  etat->defiler_a(600);
  const auto page = [&](Div& p) {
    auto b = place(16, 16, 300, 220);
    PLongList l{"p-liste", "Messages", etat,
                std::make_shared<const std::function<ElementBoite(std::size_t, ContexteDeFenetre&, Application&)>>(
                    [](std::size_t i, ContexteDeFenetre&, Application&) -> ElementBoite {
                      auto r = cadriciel::cadre::div();
                      r->style([&](Style& s) {
                        s.hauteur = Dimension::px(i % 3 == 0 ? 48.0f : 30.0f);
                        s.remplissage.gauche = Dimension::px(12);
                        s.alignement_des_elements = cadriciel::cadre::Alignement::centre;
                      });
                      r->enfant(cadriciel::cadre::texte("Message " + std::to_string(i)));
                      return r;
                    })};
    b->enfant(std::move(l).element());
    p.enfant(std::move(b));
  };
  comparer(PTheme::built_in(false), page, "longue-liste-clair", 332, 252, 2);
  comparer(PTheme::built_in(true), page, "longue-liste-sombre", 332, 252, 2);
}

}  // namespace
}  // namespace orvath::kit
