#include "bureau/composants/textes.hpp"

#include "bureau/composants/bouton_icone.hpp"
#include "cadriciel/cadre/elements/texte.hpp"
#include "kit/feedback.hpp"
#include "kit/theme.hpp"
#include "kit/timing.hpp"

namespace orvath::composants {

namespace cadre = cadriciel::cadre;
using cadre::Dimension;
using cadre::Hsla;
using cadre::Style;

namespace {

cadre::ElementBoite petit_texte(std::string texte, const Hsla& couleur) {
  auto boite = cadre::div();
  boite->style([&](Style& s) {
    s.texte.famille = "IBM Plex Sans";
    s.texte.graisse = 400;
    s.texte.taille = Dimension::px(12);
    s.texte.hauteur_de_ligne = 1.3f;
    s.texte.couleur = couleur.en_rgb();
  });
  boite->enfant(cadre::texte(std::move(texte)));
  return boite;
}

}  // namespace

cadre::ElementBoite texte_secondaire(std::string texte, cadre::Application& app) {
  return petit_texte(std::move(texte), kit::PTheme::global(app).palette.ink_secondary);
}

cadre::ElementBoite texte_en_couleur(Hsla couleur, std::string texte) { return petit_texte(std::move(texte), couleur); }

std::unique_ptr<cadre::Div> bandeau_probleme(const std::optional<std::string>& probleme,
                                             std::unique_ptr<cadre::Div> conteneur, cadre::Application& app) {
  if (!probleme) return conteneur;
  auto t = cadre::div();
  t->id("probleme-" + *probleme);
  t->enfant(petit_texte(*probleme, kit::PTheme::global(app).palette.danger_text));
  kit::PMotion m = kit::PMotion::eased(std::chrono::milliseconds(250));
  m.offset_y = 6;
  m.fade = true;
  conteneur->enfant(kit::animer_l_apparition(std::move(t), {"probleme-" + *probleme, 0}, m, app));
  return conteneur;
}

cadre::ElementBoite champ_de_saisie(std::string id, const cadre::Entite<kit::PTextInput>& saisie, std::string icone,
                                    cadre::ContexteDeFenetre& cx, cadre::Application& app) {
  const kit::PTheme& theme = kit::PTheme::global(app);
  const Hsla accent = theme.palette.accent;
  const bool focalise = cx.dispatch().est_focalise(saisie.lire().focus_handle);
  auto ligne = cadre::div();
  ligne->id(std::move(id)).style([&](Style& s) {
    s.largeur = Dimension::pourcent(100);
    s.hauteur = Dimension::px(44);
    s.rayons = {9999, 9999, 9999, 9999};
    s.remplissage = {Dimension::px(10), Dimension::px(14), Dimension::px(10), Dimension::px(14)};
    s.alignement_des_elements = cadre::Alignement::centre;
    s.ecart_colonnes = Dimension::px(8);
    if (focalise) {
      s.bordures = {1, 1, 1, 1};
      s.couleur_de_bordure = accent.en_rgb();
    }
  });
  ligne->enfant(composants::icone(icone, 16, accent));
  auto place = cadre::div();
  place->style([](Style& s) {
    s.croissance = 1;
    s.retrecissement = 1;
    s.largeur_min = Dimension::px(0);
  });
  place->enfant(kit::text_input_view(saisie));
  ligne->enfant(std::move(place));
  return ligne;
}

cadre::Div::ConstructeurDInfoBulle infobulle_recherche_rapide() { return kit::tooltip("Recherche rapide (Ctrl + K)"); }

bool copier(cadre::Application& app, std::string texte) {
  return app.plateforme()
      .ecrire_selection(cadriciel::plateforme::Selection::presse_papiers, std::move(texte))
      .has_value();
}

void copier_puis_effacer(std::string texte, std::chrono::nanoseconds delai, cadre::Application& app) {
  copier(app, texte);
  app.minuterie(delai,
                [texte = std::move(texte)](cadre::Application& a) {
                  auto lu = a.plateforme().lire_selection(cadriciel::plateforme::Selection::presse_papiers);
                  if (!lu || !*lu || **lu != texte) return;
                  (void)a.plateforme().ecrire_selection(cadriciel::plateforme::Selection::presse_papiers, "");
                })
      .detacher();
}

kit::PClickHandler copier_le_texte(std::string texte) {
  return kit::on_click([texte = std::move(texte)](const cadre::Clic&, cadre::ContexteDeFenetre&,
                                                  cadre::Application& app) {
    copier_puis_effacer(texte, delai_d_effacement, app);
  });
}

kit::PClickHandler copier_le_texte_une_fois(std::string texte) {
  auto reste = std::make_shared<std::optional<std::string>>(std::move(texte));
  return kit::on_click([reste](const cadre::Clic&, cadre::ContexteDeFenetre&, cadre::Application& app) {
    if (!*reste) return;
    copier_puis_effacer(std::move(**reste), delai_d_effacement, app);
    reste->reset();
  });
}

kit::PClickHandler copier_puis(std::string texte, kit::PClickHandler suite) {
  return kit::on_click([texte = std::move(texte), suite = std::move(suite)](
                           const cadre::Clic& c, cadre::ContexteDeFenetre& cx, cadre::Application& app) {
    copier(app, texte);
    if (suite && *suite) (*suite)(c, cx, app);
  });
}

}  // namespace orvath::composants
