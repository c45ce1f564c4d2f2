// The kit's text input in a window of the headless platform, with the
// fixed-pitch test text system (a byte is half the font size wide): what
// the model does with replacements and compositions, what the keys and the
// pointer do, and the geometry the element lays out and paints.

#include "kit/text_input.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "cadriciel/cadre/app/fenetre_du_cadre.hpp"
#include "cadriciel/cadre/elements/div.hpp"
#include "cadriciel/cadre/tests/systeme_de_texte_d_essai.hpp"
#include "cadriciel/plateforme/essai/fenetre_essai.hpp"
#include "cadriciel/plateforme/essai/plateforme_essai.hpp"
#include "kit/roles.hpp"
#include "kit/text_field.hpp"
#include "kit/theme.hpp"

namespace orvath::kit {
namespace {

using namespace std::chrono_literals;
namespace plateforme = cadriciel::plateforme;
using cadre::Dimension;
using cadre::Style;
using plateforme::BoutonEnfonce;
using plateforme::BoutonRelache;
using plateforme::BoutonSouris;
using plateforme::PlageUtf16;
using E = PTextInputEvent;

// Shows the abc of the text as one "X" (caret after it when asked), and
// a link or a task box where a test wants one.
struct Presentateur final : PTextPresenter {
  bool caret_apres = false;
  std::function<void(const std::string&, PresentationParts&)> plus;
  PresentationParts present(const std::string& source, cadre::Application&) override {
    PresentationParts p;
    const auto i = source.find("abc");
    if (i != std::string::npos)
      p.replacements.push_back({std::make_shared<const std::string>("X"), i, i + 3, caret_apres});
    if (plus) plus(source, p);
    return p;
  }
};

class Champ : public ::testing::Test {
 protected:
  void SetUp() override {
    plateforme_ = plateforme::essai::PlateformeEssai::creer().value();
    app_ = std::make_unique<cadre::Application>(*plateforme_);
    install_theme(*app_);
    app_->fixer_lanceur([this](const std::vector<std::string>& argv) -> std::expected<void, plateforme::Erreur> {
      lances_.push_back(argv);
      return {};
    });
    plateforme::OptionsDeFenetre o;
    o.taille = {400, 300};
    fenetre_ = cadre::FenetreDuCadre::ouvrir(*app_, *app_->global<cadre::CarteDesTouches>(), o).value();
    fenetre_->fixer_systeme_de_texte(&texte_);
    entree_ = app_->nouvelle_entite<PTextInput>();
    abonnement_ = app_->abonner<PTextInputEvent>((*entree_).id(), [this](const E& e, cadre::Application&) {
      evenements_.push_back(e);
    });
    vue = [this] { return text_input_view((*entree_)); };
    fenetre_->vue = [this] {
      auto racine = cadre::div();
      racine->style([](Style& s) {
        s.largeur = Dimension::px(400);
        s.hauteur = Dimension::px(300);
        s.alignement_des_elements = cadre::Alignement::debut;
      });
      auto boite = cadre::div();
      boite->style([this](Style& s) {
        s.positionnement = cadre::Positionnement::absolu;
        s.encarts.gauche = Dimension::px(20);
        s.encarts.haut = Dimension::px(20);
        if (largeur_) {
          s.largeur = Dimension::px(*largeur_);
        } else {
          // No width: a flex item that never shrinks, as wide as its content wants.
          s.positionnement = cadre::Positionnement::relatif;
          s.retrecissement = 0;
        }
        s.affichage = cadre::ModeDAffichage::bloc;
      });
      boite->enfant(vue());
      racine->enfant(std::move(boite));
      return racine;
    };
    image();
  }
  void TearDown() override {
    abonnement_ = {};
    fenetre_.reset();
  }

  plateforme::essai::FenetreEssai& fe() { return static_cast<plateforme::essai::FenetreEssai&>(fenetre_->fenetre()); }
  void image() {
    fenetre_->redessiner();
    plateforme_->executer_en_attente();
  }
  void focaliser() {
    fenetre_->focaliser((*entree_).lire().focus_handle);
    image();
  }
  // Sets the text and the selection as an owner does, then forgets the
  // events that caused.
  void regler(std::string texte, std::uint64_t debut, std::uint64_t fin, bool multi = false) {
    app_->mettre_a_jour((*entree_), [&](PTextInput& t, PTextInputCx& cx) {
      t.multi_line = multi;
      t.text = std::move(texte);
      t.selection = {debut, fin};
      t.cursor_at_start = false;
      t.composition.reset();
      cx.notifier();
    });
    image();
    evenements_.clear();
  }
  template <class F>
  decltype(auto) modifier(F&& f) {
    return app_->mettre_a_jour((*entree_), std::forward<F>(f));
  }
  bool touche(const char* t) {
    const bool prise = fe().simuler_frappe(t).value();
    plateforme_->executer_en_attente();
    return prise;
  }
  void souris(const plateforme::EvenementDEntree& e) {
    fe().simuler(e);
    plateforme_->executer_en_attente();
  }
  void presser(double x, double y, int clics = 1, bool maj = false) {
    plateforme::Modificateurs m;
    m.maj = maj;
    souris(plateforme::PointeurDeplace{{x, y}, m, {}});
    souris(BoutonEnfonce{BoutonSouris::gauche, {x, y}, m, clics});
    souris(BoutonRelache{BoutonSouris::gauche, {x, y}, m, clics});
  }
  const PTextInput& t() const { return (*entree_).lire(); }
  PTextRange sel() const { return t().selection; }
  std::vector<cadre::Quadrilatere> quads(const Hsla& c) const {
    std::vector<cadre::Quadrilatere> r;
    const auto x = c.en_rgb();
    for (const auto& p : fenetre_->contexte().scene().primitives())
      if (const auto* q = std::get_if<cadre::Quadrilatere>(&p))
        if (std::abs(q->fond.r - x.r) < 1e-4 && std::abs(q->fond.v - x.v) < 1e-4 && std::abs(q->fond.b - x.b) < 1e-4)
          r.push_back(*q);
    return r;
  }
  PRoles roles() { return PRoles::de(PTheme::global(*app_)); }

  std::unique_ptr<plateforme::essai::PlateformeEssai> plateforme_;
  std::unique_ptr<cadre::Application> app_;
  cadre::essai::SystemeDeTexteDEssai texte_;
  std::unique_ptr<cadre::FenetreDuCadre> fenetre_;
  std::optional<cadre::Entite<PTextInput>> entree_;
  cadre::Abonnement abonnement_;
  std::vector<E> evenements_;
  std::vector<std::vector<std::string>> lances_;
  std::function<cadre::ElementBoite()> vue;
  std::optional<float> largeur_ = 300;
};

// ---- The model ----

TEST_F(Champ, RemplacementsEtCompositionsSuiventLeursRegles) {
  struct Cas {
    const char* nom;
    bool multi;
    const char* avant;
    PTextRange selection;
    std::optional<PTextRange> composition;
    std::function<void(PTextInput&, PTextInputCx&)> faire;
    const char* apres;
    PTextRange selection_apres;
    std::optional<PTextRange> composition_apres;
    std::vector<E> evenements;
  };
  const auto remplacer = [](std::optional<PlageUtf16> r, const char* x) {
    return [=](PTextInput& t, PTextInputCx& cx) { t.replace_text(r, x, cx); };
  };
  const auto composer = [](std::optional<PlageUtf16> r, const char* x, std::optional<PlageUtf16> s) {
    return [=](PTextInput& t, PTextInputCx& cx) { t.compose_text(r, x, s, cx); };
  };
  const std::vector<Cas> cas = {
      {"CR LF sur une ligne : deux espaces", false, "", {0, 0}, {}, remplacer({}, "a\r\nb"), "a  b", {4, 4}, {}, {E::Changed}},
      {"CR LF gardé en multiligne", true, "", {0, 0}, {}, remplacer({}, "a\r\nb"), "a\r\nb", {4, 4}, {}, {E::Changed}},
      {"sans plage : la composition, pas la sélection", false, "ab\xC3\xAA", {0, 1}, PTextRange{2, 4},
       remplacer({}, "\xC3\xA9"), "ab\xC3\xA9", {4, 4}, {}, {E::Changed}},
      {"plage UTF-16 au-delà de la fin", false, "ab", {0, 0}, {}, remplacer(PlageUtf16{1, 99}, "z"), "az", {2, 2}, {}, {E::Changed}},
      {"composition vide : plus de composition, Changed quand même", false, "ab^", {3, 3}, PTextRange{2, 3},
       composer({}, "", {}), "ab", {2, 2}, {}, {E::Changed}},
      {"sélection de composition bornée à son texte", false, "x", {1, 1}, {}, composer({}, "\xC3\xAA", PlageUtf16{0, 9}),
       "x\xC3\xAA", {1, 3}, PTextRange{1, 3}, {E::Changed}},
      {"composition avec sélection dedans", false, "", {0, 0}, {}, composer({}, "abc", PlageUtf16{1, 2}), "abc", {1, 2},
       PTextRange{0, 3}, {E::Changed}},
  };
  for (const auto& c : cas) {
    regler(c.avant, c.selection.start, c.selection.end, c.multi);
    modifier([&](PTextInput& t, PTextInputCx&) { t.composition = c.composition; });
    modifier(c.faire);
    EXPECT_EQ(t().text, c.apres) << c.nom;
    EXPECT_EQ(sel(), c.selection_apres) << c.nom;
    EXPECT_EQ(t().composition, c.composition_apres) << c.nom;
    EXPECT_EQ(evenements_, c.evenements) << c.nom;
  }
  // Read-only: nothing changes and nothing is said.
  regler("ab", 0, 2);
  modifier([](PTextInput& t, PTextInputCx& cx) {
    t.read_only = true;
    t.replace_text(std::nullopt, "z", cx);
    t.compose_text(std::nullopt, "z", std::nullopt, cx);
    t.read_only = false;
  });
  EXPECT_EQ(t().text, "ab");
  EXPECT_TRUE(evenements_.empty());
}

TEST_F(Champ, LesPlagesUtf16SeLisentAuxLimitesDesCaracteres) {
  // "a😀b": the emoji is two UTF-16 units and four bytes.
  regler("a\xF0\x9F\x98\x80" "b", 0, 0);
  const auto [texte, plage] = t().text_in_range({2, 4});
  EXPECT_EQ(texte, "b");  // starts after the emoji the range began inside
  EXPECT_EQ(plage, (PlageUtf16{3, 4}));
  EXPECT_EQ(utf16_to_offsets(t().text, 0, 99), (std::pair<std::uint64_t, std::uint64_t>{0, 6}));
  // A byte inside the emoji counts the whole emoji.
  EXPECT_EQ(offsets_to_utf16(t().text, 2, 5), (std::pair<std::uint64_t, std::uint64_t>{3, 3}));
  EXPECT_EQ(offsets_to_utf16(t().text, 1, 6), (std::pair<std::uint64_t, std::uint64_t>{1, 4}));
  EXPECT_EQ(utf16_to_offsets("", 3, 4), (std::pair<std::uint64_t, std::uint64_t>{0, 0}));
  modifier([](PTextInput& t, PTextInputCx& cx) { t.select_utf16(1, 3, cx); });
  EXPECT_EQ(sel(), (PTextRange{1, 5}));
  EXPECT_EQ(t().selection_utf16().plage, (PlageUtf16{1, 3}));
}

TEST_F(Champ, UnPresentateurDecaleLesOffsetsEtSesGraphemesSontEntiers) {
  auto p = std::make_shared<Presentateur>();
  modifier([&](PTextInput& t, PTextInputCx&) { t.presenter = p; });
  regler("abc", 0, 0);
  EXPECT_EQ(t().display_text(), "X");
  EXPECT_EQ(t().to_display_offset(1), 1u);
  EXPECT_EQ(t().to_text_offset(0), 0u);
  EXPECT_EQ(t().to_text_offset(1), 3u);
  focaliser();
  // Left from after the token goes before it in one step; Delete from
  // before it takes its three letters.
  regler("abc", 3, 3);
  touche("left");
  EXPECT_EQ(sel(), (PTextRange{0, 0}));
  touche("delete");
  EXPECT_EQ(t().text, "");
  // Backspace after a token shown with the caret after it takes it whole.
  p->caret_apres = true;
  regler("zabc", 4, 4);
  touche("backspace");
  EXPECT_EQ(t().text, "z");
}

TEST_F(Champ, LeCurseurClignoteToutesLes530ms) {
  focaliser();
  const auto caret = [&] { return quads(roles().texte_principal).size(); };
  EXPECT_TRUE(t().caret_shown);
  EXPECT_EQ(caret(), 1u);
  plateforme_->avancer(529ms);
  EXPECT_TRUE(t().caret_shown);
  plateforme_->avancer(1ms);
  EXPECT_FALSE(t().caret_shown);
  EXPECT_EQ(caret(), 0u);
  plateforme_->avancer(530ms);
  EXPECT_TRUE(t().caret_shown);
  // A keystroke shows the caret for a full period again.
  plateforme_->avancer(300ms);
  fe().simuler_saisie("a");
  plateforme_->executer_en_attente();
  plateforme_->avancer(300ms);
  EXPECT_TRUE(t().caret_shown);
  // Without the focus the loop stops.
  fenetre_->dispatch().effacer_le_focus();
  image();
  EXPECT_FALSE(t().blink_task.has_value());
  EXPECT_EQ(caret(), 0u);
}

// ---- Keys ----

TEST_F(Champ, LesTouchesDEditionDeplacentEtEffacent) {
  focaliser();
  struct Cas {
    const char* nom;
    const char* texte;
    PTextRange avant;
    std::vector<const char*> touches;
    const char* apres;
    PTextRange selection;
    std::vector<E> evenements;
    bool multi = false;
  };
  const std::vector<Cas> cas = {
      {"retour arrière à 0", "ab", {0, 0}, {"backspace"}, "ab", {0, 0}, {}},
      {"suppression à la fin", "ab", {2, 2}, {"delete"}, "ab", {2, 2}, {}},
      {"retour arrière sur un accent combiné", "e\xCC\x81", {3, 3}, {"backspace"}, "", {0, 0}, {E::Changed}},
      {"mot précédent depuis bar", "foo, bar", {5, 5}, {"ctrl-left"}, "foo, bar", {0, 0}, {}},
      {"mot suivant depuis la fin de foo", "foo, bar", {3, 3}, {"ctrl-right"}, "foo, bar", {8, 8}, {}},
      {"mot précédent dans bar", "foo, bar", {6, 6}, {"ctrl-left"}, "foo, bar", {5, 5}, {}},
      {"début de la seconde ligne", "ab\ncd", {4, 4}, {"home"}, "ab\ncd", {3, 3}, {}, true},
      {"fin de la première ligne", "ab\ncd", {0, 0}, {"end"}, "ab\ncd", {2, 2}, {}, true},
      {"gauche replie la sélection à son début", "abcd", {1, 3}, {"left"}, "abcd", {1, 1}, {}},
      {"droite la replie à sa fin", "abcd", {1, 3}, {"right"}, "abcd", {3, 3}, {}},
      {"mot effacé à 0 : Changed quand même", "ab", {0, 0}, {"ctrl-backspace"}, "ab", {0, 0}, {E::Changed}},
      {"mot effacé", "foo bar", {7, 7}, {"ctrl-backspace"}, "foo ", {4, 4}, {E::Changed}},
      {"tout sélectionner puis couper", "abc", {1, 1}, {"ctrl-a", "ctrl-x"}, "", {0, 0}, {E::Changed}},
      {"entrée en une ligne soumet", "ab", {1, 1}, {"enter"}, "ab", {1, 1}, {E::Submitted}},
      {"maj-entrée en une ligne ne fait rien", "ab", {1, 1}, {"shift-enter"}, "ab", {1, 1}, {}},
      {"entrée en multiligne coupe la ligne", "ab", {1, 1}, {"enter"}, "a\nb", {2, 2}, {E::Changed}, true},
      {"sélection au mot suivant", "foo bar", {0, 0}, {"ctrl-shift-right", "shift-end"}, "foo bar", {0, 7}, {}},
      {"sélection vers la gauche retourne le sens", "abc", {1, 2}, {"shift-left", "shift-left"}, "abc", {0, 1}, {}},
  };
  for (const auto& c : cas) {
    regler(c.texte, c.avant.start, c.avant.end, c.multi);
    for (const char* k : c.touches) EXPECT_TRUE(touche(k)) << c.nom << " " << k;
    EXPECT_EQ(t().text, c.texte == std::string(c.apres) ? std::string(c.texte) : std::string(c.apres)) << c.nom;
    EXPECT_EQ(sel(), c.selection) << c.nom;
    EXPECT_EQ(evenements_, c.evenements) << c.nom;
  }
  // The character palette, asked by a menu, reaches the window.
  fenetre_->dispatch().dispatcher_action("p_text_input::ShowCharacterPalette");
  EXPECT_EQ(fe().palettes_montrees(), 1);
  // Read-only: edits are ignored, moves, copy and submit work.
  regler("abc", 0, 3);
  modifier([](PTextInput& t, PTextInputCx&) { t.read_only = true; });
  for (const char* k : {"backspace", "delete", "ctrl-x", "ctrl-v", "ctrl-backspace"}) touche(k);
  EXPECT_EQ(t().text, "abc");
  touche("ctrl-c");
  EXPECT_EQ(plateforme_->lire_selection(plateforme::Selection::presse_papiers).value(), "abc");
  touche("enter");
  EXPECT_EQ(evenements_, (std::vector<E>{E::Submitted}));
  image();
  EXPECT_TRUE(quads(roles().texte_principal).empty());  // no caret
}

TEST_F(Champ, CollerPlieLesFinsDeLigneSelonLeChamp) {
  focaliser();
  struct Cas {
    bool multi;
    const char* attendu;
  };
  for (const Cas c : {Cas{true, "x\ny"}, Cas{false, "x  y"}}) {
    regler("", 0, 0, c.multi);
    ASSERT_TRUE(plateforme_->ecrire_selection(plateforme::Selection::presse_papiers, "x\r\ny").has_value());
    touche("ctrl-v");
    EXPECT_EQ(t().text, c.attendu);
    EXPECT_EQ(evenements_, (std::vector<E>{E::Changed}));
  }
  // An empty clipboard pastes nothing; copying nothing leaves it as it is.
  plateforme_->simuler_selection_externe(plateforme::Selection::presse_papiers, std::nullopt);
  regler("ab", 1, 1);
  touche("ctrl-v");
  touche("ctrl-c");
  EXPECT_EQ(t().text, "ab");
  EXPECT_TRUE(evenements_.empty());
  EXPECT_EQ(plateforme_->lire_selection(plateforme::Selection::presse_papiers).value(), std::nullopt);
}

TEST_F(Champ, HautEtBasGardentLaColonneDeDepart) {
  focaliser();
  // Lines of 6.5 px characters: "abcdef", "ab", "abcdef".
  regler("abcdef\nab\nabcdef", 5, 5, true);
  modifier([](PTextInput& t, PTextInputCx&) { t.max_rows = 5; });
  image();
  touche("down");
  EXPECT_EQ(sel(), (PTextRange{9, 9}));  // the end of "ab"
  touche("down");
  EXPECT_EQ(sel(), (PTextRange{15, 15}));  // back at column 5
  touche("up");
  touche("shift-end");  // keeps the column
  touche("up");
  EXPECT_EQ(t().cursor_offset(), 5u);
  // After End, the column is the caret's new one.
  regler("abcdef\nab\nabcdef", 15, 15, true);
  touche("up");
  touche("end");
  touche("up");
  EXPECT_EQ(t().cursor_offset(), 2u);
  // Up on the first row goes to 0, Down on the last to the end.
  regler("abcdef\nab\nabcdef", 3, 3, true);
  touche("up");
  EXPECT_EQ(t().cursor_offset(), 0u);
  regler("abcdef\nab\nabcdef", 12, 12, true);
  touche("down");
  EXPECT_EQ(t().cursor_offset(), 16u);
}

TEST_F(Champ, LesTouchesNAtteignentQueLeChampFocalise) {
  regler("ab", 1, 1);
  EXPECT_FALSE(touche("backspace"));
  fe().simuler_saisie("z");
  plateforme_->executer_en_attente();
  EXPECT_EQ(t().text, "ab");
  focaliser();
  fe().simuler_saisie("\xC3\xA7\xC3\xA0");
  plateforme_->executer_en_attente();
  EXPECT_EQ(t().text, "a\xC3\xA7\xC3\xA0" "b");
  // An input method's preedit, then its commit, through the window.
  ASSERT_TRUE(fe().simuler_composition("e\xCC\x82"));
  plateforme_->executer_en_attente();
  EXPECT_EQ(t().composition, (PTextRange{5, 8}));
  ASSERT_TRUE(fe().simuler_validation("\xC3\xAA"));
  plateforme_->executer_en_attente();
  EXPECT_EQ(t().text, "a\xC3\xA7\xC3\xA0\xC3\xAA" "b");
  EXPECT_FALSE(t().composition);
  // Its candidate window goes under the caret's range.
  const auto b = fe().saisie()->bornes_de({3, 4});
  ASSERT_TRUE(b);
  EXPECT_FLOAT_EQ(static_cast<float>(b->origine.x), 20 + 5 * 6.5f);
  EXPECT_FLOAT_EQ(static_cast<float>(b->taille.hauteur), 17);
  EXPECT_GE(fe().textes_changes(), 2);
}

// ---- Pointer ----

TEST_F(Champ, PressionsSimplesDoublesTriplesEtAvecMaj) {
  // x of the caret before byte i: 20 + 6.5 i; rows 17 px from y 20.
  const auto x = [](double i) { return 20 + 6.5 * i; };
  struct Cas {
    const char* nom;
    const char* texte;
    double octet;
    int clics;
    PTextRange attendu;
    bool multi = false;
  };
  const std::vector<Cas> cas = {
      {"simple", "foo bar", 2, 1, {2, 2}},
      {"double juste après foo", "foo bar", 3, 2, {0, 3}},
      {"double au début de bar", "foo bar", 4, 2, {4, 7}},
      {"triple : la ligne sans son saut", "ab\ncd\nef", 4, 3, {3, 5}, true},
  };
  for (const auto& c : cas) {
    regler(c.texte, 0, 0, c.multi);
    modifier([](PTextInput& t, PTextInputCx&) { t.max_rows = 4; });
    image();
    const double y = c.multi ? 20 + 17 + 8 : 28;
    presser(x(c.octet), y, c.clics);
    EXPECT_EQ(sel(), c.attendu) << c.nom;
    EXPECT_TRUE(fenetre_->dispatch().est_focalise(t().focus_handle)) << c.nom;
    EXPECT_FALSE(t().dragging) << c.nom;
  }
  // Shift extends from the cursor; a drag follows the pointer.
  regler("foo bar", 1, 1);
  presser(x(5), 28, 1, true);
  EXPECT_EQ(sel(), (PTextRange{1, 5}));
  souris(BoutonEnfonce{BoutonSouris::gauche, {x(6), 28}, {}, 1});
  souris(plateforme::PointeurDeplace{{x(2), 28}, {}, BoutonSouris::gauche});
  EXPECT_EQ(sel(), (PTextRange{2, 6}));
  EXPECT_TRUE(t().cursor_at_start);
  souris(BoutonRelache{BoutonSouris::gauche, {x(2), 28}, {}, 1});
  EXPECT_FALSE(t().dragging);
  EXPECT_EQ(fenetre_->contexte().curseur(), plateforme::Curseur::texte);
  // Read-only: a press neither moves the cursor, and there is no I-beam.
  modifier([](PTextInput& t, PTextInputCx&) { t.read_only = true; });
  image();
  presser(x(0), 28);
  EXPECT_EQ(sel(), (PTextRange{2, 6}));
  EXPECT_EQ(fenetre_->contexte().curseur(), plateforme::Curseur::fleche);
}

TEST_F(Champ, LesLiensNOuvrentQueLesAdressesSures) {
  auto p = std::make_shared<Presentateur>();
  std::string cible;
  p->plus = [&](const std::string& s, PresentationParts& parts) {
    parts.annotations.push_back({std::make_shared<const std::string>(cible), 0, s.size()});
  };
  modifier([&](PTextInput& t, PTextInputCx&) { t.presenter = p; });
  struct Cas {
    std::string cible;
    bool ouverte;
  };
  const Cas cas[] = {{"https://exemple.fr/a b", true},    {"mailto:lea@exemple.fr", true},
                     {"file:///etc/passwd", false},        {"javascript:alert(1)", false},
                     {"/usr/share/applications/x.desktop", false}};
  for (const auto& c : cas) {
    cible = c.cible;
    regler("lien ok", 7, 7);
    lances_.clear();
    presser(20 + 6.5 * 2, 28);
    // The press opened (or refused) the link and left the cursor alone.
    EXPECT_EQ(sel(), (PTextRange{7, 7})) << c.cible;
    if (c.ouverte) EXPECT_EQ(lances_, (std::vector<std::vector<std::string>>{{"xdg-open", c.cible}})) << c.cible;
    else EXPECT_TRUE(lances_.empty()) << c.cible;
    EXPECT_EQ(fenetre_->contexte().curseur(), plateforme::Curseur::main) << c.cible;
  }
  // A double press selects the word instead; shift extends.
  cible = "https://exemple.fr";
  regler("lien ok", 7, 7);
  lances_.clear();
  presser(20 + 6.5 * 2, 28, 2);
  EXPECT_EQ(sel(), (PTextRange{0, 4}));
  presser(20 + 6.5 * 6, 28, 1, true);
  EXPECT_EQ(sel(), (PTextRange{0, 6}));
  EXPECT_TRUE(lances_.empty());
}

TEST_F(Champ, UneCaseATicherRemplaceSaSourceSansBougerLeCurseur) {
  auto p = std::make_shared<Presentateur>();
  p->plus = [](const std::string& s, PresentationParts& parts) {
    if (!s.starts_with("[ ]")) return;
    PTaskBox b;
    b.couleur = Hsla{0.6f, 0.5f, 0.5f, 1};
    b.action = PTaskBox::Action{"[x]", 0, 3};
    parts.anchored.push_back({0, b, 0});
  };
  modifier([&](PTextInput& t, PTextInputCx&) { t.presenter = p; });
  regler("[ ] pain", 8, 8);
  ASSERT_EQ(t().hot_zones.size(), 1u);
  // The 14 px box grown by 4 px, clipped to the input (x 20, 17 px high).
  const auto z = t().hot_zones[0].rect;
  EXPECT_EQ(z, (cadre::Bornes{20, 20, 14 + 8 - 3, 17}));
  presser(z.x + 2, z.y + 2);
  EXPECT_EQ(t().text, "[x] pain");
  EXPECT_EQ(sel(), (PTextRange{8, 8}));
  EXPECT_EQ(evenements_, (std::vector<E>{E::Changed}));
}

TEST_F(Champ, LaMoletteDefileLeMultiligneOuPasseALaPage) {
  // Twenty rows in an input of three to eight.
  std::string texte;
  for (int i = 0; i < 20; ++i) texte += std::string(40, 'a') + (i < 19 ? " " : "");
  regler(texte, 0, 0, true);
  modifier([](PTextInput& t, PTextInputCx&) {
    t.min_rows = 3;
    t.max_rows = 8;
  });
  image();
  EXPECT_FLOAT_EQ(t().shaped_text->bounds.hauteur, 136);
  EXPECT_FLOAT_EQ(t().scroll_limit, 204);
  int page = 0;
  vue = [&] {
    auto b = cadre::div();
    b->sur_molette([&](const plateforme::Molette&, cadre::Propagation&, cadre::ContexteDeFenetre&) { ++page; });
    b->enfant(text_input_view((*entree_)));
    return b;
  };
  image();
  // Three lines down: 51 px; up at the top: the page scrolls.
  souris(plateforme::Molette{{60, 60}, plateforme::DeltaEnLignes{0, 3}, {}});
  EXPECT_FLOAT_EQ(t().scroll.y, -51);
  EXPECT_EQ(page, 0);
  souris(plateforme::Molette{{60, 60}, plateforme::DeltaEnLignes{0, -5}, {}});
  EXPECT_FLOAT_EQ(t().scroll.y, 0);
  souris(plateforme::Molette{{60, 60}, plateforme::DeltaEnLignes{0, -1}, {}});
  EXPECT_EQ(page, 1);
  // A repaint keeps the wheel's position; typing brings the caret back.
  souris(plateforme::Molette{{60, 60}, plateforme::DeltaEnPixels{0, 100}, {}});
  image();
  EXPECT_FLOAT_EQ(t().scroll.y, -100);
  focaliser();
  fe().simuler_saisie("z");
  plateforme_->executer_en_attente();
  EXPECT_FLOAT_EQ(t().scroll.y, 0);
}

// ---- Geometry ----

TEST_F(Champ, GeometrieDuChampSurUneLigne) {
  regler("", 0, 0);
  modifier([](PTextInput& t, PTextInputCx&) { t.placeholder = "Rechercher"; });
  focaliser();
  const auto& s = *t().shaped_text;
  EXPECT_FLOAT_EQ(s.bounds.hauteur, 17);
  EXPECT_FLOAT_EQ(s.line_height, 17);
  // The caret: 2 × 15 px, 1 px below the row's top, at the start.
  auto caret = quads(roles().texte_principal);
  ASSERT_EQ(caret.size(), 1u);
  EXPECT_EQ(caret[0].bornes, (cadre::Bornes{20, 21, 2, 15}));
  // The placeholder in the secondary colour; the value read out is empty.
  bool invite = false;
  for (const auto& p : fenetre_->contexte().scene().primitives())
    if (const auto* l = std::get_if<cadre::LigneDeTexte>(&p))
      invite |= l->texte == "Rechercher" && l->style.couleur == roles().texte_secondaire.en_rgb();
  EXPECT_TRUE(invite);
  const auto* n = fenetre_->contexte().accessibilite().chercher(cadre::RoleAccessible::champ_de_texte, "");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->description.valeur, "");
  // A long text scrolls left until the caret stands at width − 2.
  regler(std::string(100, 'a'), 100, 100);
  EXPECT_FLOAT_EQ(t().scroll.x, 298 - 650);
  regler(std::string(10, 'a'), 10, 10);
  EXPECT_FLOAT_EQ(t().scroll.x, 0);
  // The selection: accent at 25 % focused, 12 % not.
  regler("abcd", 1, 3);
  auto surligne = quads(roles().accent);
  ASSERT_EQ(surligne.size(), 1u);
  EXPECT_FLOAT_EQ(surligne[0].fond.a, roles().accent.a * 0.25f);
  EXPECT_EQ(surligne[0].bornes, (cadre::Bornes{20 + 6.5f, 20, 13, 17}));
  fenetre_->dispatch().effacer_le_focus();
  image();
  surligne = quads(roles().accent);
  ASSERT_EQ(surligne.size(), 1u);
  EXPECT_FLOAT_EQ(surligne[0].fond.a, roles().accent.a * 0.12f);
}

TEST_F(Champ, LeMultiligneGranditEntreSesRangees) {
  regler("un", 0, 0, true);
  modifier([](PTextInput& t, PTextInputCx&) {
    t.min_rows = 3;
    t.max_rows = 8;
  });
  image();
  EXPECT_FLOAT_EQ(t().shaped_text->bounds.hauteur, 51);
  // Laid out with no width at all, it wraps at 10,000 px: 1,000 words of
  // 13 px take two rows.
  std::string mots;
  for (int i = 0; i < 1000; ++i) mots += "a ";
  largeur_.reset();
  regler(mots, 0, 0, true);
  EXPECT_FLOAT_EQ(t().shaped_text->bounds.largeur, 10000);
  EXPECT_EQ(t().shaped_text->lines[0].line->rangees(), 2u);
  largeur_ = 300;
  // A final line feed makes an empty last line the caret can stand on.
  regler("un\n", 3, 3, true);
  ASSERT_EQ(t().shaped_text->lines.size(), 2u);
  EXPECT_EQ(t().shaped_text->position_for_offset(3).y, 17);
  // The composition is underlined in its colour.
  regler("ab", 2, 2, true);
  modifier([](PTextInput& t, PTextInputCx& cx) { t.compose_text(std::nullopt, "cd", std::nullopt, cx); });
  image();
  EXPECT_FALSE(t().shaped_text->lines[0].line->runs().empty());
  EXPECT_TRUE(t().shaped_text->lines[0].line->runs().back().souligne.has_value());
  EXPECT_FALSE(t().shaped_text->lines[0].line->runs().front().souligne.has_value());
}

TEST_F(Champ, LesStylesQuiSeChevauchentSeCombinent) {
  // Bold and red over "abcd", italic and blue over "cdef": the later
  // span's colour wins where both set one.
  struct Styles final : PTextPresenter {
    PresentationParts present(const std::string&, cadre::Application&) override {
      PresentationParts p;
      PStyleSpan gras, italique;
      gras.gras = true;
      gras.couleur = Hsla{0, 1, 0.5f, 1};
      italique.italique = true;
      italique.couleur = Hsla{0.66f, 1, 0.5f, 1};
      italique.souligne = true;
      p.style_runs = {{0, 4, gras}, {2, 6, italique}};
      return p;
    }
  };
  modifier([](PTextInput& t, PTextInputCx&) { t.presenter = std::make_shared<Styles>(); });
  regler("abcdefgh", 0, 0);
  const auto& runs = t().shaped_text->lines.at(0).line->runs();
  ASSERT_EQ(runs.size(), 4u);
  const auto rouge = Hsla{0, 1, 0.5f, 1}.en_rgb(), bleu = Hsla{0.66f, 1, 0.5f, 1}.en_rgb();
  EXPECT_EQ(runs[0].longueur, 2u);
  EXPECT_EQ(runs[0].style.graisse, 600);
  EXPECT_FALSE(runs[0].style.italique);
  EXPECT_EQ(runs[0].style.couleur, rouge);
  EXPECT_EQ(runs[1].style.graisse, 600);
  EXPECT_TRUE(runs[1].style.italique);
  EXPECT_EQ(runs[1].style.couleur, bleu);
  // The underline takes the segment's colour.
  ASSERT_TRUE(runs[1].souligne);
  EXPECT_EQ(runs[1].souligne->couleur, bleu);
  EXPECT_EQ(runs[2].style.graisse, 400);
  EXPECT_TRUE(runs[2].style.italique);
  EXPECT_FALSE(runs[3].style.italique);
  EXPECT_FALSE(runs[3].souligne);
}

// ---- Fields ----

TEST_F(Champ, CadresEtChampsEtiquetes) {
  struct Cas {
    const char* nom;
    std::function<cadre::ElementBoite()> vue;
    bool multi;
    float rayon;
    float hauteur_min;
  };
  focaliser();
  fenetre_->dispatch().effacer_le_focus();
  const std::vector<Cas> cas = {
      {"pilule", [&] { return PFieldFrame((*entree_)).element(); }, false, 100, 30},
      {"multiligne", [&] { return PFieldFrame((*entree_)).element(); }, true, 14, 30},
  };
  for (const auto& c : cas) {
    vue = c.vue;
    regler("ab", 0, 0, c.multi);
    modifier([](PTextInput& t, PTextInputCx&) { t.max_rows = 3; });
    image();
    // The frame box: its ground at 20, 20, the input inside its padding.
    const auto& b = t().shaped_text->bounds;
    EXPECT_FLOAT_EQ(b.x, c.multi ? 32 : 34) << c.nom;
    EXPECT_GE(b.y, 20) << c.nom;
    // A press in the padding focuses the input and draws the border.
    presser(22, 22);
    EXPECT_TRUE(fenetre_->dispatch().est_focalise(t().focus_handle)) << c.nom;
    bool bord = false;
    for (const auto& p : fenetre_->contexte().scene().primitives())
      if (const auto* q = std::get_if<cadre::Quadrilatere>(&p))
        bord |= q->bordures.haut == 1.5f && q->couleur_de_bordure == roles().accent.en_rgb() &&
                std::abs(q->rayons.haut_gauche - std::min(c.rayon, q->bornes.hauteur / 2)) < 0.01f;
    EXPECT_TRUE(bord) << c.nom;

    fenetre_->dispatch().effacer_le_focus();
  }
  // A labelled field gives its label to an input that has none.
  vue = [&] { return PTextField("Clé de sécurité", (*entree_)).element(); };
  image();
  EXPECT_EQ(t().label, "Clé de sécurité");
  EXPECT_NE(fenetre_->contexte().accessibilite().chercher(cadre::RoleAccessible::zone_de_texte, "Clé de sécurité"),
            nullptr);
  modifier([](PTextInput& t, PTextInputCx&) { t.label = "Autre"; });
  image();
  EXPECT_EQ(t().label, "Autre");
}

}  // namespace
}  // namespace orvath::kit
