// The Wayland backend against a compositor of our own (a real peer on the
// wire) that drives what a headless weston cannot: the seat's keyboard and
// pointer, configure states, move and resize requests, close requests.
#include <linux/input-event-codes.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

#include "cadriciel/plateforme/wayland/plateforme_wayland.hpp"
#include "compositeur_d_essai.hpp"
#include "tests/soutien/absent.hpp"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace orvath::cadriciel::plateforme {
namespace {

using essais::CompositeurDEssai;
using wayland::PlateformeWayland;
using namespace std::chrono_literals;

class EntreeWayland : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pourquoi;
    compositeur_ = CompositeurDEssai::demarrer(pourquoi);
    if (!compositeur_) ORVATH_ABSENT() << pourquoi;
    compositeur_->fixer_repetition(10, 300);
    auto p = PlateformeWayland::ouvrir(compositeur_->socket(), [this] { return maintenant_; });
    ASSERT_TRUE(p) << p.error().message;
    plateforme_ = std::move(*p);
    OptionsDeFenetre o;
    o.taille = {400, 300};
    o.decorations = DecorationsVoulues::client;
    auto f = plateforme_->ouvrir_fenetre(o);
    ASSERT_TRUE(f) << f.error().message;
    fenetre_ = std::move(*f);
    fenetre_->sur_entree = [this](const EvenementDEntree& e) {
      evenements_.push_back(e);
      return true;
    };
  }
  void TearDown() override {
    fenetre_.reset();
    plateforme_.reset();
    compositeur_.reset();
  }

  bool tourner_jusqu_a(const std::function<bool()>& fait) {
    const auto limite = std::chrono::steady_clock::now() + 20s;
    while (!fait()) {
      if (std::chrono::steady_clock::now() > limite) return false;
      plateforme_->boucle().tourner(20ms);
    }
    return true;
  }
  // Waits for `n` input events in all.
  bool attendre_evenements(std::size_t n) {
    return tourner_jusqu_a([&] { return evenements_.size() >= n; });
  }
  template <class T>
  std::vector<T> de_type() const {
    std::vector<T> r;
    for (const auto& e : evenements_)
      if (const auto* t = std::get_if<T>(&e)) r.push_back(*t);
    return r;
  }
  std::vector<std::string> caracteres_tapes() const {
    std::vector<std::string> r;
    for (const auto& t : de_type<ToucheEnfoncee>()) r.push_back(t.frappe.caractere.value_or("∅"));
    return r;
  }

  std::unique_ptr<CompositeurDEssai> compositeur_;
  Instant maintenant_{};
  std::unique_ptr<PlateformeWayland> plateforme_;
  std::unique_ptr<Fenetre> fenetre_;
  std::vector<EvenementDEntree> evenements_;
};

// ---- keyboard: the compositor's French keymap, its modifiers, dead keys
// through the compose table, and the repeat it announces.

TEST_F(EntreeWayland, LesTouchesSuiventLaDispositionDuCompositeur) {
  compositeur_->donner_le_clavier();
  struct Cas {
    std::uint32_t cle;
    bool maj;
    const char* touche;
    const char* caractere;
  };
  const std::vector<Cas> cas = {
      {KEY_Q, false, "a", "a"},        // AZERTY
      {KEY_Q, true, "a", "A"},
      {KEY_2, false, "é", "é"},
      {KEY_BACKSPACE, false, "backspace", nullptr},
  };
  for (const auto& c : cas) {
    evenements_.clear();
    compositeur_->modificateurs(c.maj ? 1u : 0u, 0, 0);
    compositeur_->touche(c.cle, true);
    compositeur_->touche(c.cle, false);
    ASSERT_TRUE(tourner_jusqu_a([&] { return !de_type<ToucheRelachee>().empty(); })) << c.touche;
    const auto appuis = de_type<ToucheEnfoncee>();
    ASSERT_EQ(appuis.size(), 1u) << c.touche;
    EXPECT_EQ(appuis[0].frappe.touche, c.touche);
    EXPECT_EQ(appuis[0].frappe.modificateurs.maj, c.maj) << c.touche;
    EXPECT_EQ(appuis[0].frappe.caractere, c.caractere ? std::optional<std::string>(c.caractere) : std::nullopt)
        << c.touche;
    EXPECT_FALSE(appuis[0].repetition);
  }
  compositeur_->modificateurs(0, 0, 0);
}

TEST_F(EntreeWayland, LaToucheMorteCirconflexePuisETapeECirconflexe) {
  compositeur_->donner_le_clavier();
  compositeur_->touche(KEY_LEFTBRACE, true);  // dead circumflex on AZERTY
  compositeur_->touche(KEY_LEFTBRACE, false);
  compositeur_->touche(KEY_E, true);
  compositeur_->touche(KEY_E, false);
  // The "e" key's release comes last; the dead key alone types nothing.
  ASSERT_TRUE(tourner_jusqu_a([&] { return !de_type<ToucheRelachee>().empty(); }));
  EXPECT_EQ(caracteres_tapes(), (std::vector<std::string>{"ê"}));
}

TEST_F(EntreeWayland, UneToucheTenueSeRepeteSurLHorlogeAuRythmeAnnonce) {
  compositeur_->donner_le_clavier();
  compositeur_->touche(KEY_Q, true);
  ASSERT_TRUE(attendre_evenements(1));
  // 300 ms before the first repeat, then 10 a second.
  maintenant_ += 299ms;
  plateforme_->boucle().tourner_sans_attendre();
  EXPECT_EQ(de_type<ToucheEnfoncee>().size(), 1u);
  maintenant_ += 1ms;
  plateforme_->boucle().tourner_sans_attendre();
  maintenant_ += 100ms;
  plateforme_->boucle().tourner_sans_attendre();
  const auto appuis = de_type<ToucheEnfoncee>();
  ASSERT_EQ(appuis.size(), 3u);
  EXPECT_TRUE(appuis[1].repetition);
  EXPECT_TRUE(appuis[2].repetition);
  EXPECT_EQ(appuis[2].frappe.caractere, "a");
  compositeur_->touche(KEY_Q, false);
  ASSERT_TRUE(tourner_jusqu_a([&] { return !de_type<ToucheRelachee>().empty(); }));
  maintenant_ += 1s;
  plateforme_->boucle().tourner_sans_attendre();
  EXPECT_EQ(de_type<ToucheEnfoncee>().size(), 3u) << "la touche relâchée se répète encore";
}

// ---- pointer

TEST_F(EntreeWayland, LePointeurEntreCliqueDeuxFoisEtSeDeplace) {
  bool survol = false;
  fenetre_->sur_survol = [&](bool s) { survol = s; };
  compositeur_->pointeur_entre(10, 20);
  ASSERT_TRUE(tourner_jusqu_a([&] { return survol; }));
  EXPECT_EQ(fenetre_->position_du_pointeur(), (Point{10, 20}));
  compositeur_->bouton(BTN_LEFT, true);
  compositeur_->pointeur_va(30.5, 40);
  compositeur_->bouton(BTN_LEFT, false);
  compositeur_->bouton(BTN_LEFT, true);
  compositeur_->bouton(BTN_RIGHT, true);
  ASSERT_TRUE(attendre_evenements(5));
  const auto appuis = de_type<BoutonEnfonce>();
  ASSERT_EQ(appuis.size(), 3u);
  EXPECT_EQ(appuis[0].bouton, BoutonSouris::gauche);
  EXPECT_EQ(appuis[0].position, (Point{10, 20}));
  EXPECT_EQ(appuis[0].nombre_de_clics, 1);
  // The second press came at once: a double click, had the pointer not
  // moved away; it moved 20 pixels, so it starts again at one.
  EXPECT_EQ(appuis[1].nombre_de_clics, 1);
  EXPECT_EQ(appuis[2].bouton, BoutonSouris::droit);
  const auto mouvements = de_type<PointeurDeplace>();
  ASSERT_EQ(mouvements.size(), 1u);
  EXPECT_EQ(mouvements[0].position, (Point{30.5, 40}));
  EXPECT_EQ(mouvements[0].bouton_tenu, BoutonSouris::gauche);
}

TEST_F(EntreeWayland, DeuxAppuisAuMemeEndroitFontUnDoubleClic) {
  compositeur_->pointeur_entre(10, 20);
  for (int i = 0; i < 2; ++i) {
    compositeur_->bouton(BTN_LEFT, true);
    compositeur_->bouton(BTN_LEFT, false);
  }
  ASSERT_TRUE(attendre_evenements(4));
  const auto appuis = de_type<BoutonEnfonce>();
  ASSERT_EQ(appuis.size(), 2u);
  EXPECT_EQ(appuis[1].nombre_de_clics, 2);
}

TEST_F(EntreeWayland, LaMoletteDefileEnLignesEtLePaveTactileEnPixels) {
  compositeur_->pointeur_entre(5, 5);
  compositeur_->molette(120);
  compositeur_->molette(-60);
  compositeur_->defilement_en_pixels(3, -7.5);
  ASSERT_TRUE(attendre_evenements(3));
  const auto m = de_type<Molette>();
  ASSERT_EQ(m.size(), 3u);
  ASSERT_TRUE(std::holds_alternative<DeltaEnLignes>(m[0].delta));
  EXPECT_EQ(std::get<DeltaEnLignes>(m[0].delta).y, 1.0);
  EXPECT_EQ(std::get<DeltaEnLignes>(m[1].delta).y, -0.5);
  ASSERT_TRUE(std::holds_alternative<DeltaEnPixels>(m[2].delta));
  EXPECT_EQ(std::get<DeltaEnPixels>(m[2].delta).x, 3.0);
  EXPECT_EQ(std::get<DeltaEnPixels>(m[2].delta).y, -7.5);
}

// ---- the window manager's side: move and resize with the press's serial,
// configure states, minimise, close requests.

TEST_F(EntreeWayland, DeplacementEtRedimensionnementNommentLAppui) {
  compositeur_->pointeur_entre(5, 5);
  const auto serie = compositeur_->bouton(BTN_LEFT, true);
  ASSERT_TRUE(attendre_evenements(1));
  fenetre_->commencer_deplacement();
  fenetre_->commencer_redimensionnement(BordDeRedimensionnement::bas_droite);
  // The compositor reads the requests on its own thread.
  ASSERT_TRUE(tourner_jusqu_a([&] { return compositeur_->demandes().redimensionnement.has_value(); }));
  const auto d = compositeur_->demandes();
  EXPECT_EQ(d.serie_du_deplacement, serie);
  ASSERT_TRUE(d.redimensionnement);
  EXPECT_EQ(d.redimensionnement->first, serie);
  EXPECT_EQ(d.redimensionnement->second, static_cast<std::uint32_t>(XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM_RIGHT));
}

TEST_F(EntreeWayland, LesEtatsDeConfigurationDonnentTuilageMaximisationEtActivation) {
  fenetre_->fixer_marge_client(10);
  std::vector<bool> activations;
  fenetre_->sur_activation = [&](bool a) { activations.push_back(a); };
  struct Cas {
    std::vector<std::uint32_t> etats;
    Tuilage tuilage;
    Taille taille;  // the configured 500 × 400 plus the band of untiled edges
    bool maximisee;
  };
  const std::vector<Cas> cas = {
      {{XDG_TOPLEVEL_STATE_TILED_LEFT, XDG_TOPLEVEL_STATE_TILED_TOP, XDG_TOPLEVEL_STATE_TILED_BOTTOM},
       {true, true, false, true}, {510, 400}, false},
      {{XDG_TOPLEVEL_STATE_TILED_RIGHT}, {false, false, true, false}, {510, 420}, false},
      {{XDG_TOPLEVEL_STATE_MAXIMIZED, XDG_TOPLEVEL_STATE_ACTIVATED}, Tuilage::complet(), {500, 400}, true},
      {{XDG_TOPLEVEL_STATE_ACTIVATED}, {}, {520, 420}, false},
  };
  for (const auto& c : cas) {
    compositeur_->configurer(500, 400, c.etats);
    const auto serie = compositeur_->demandes().derniere_configuration;
    ASSERT_TRUE(tourner_jusqu_a([&] { return compositeur_->demandes().dernier_acquittement == serie; }));
    EXPECT_EQ(fenetre_->decorations(), (Decorations{DecorationsClient{c.tuilage}}));
    EXPECT_EQ(fenetre_->taille(), c.taille);
    EXPECT_EQ(fenetre_->est_maximisee(), c.maximisee);
  }
  EXPECT_EQ(activations, (std::vector<bool>{true}));
  EXPECT_TRUE(fenetre_->est_active());
}

TEST_F(EntreeWayland, MinimiserPrevientLeCompositeurEtLActivationLeTermine) {
  fenetre_->minimiser();
  ASSERT_TRUE(tourner_jusqu_a([&] { return compositeur_->demandes().minimisee; }));
  EXPECT_TRUE(fenetre_->est_minimisee());
  compositeur_->configurer(0, 0, {XDG_TOPLEVEL_STATE_ACTIVATED});
  ASSERT_TRUE(tourner_jusqu_a([&] { return fenetre_->est_active(); }));
  EXPECT_FALSE(fenetre_->est_minimisee());
}

TEST_F(EntreeWayland, LaDemandeDeFermetureDuCompositeurPeutEtreRefusee) {
  int demandes = 0;
  bool accepter = false;
  int fermetures = 0;
  fenetre_->sur_demande_de_fermeture = [&] {
    ++demandes;
    return accepter;
  };
  fenetre_->sur_fermeture = [&] { ++fermetures; };
  compositeur_->demander_fermeture();
  ASSERT_TRUE(tourner_jusqu_a([&] { return demandes == 1; }));
  EXPECT_EQ(fermetures, 0);
  accepter = true;
  compositeur_->demander_fermeture();
  ASSERT_TRUE(tourner_jusqu_a([&] { return fermetures == 1; }));
}

// ---- outputs and decorations

TEST_F(EntreeWayland, SurUneSortieALEchelle2LaFenetreDessineEnPixelsDoubles) {
  const auto ecrans = plateforme_->ecrans();
  ASSERT_EQ(ecrans.size(), 1u);
  EXPECT_EQ(ecrans[0].nom, "ESSAI-1");
  EXPECT_EQ(ecrans[0].limites, (Rectangle{{0, 0}, {1280, 800}}));
  std::optional<std::pair<Taille, double>> changement;
  fenetre_->sur_redimensionnement = [&](Taille t, double e) { changement = {t, e}; };
  compositeur_->entrer_dans_la_sortie();
  ASSERT_TRUE(tourner_jusqu_a([&] { return changement.has_value(); }));
  EXPECT_EQ(changement->first, (Taille{400, 300}));
  EXPECT_EQ(changement->second, 2.0);
  EXPECT_EQ(fenetre_->echelle(), 2.0);
  ASSERT_TRUE(tourner_jusqu_a([&] { return compositeur_->demandes().echelle_du_tampon == 2; }));
}

// The compositor grants the frame asked for: its own, or the program's.
TEST_F(EntreeWayland, LeCadreDemandeEstNegocieAvecLeCompositeur) {
  EXPECT_TRUE(plateforme_->offre_des_decorations());
  ASSERT_TRUE(tourner_jusqu_a([&] {
    return compositeur_->demandes().mode_de_decoration == ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE;
  }));
  EXPECT_EQ(fenetre_->decorations(), (Decorations{DecorationsClient{}}));
  fenetre_->demander_decorations(DecorationsVoulues::serveur);
  ASSERT_TRUE(tourner_jusqu_a([&] { return std::holds_alternative<DecorationsServeur>(fenetre_->decorations()); }));
  EXPECT_EQ(compositeur_->demandes().mode_de_decoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
}

// ---- the compositor's input method

// What an input method does to a text input, as the framework's text
// inputs receive it.
class SaisieEnregistree final : public SaisieDeTexte {
 public:
  std::vector<std::string> appels;
  std::optional<std::pair<std::string, PlageUtf16>> texte_dans(PlageUtf16) override { return std::nullopt; }
  std::optional<SelectionUtf16> selection() override { return SelectionUtf16{{0, 0}, false}; }
  std::optional<PlageUtf16> composition() override { return std::nullopt; }
  void finir_la_composition() override { appels.push_back("finir"); }
  void remplacer(std::optional<PlageUtf16>, std::string_view texte) override {
    appels.push_back("remplacer " + std::string(texte));
  }
  void composer(std::optional<PlageUtf16>, std::string_view texte, std::optional<PlageUtf16> s) override {
    appels.push_back("composer " + std::string(texte) +
                     (s ? " " + std::to_string(s->debut) + "-" + std::to_string(s->fin) : std::string(" -")));
  }
  std::optional<Rectangle> bornes_de(PlageUtf16) override { return Rectangle{{40, 10}, {1, 18}}; }
};

TEST_F(EntreeWayland, LaMethodeDeSaisieComposePuisValideDansLaSaisie) {
  auto saisie = std::make_shared<SaisieEnregistree>();
  fenetre_->fixer_saisie(saisie);
  compositeur_->donner_le_clavier();
  compositeur_->methode_entre();
  ASSERT_TRUE(tourner_jusqu_a([&] { return compositeur_->demandes().saisie_active; }))
      << "la saisie n'est pas activée auprès du compositeur";
  // "ê" composed as "e" then a combining circumflex, the caret after it
  // (3 bytes, 2 UTF-16 units); then the marked text goes, and "ê" comes.
  compositeur_->preedition("e\u0302", 3, 3);
  ASSERT_TRUE(tourner_jusqu_a([&] { return saisie->appels.size() >= 1; }));
  compositeur_->preedition("", -1, -1);
  compositeur_->validation("ê");
  ASSERT_TRUE(tourner_jusqu_a([&] { return saisie->appels.size() >= 3; }));
  EXPECT_EQ(saisie->appels, (std::vector<std::string>{"composer e\u0302 2-2", "composer  -", "remplacer ê"}));
  // Without a text input, the input method is turned off.
  fenetre_->fixer_saisie(nullptr);
  fenetre_->selection_changee();
  ASSERT_TRUE(tourner_jusqu_a([&] { return !compositeur_->demandes().saisie_active; }));
}

// ---- the clipboard, both ways, and the limits another program's offer
// meets.

// Both selections, the clipboard and the primary selection, each way.
TEST_F(EntreeWayland, LesSelectionsDUnAutreProgrammeSeLisent) {
  for (const auto selection : {Selection::presse_papiers, Selection::primaire}) {
    const bool primaire = selection == Selection::primaire;
    const std::string texte = primaire ? "sélection ☀" : "Bonjour, été ☀";
    compositeur_->proposer(CompositeurDEssai::Proprietaire::texte, texte, 0, primaire);
    // The offer is on the wire once the compositor returns.
    plateforme_->traiter_les_evenements();
    const auto lu = plateforme_->lire_selection(selection);
    ASSERT_TRUE(lu) << lu.error().message;
    EXPECT_EQ(*lu, texte);
  }
}

TEST_F(EntreeWayland, LeTextePrisDansUneSelectionSeDonneAuxAutres) {
  compositeur_->donner_le_clavier();
  compositeur_->touche(KEY_Q, true);
  compositeur_->touche(KEY_Q, false);
  ASSERT_TRUE(tourner_jusqu_a([&] { return !de_type<ToucheRelachee>().empty(); }));
  for (const auto selection : {Selection::presse_papiers, Selection::primaire}) {
    const bool primaire = selection == Selection::primaire;
    const std::string texte = primaire ? "choisi là" : "copié ici";
    ASSERT_TRUE(plateforme_->ecrire_selection(selection, texte));
    EXPECT_EQ(plateforme_->lire_selection(selection).value_or(std::nullopt), texte);
    // The compositor reads the request on its own thread.
    ASSERT_TRUE(tourner_jusqu_a([&] {
      const auto d = compositeur_->demandes();
      return primaire ? d.primaire_du_client : d.selection_du_client;
    }));
    const auto donne =
        compositeur_->lire_la_selection_du_client([&] { plateforme_->boucle().tourner(10ms); }, primaire);
    EXPECT_EQ(donne, std::optional<std::string>(texte));
  }
}

TEST_F(EntreeWayland, UnProprietaireMuetOuDemesureEstAbandonne) {
  struct Cas {
    CompositeurDEssai::Proprietaire proprietaire;
    std::size_t taille;
    const char* message;
  };
  for (const auto& c : {Cas{CompositeurDEssai::Proprietaire::silencieux, 0,
                            "le programme qui tient le presse-papiers ne répond pas"},
                        Cas{CompositeurDEssai::Proprietaire::volumineux, 100u << 20,
                            "le contenu du presse-papiers dépasse 64 Mio"}}) {
    compositeur_->proposer(c.proprietaire, "", c.taille);
    plateforme_->traiter_les_evenements();
    const auto lu = plateforme_->lire_selection(Selection::presse_papiers);
    ASSERT_FALSE(lu) << c.message;
    EXPECT_EQ(lu.error().message, c.message);
  }
  // The program still answers after both.
  compositeur_->proposer(CompositeurDEssai::Proprietaire::texte, "après");
  plateforme_->traiter_les_evenements();
  EXPECT_EQ(plateforme_->lire_selection(Selection::presse_papiers).value_or(std::nullopt), "après");
}

}  // namespace
}  // namespace orvath::cadriciel::plateforme
