// Text inputs and their frames drawn offscreen with the real text system,
// each page equal to its committed reference image: a placeholder, a
// focused and an unfocused selection, a composition underline, overlapping
// spans, a task box, a quote bar, a rule, a table row and a link; then a
// focused pill with its caret and border, a multi-line frame, a tinted
// frame, a read-only one at 45 % and a bare one.

#include <gtest/gtest.h>

#include "kit/roles.hpp"
#include "kit/tests/controles_essai.hpp"
#include "kit/text_field.hpp"

namespace orvath::kit {
namespace {

using cadriciel::cadre::Div;
using essai::place;

class ChampsEnImages : public essai::ControlesEnImages {
 protected:
  cadre::Entite<PTextInput> champ(std::string texte, std::function<void(PTextInput&)> f = {}) {
    auto e = app_->nouvelle_entite<PTextInput>();
    app_->mettre_a_jour(e, [&](PTextInput& t, PTextInputCx&) {
      t.text = std::move(texte);
      t.selection = {t.text.size(), t.text.size()};
      if (f) f(t);
    });
    return e;
  }
  void ajouter(Div& page, float x, float y, float l, cadre::ElementBoite e) {
    auto b = place(x, y, l);
    b->enfant(std::move(e));
    page.enfant(std::move(b));
  }
};

// Styles, decorations and a link over a small note.
struct Note final : PTextPresenter {
  PresentationParts present(const std::string& s, cadre::Application&) override {
    PresentationParts p;
    const auto at = [&](std::string_view x) { return s.find(x); };
    const Hsla accent{0.06f, 0.88f, 0.40f, 1}, gris{0, 0, 0.55f, 1};
    // Task boxes on "[x]" and "[ ]", shown as three spaces.
    for (const char* boite : {"[x]", "[ ]"}) {
      const auto i = at(boite);
      p.replacements.push_back({std::make_shared<const std::string>("     "), i, i + 3, false});
      PTaskBox b;
      b.fait = boite[1] == 'x';
      b.couleur = accent;
      b.couleur_de_coche = Hsla{0, 0, 1, 1};
      p.anchored.push_back({0, b, i});
    }
    const auto citation = at("> ");
    p.replacements.push_back({std::make_shared<const std::string>("   "), citation, citation + 2, false});
    p.anchored.push_back({1, PQuoteBar{gris}, citation});
    const auto regle = at("---");
    p.replacements.push_back({std::make_shared<const std::string>(""), regle, regle + 3, false});
    p.anchored.push_back({2, PRule{gris}, regle});
    const auto t = at("| a | b |");
    PTableRow r;
    r.premiere = r.derniere = r.remplie = true;
    r.remplissage = Hsla{0.6f, 0.3f, 0.9f, 1};
    r.bordure = gris;
    r.bords_de_colonnes = {{t, 0}, {t + 4, 0}, {t + 8, 1}};
    p.anchored.push_back({3, r, t});
    const auto style = [](auto&& f) {
      PStyleSpan st;
      f(st);
      return st;
    };
    const auto lien = at("https://exemple.fr");
    p.style_runs.push_back({lien, lien + 18, style([&](PStyleSpan& x) { x.couleur = accent; x.souligne = true; })});
    p.annotations.push_back({std::make_shared<const std::string>("https://exemple.fr"), lien, lien + 18});
    const auto g = at("gras italique");
    p.style_runs.push_back({g, g + 13, style([&](PStyleSpan& x) { x.couleur = accent; x.gras = true; })});
    p.style_runs.push_back({g + 5, g + 21, style([&](PStyleSpan& x) { x.couleur = gris; x.italique = true; })});
    p.style_runs.push_back({g + 14, g + 21, style([](PStyleSpan& x) { x.barre = true; })});
    const auto m = at("code");
    p.style_runs.push_back({m, m + 4, style([](PStyleSpan& x) { x.fond = Hsla{0, 0, 0.9f, 1}; x.monospace = true; })});
    return p;
  }
};

TEST_F(ChampsEnImages, ContenusDesChamps) {
  auto invite = champ("", [](PTextInput& t) { t.placeholder = "Rechercher une conversation"; });
  auto focalise = champ("Une s\xC3\xA9lection visible", [](PTextInput& t) { t.selection = {4, 13}; });
  auto sans_focus = champ("Une s\xC3\xA9lection discr\xC3\xA8te", [](PTextInput& t) { t.selection = {4, 13}; });
  auto compose = champ("Il fait b", [](PTextInput& t) { t.selection = {9, 9}; });
  app_->mettre_a_jour(compose, [](PTextInput& t, PTextInputCx& cx) { t.compose_text(std::nullopt, "eau", std::nullopt, cx); });
  auto note = champ("[x] pain\n[ ] lait\n> une citation\n---\n| a | b |\nvoir https://exemple.fr\ngras italique barr\xC3\xA9 et code",
                    [](PTextInput& t) {
                      t.multi_line = true;
                      t.min_rows = 7;
                      t.max_rows = 8;
                      t.presenter = std::make_shared<Note>();
                    });
  dispatch_.focaliser(focalise.lire().focus_handle);
  const auto page = [&](Div& p) {
    ajouter(p, 16, 16, 260, text_input_view(invite));
    ajouter(p, 16, 44, 260, text_input_view(focalise));
    ajouter(p, 16, 72, 260, text_input_view(sans_focus));
    ajouter(p, 16, 100, 260, text_input_view(compose));
    ajouter(p, 16, 136, 260, text_input_view(note));
  };
  comparer(PTheme::global(*app_), page, "champs-contenus", 300, 280, 2);
}

TEST_F(ChampsEnImages, CadresDesChamps) {
  auto pilule = champ("Clé de sécurité");
  auto multi = champ("Deux lignes\nde texte", [](PTextInput& t) {
    t.multi_line = true;
    t.min_rows = 3;
    t.max_rows = 6;
  });
  auto teinte = champ("", [](PTextInput& t) { t.placeholder = "Teinté"; });
  auto lecture = champ("En lecture seule", [](PTextInput& t) { t.read_only = true; });
  auto nu = champ("Sans cadre");
  dispatch_.focaliser(pilule.lire().focus_handle);
  const auto page = [&](Div& p) {
    // A panel under the frames, so that their ground shows.
    auto panneau = place(8, 64, 284, 188);
    panneau->style([&](cadre::Style& s) {
      s.fond = PRoles::de(PTheme::global(*app_)).surface.en_rgb();
      s.rayons = {22, 22, 22, 22};
    });
    p.enfant(std::move(panneau));
    ajouter(p, 16, 12, 268, PTextField("Adresse", pilule).element());
    ajouter(p, 16, 72, 268, PFieldFrame(multi).element());
    ajouter(p, 16, 152, 268, PFieldFrame(teinte, false, true).element());
    ajouter(p, 16, 192, 268, PFieldFrame(lecture).element());
    ajouter(p, 16, 232, 268, PFieldFrame(nu, true).element());
  };
  comparer(PTheme::global(*app_), page, "champs-cadres", 300, 260, 2);
}

}  // namespace
}  // namespace orvath::kit
