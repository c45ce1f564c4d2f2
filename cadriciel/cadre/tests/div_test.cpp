#include "cadriciel/cadre/elements/div.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cadriciel/cadre/elements/canevas.hpp"
#include "cadriciel/cadre/elements/texte.hpp"
#include "systeme_de_texte_d_essai.hpp"

namespace orvath::cadriciel::cadre {
namespace {

using plateforme::BoutonEnfonce;
using plateforme::BoutonRelache;
using plateforme::Molette;
using plateforme::Point;
using plateforme::PointeurDeplace;

const Couleur rouge = Couleur::rgb(0xff0000);
const Couleur bleu = Couleur::rgb(0x0000ff);
const Couleur vert = Couleur::rgb(0x00ff00);

template <class T>
std::vector<T> primitives(const Scene& s) {
  std::vector<T> r;
  for (const auto& p : s.primitives())
    if (const auto* x = std::get_if<T>(&p)) r.push_back(*x);
  return r;
}

// A window of 400 x 300 whose tree the test rebuilds at each frame, as a
// view does.
class DivTest : public ::testing::Test {
 protected:
  CarteDesTouches carte_;
  ArbreDeDispatch dispatch_{carte_};
  essai::SystemeDeTexteDEssai texte_;
  ContexteDeFenetre cx_{dispatch_, &texte_};
  std::function<ElementBoite()> vue_;

  void dessiner() {
    auto racine = vue_();
    cx_.dessiner(*racine, 400, 300);
  }
  // An event, then the frame it asked for.
  bool envoyer(const plateforme::EvenementDEntree& e) {
    const bool pris = cx_.souris(e);
    if (cx_.image_demandee()) dessiner();
    return pris;
  }
  void deplacer(double x, double y) { envoyer(PointeurDeplace{{x, y}, {}, {}}); }
  void enfoncer(double x, double y) { envoyer(BoutonEnfonce{plateforme::BoutonSouris::gauche, {x, y}, {}, 1}); }
  void relacher(double x, double y) { envoyer(BoutonRelache{plateforme::BoutonSouris::gauche, {x, y}, {}, 1}); }
  std::vector<Quadrilatere> quads() { return primitives<Quadrilatere>(cx_.scene()); }
};

TEST_F(DivTest, LesLongueursEnPixelsRemEtPourcentsPlacentLesBoites) {
  cx_.fixer_taille_rem(10);
  vue_ = [] {
    auto r = div();
    r->style([](Style& s) {
      s.largeur = Dimension::pourcent(100);
      s.hauteur = Dimension::pourcent(100);
      s.remplissage = {Dimension::rem(1), Dimension::px(5), Dimension::px(5), Dimension::rem(2)};
      s.fond = Couleur::rgb(0x111111);
    });
    auto a = div();
    a->style([](Style& s) {
      s.largeur = Dimension::pourcent(50);
      s.hauteur = Dimension::rem(3);
      s.marges.gauche = Dimension::px(4);
      s.fond = rouge;
    });
    auto b = div();
    b->style([](Style& s) {
      s.croissance = 1;
      s.hauteur = Dimension::px(20);
      s.fond = bleu;
    });
    r->enfant(std::move(a)).enfant(std::move(b));
    return r;
  };
  dessiner();
  const auto q = quads();
  ASSERT_EQ(q.size(), 3u);
  EXPECT_EQ(q[0].bornes, (Bornes{0, 0, 400, 300}));
  // Content box: x 20..395, y 10..295; 50 % of its width.
  EXPECT_EQ(q[1].bornes, (Bornes{24, 10, 187.5f, 30}));
  EXPECT_EQ(q[2].bornes, (Bornes{211.5f, 10, 183.5f, 20}));
}

TEST_F(DivTest, UnBlocEmpileSesEnfantsSurTouteLaLargeurSansLesRetrecir) {
  vue_ = [] {
    auto r = div();
    r->style([](Style& s) {
      s.affichage = ModeDAffichage::bloc;
      s.largeur = Dimension::px(100);
      s.hauteur = Dimension::px(50);
      s.debordement = Debordement::cache;
    });
    for (float h : {30.0f, 40.0f}) {
      auto e = div();
      e->style([h](Style& s) {
        s.hauteur = Dimension::px(h);
        s.fond = rouge;
      });
      r->enfant(std::move(e));
    }
    return r;
  };
  dessiner();
  const auto q = quads();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].bornes, (Bornes{0, 0, 100, 30}));
  EXPECT_EQ(q[1].bornes, (Bornes{0, 30, 100, 40}));
  // Clipped to the parent, which overflows.
  EXPECT_EQ(q[1].masque, (Bornes{0, 0, 100, 50}));
}

TEST_F(DivTest, LaPeintureDonneOmbresFondBorduresRayonsEtOpacite) {
  vue_ = [] {
    auto r = div();
    r->style([](Style& s) {
      s.opacite = 0.5f;
      s.remplissage = {Dimension::px(10), Dimension::px(10), Dimension::px(10), Dimension::px(10)};
    });
    auto c = div();
    c->style([](Style& s) {
      s.largeur = Dimension::px(80);
      s.hauteur = Dimension::px(40);
      s.fond = rouge;
      s.bordures = {1, 2, 3, 4};
      s.couleur_de_bordure = bleu;
      s.rayons = {6, 6, 0, 0};
      s.opacite = 0.5f;
      s.ombres = {{Couleur::rgba(0x00000080), 0, 2, 8, 1}, {Couleur{}, 5, 5, 5, 5}};
    });
    r->enfant(std::move(c));
    return r;
  };
  dessiner();
  const auto& p = cx_.scene().primitives();
  ASSERT_EQ(p.size(), 2u);  // the transparent shadow and the empty root paint nothing
  const auto& o = std::get<Ombre>(p[0]);
  EXPECT_EQ(o.bornes, (Bornes{9, 11, 82, 42}));
  EXPECT_FLOAT_EQ(o.couleur.a, 128.0f / 255 * 0.25f);
  EXPECT_EQ(o.flou, 8);
  const auto& q = std::get<Quadrilatere>(p[1]);
  EXPECT_EQ(q.bornes, (Bornes{10, 10, 80, 40}));
  EXPECT_EQ(q.fond, rouge.avec_opacite(0.25f));
  EXPECT_EQ(q.couleur_de_bordure, bleu.avec_opacite(0.25f));
  EXPECT_EQ(q.bordures, (Cotes<float>{1, 2, 3, 4}));
  EXPECT_EQ(q.rayons, (Coins{6, 6, 0, 0}));
}

// A card (group "carte") holding a button; an overlay may cover both.
class EtatsTest : public DivTest {
 protected:
  IdFocus focus_ = dispatch_.nouvelle_poignee();
  bool superposition_ = false;
  void SetUp() override {
    vue_ = [this] {
      auto r = div();
      r->style([](Style& s) { s.largeur = Dimension::pourcent(100); });
      auto carte = div();
      carte->groupe("carte").style([](Style& s) {
        s.largeur = Dimension::px(200);
        s.hauteur = Dimension::px(100);
        s.remplissage = {Dimension::px(10), Dimension::px(10), Dimension::px(10), Dimension::px(10)};
        s.fond = Couleur::rgb(0x202020);
      });
      carte->survol_du_groupe("carte", [](Style& s) { s.fond = Couleur::rgb(0x303030); });
      auto bouton = div();
      bouton->id("bouton")
          .focalisable(focus_)
          .style([](Style& s) {
            s.largeur = Dimension::px(50);
            s.hauteur = Dimension::px(20);
            s.fond = rouge;
            s.curseur = plateforme::Curseur::main;
            s.couleur_de_bordure = Couleur{};
            s.bordures = {1, 1, 1, 1};
          })
          .survol([](Style& s) { s.fond = bleu; })
          .actif([](Style& s) { s.fond = vert; })
          .focus([](Style& s) { s.couleur_de_bordure = Couleur::rgb(0xffffff); })
          .survol_du_groupe("carte", [](Style& s) { s.opacite = 0.5f; });
      carte->enfant(std::move(bouton));
      r->enfant(std::move(carte));
      if (superposition_) {
        auto s = div();
        s->occulter().style([](Style& st) {
          st.positionnement = Positionnement::absolu;
          st.encarts = {Dimension::px(0), Dimension::automatique(), Dimension::automatique(), Dimension::px(0)};
          st.largeur = Dimension::px(300);
          st.hauteur = Dimension::px(300);
        });
        r->enfant(std::move(s));
      }
      return r;
    };
    dessiner();
  }
  Quadrilatere carte() { return quads().at(0); }
  Quadrilatere bouton() { return quads().at(1); }
};

TEST_F(EtatsTest, SurvolSurvolDeGroupeActifEtFocusChangentLaPeinture) {
  EXPECT_EQ(bouton().fond, rouge);
  EXPECT_EQ(carte().fond, Couleur::rgb(0x202020));
  EXPECT_EQ(cx_.curseur(), plateforme::Curseur::fleche);

  deplacer(150, 80);  // in the card, beside the button
  EXPECT_EQ(carte().fond, Couleur::rgb(0x303030));
  EXPECT_EQ(bouton().fond, rouge.avec_opacite(0.5f));

  deplacer(20, 20);  // on the button
  EXPECT_EQ(bouton().fond, bleu.avec_opacite(0.5f));
  EXPECT_EQ(cx_.curseur(), plateforme::Curseur::main);
  EXPECT_EQ(bouton().couleur_de_bordure.a, 0);

  enfoncer(20, 20);
  EXPECT_EQ(bouton().fond, vert.avec_opacite(0.5f));
  EXPECT_TRUE(dispatch_.est_focalise(focus_));
  EXPECT_EQ(bouton().couleur_de_bordure, Couleur::rgb(0xffffff).avec_opacite(0.5f));

  // Still pressed while dragged out; released elsewhere, the press ends.
  deplacer(300, 200);
  EXPECT_EQ(bouton().fond, vert);
  relacher(300, 200);
  EXPECT_EQ(bouton().fond, rouge);
  EXPECT_EQ(cx_.curseur(), plateforme::Curseur::fleche);

  envoyer(plateforme::PointeurSorti{{}, {}});
  EXPECT_EQ(carte().fond, Couleur::rgb(0x202020));
}

TEST_F(EtatsTest, UneSuperpositionOpaqueRetireLeSurvolDeCeQuElleCouvre) {
  superposition_ = true;
  deplacer(20, 20);
  EXPECT_EQ(bouton().fond, rouge);
  EXPECT_EQ(carte().fond, Couleur::rgb(0x202020));
  EXPECT_EQ(cx_.curseur(), plateforme::Curseur::fleche);
  enfoncer(20, 20);
  EXPECT_FALSE(dispatch_.focus().has_value());
}

TEST_F(DivTest, CaptureDeLaRacineALaFeuillePuisRemonteeDeLaFeuilleALaRacine) {
  std::vector<std::string> journal;
  std::string arret;
  vue_ = [&] {
    auto enregistrer = [&](std::string nom) {
      return [&, nom](const BoutonEnfonce&, Propagation& p, ContexteDeFenetre&) {
        journal.push_back(nom);
        if (nom == arret) p.arreter();
      };
    };
    auto r = div();
    r->style([](Style& s) { s.largeur = Dimension::px(100); s.hauteur = Dimension::px(100); })
        .capturer_bouton_enfonce(enregistrer("racine capture"))
        .sur_bouton_enfonce(enregistrer("racine remontée"));
    auto m = div();
    m->style([](Style& s) { s.largeur = Dimension::px(50); s.hauteur = Dimension::px(50); })
        .capturer_bouton_enfonce(enregistrer("milieu capture"))
        .sur_bouton_enfonce(enregistrer("milieu remontée"));
    auto f = div();
    f->style([](Style& s) { s.largeur = Dimension::px(10); s.hauteur = Dimension::px(10); })
        .capturer_bouton_enfonce(enregistrer("feuille capture"))
        .sur_bouton_enfonce(enregistrer("feuille remontée"));
    m->enfant(std::move(f));
    r->enfant(std::move(m));
    return r;
  };
  dessiner();
  enfoncer(5, 5);
  EXPECT_EQ(journal, (std::vector<std::string>{"racine capture", "milieu capture", "feuille capture",
                                               "feuille remontée", "milieu remontée", "racine remontée"}));
  journal.clear();
  enfoncer(30, 30);  // outside the leaf
  EXPECT_EQ(journal, (std::vector<std::string>{"racine capture", "milieu capture", "milieu remontée",
                                               "racine remontée"}));
  for (const char* a : {"milieu capture", "feuille remontée"}) {
    journal.clear();
    arret = a;
    EXPECT_TRUE(cx_.souris(BoutonEnfonce{plateforme::BoutonSouris::gauche, {5, 5}, {}, 1}));
    EXPECT_EQ(journal.back(), a);
  }
}

TEST_F(DivTest, UnClicDemandeLAppuiEtLeRelachementSurLaMemeBoite) {
  int clics = 0;
  vue_ = [&] {
    auto r = div();
    auto b = div();
    b->id("b")
        .style([](Style& s) { s.largeur = Dimension::px(40); s.hauteur = Dimension::px(40); })
        .sur_clic([&](const Clic&, ContexteDeFenetre&) { ++clics; });
    r->enfant(std::move(b));
    return r;
  };
  dessiner();
  enfoncer(10, 10);
  relacher(12, 12);
  EXPECT_EQ(clics, 1);
  enfoncer(10, 10);
  relacher(100, 10);  // released outside
  EXPECT_EQ(clics, 1);
  enfoncer(100, 10);
  relacher(10, 10);  // pressed outside
  EXPECT_EQ(clics, 1);
  envoyer(BoutonEnfonce{plateforme::BoutonSouris::droit, {10, 10}, {}, 1});
  envoyer(BoutonRelache{plateforme::BoutonSouris::droit, {10, 10}, {}, 1});
  EXPECT_EQ(clics, 1);
}

TEST_F(DivTest, LaMoletteFaitDefilerDansSesLimitesPuisPasseAuDefilementExterieur) {
  vue_ = [] {
    auto exterieur = div();
    exterieur->id("ext").style([](Style& s) {
      s.direction = DirectionFlex::colonne;
      s.largeur = Dimension::px(100);
      s.hauteur = Dimension::px(100);
      s.debordement = Debordement::defilement;
    });
    auto interieur = div();
    interieur->id("int").style([](Style& s) {
      s.direction = DirectionFlex::colonne;
      s.hauteur = Dimension::px(50);
      s.retrecissement = 0;
      s.debordement = Debordement::defilement;
    });
    auto contenu = div();
    contenu->style([](Style& s) { s.hauteur = Dimension::px(80); s.retrecissement = 0; s.fond = rouge; });
    interieur->enfant(std::move(contenu));
    auto bas = div();
    bas->style([](Style& s) { s.hauteur = Dimension::px(100); s.retrecissement = 0; s.fond = bleu; });
    exterieur->enfant(std::move(interieur)).enfant(std::move(bas));
    return exterieur;
  };
  dessiner();
  auto molette = [&](double lignes) { envoyer(Molette{{10, 10}, plateforme::DeltaEnLignes{0, lignes}, {}}); };
  molette(1);  // 20 px of the inner 30
  EXPECT_EQ(quads().at(0).bornes.y, -20);
  EXPECT_EQ(quads().at(0).masque, (Bornes{0, 0, 100, 50}));
  molette(1);  // clamped at 30
  EXPECT_EQ(quads().at(0).bornes.y, -30);
  EXPECT_EQ(quads().at(1).bornes.y, 50);
  molette(1);  // the inner one is at its end: the outer one scrolls
  EXPECT_EQ(quads().at(1).bornes.y, 30);
  envoyer(Molette{{10, 10}, plateforme::DeltaEnPixels{0, -1000}, {}});
  // The inner one, under the pointer, scrolls back first; the outer stays.
  EXPECT_EQ(quads().at(0).bornes.y, -20);
  EXPECT_EQ(quads().at(1).bornes.y, 30);
}

TEST_F(DivTest, UnEtatParIdDureTantQueSonElementEstDessine) {
  bool present = true;
  std::shared_ptr<int> vu;
  vue_ = [&] {
    auto r = div();
    if (present) {
      r->enfant(canevas(
          [&](const Bornes&, ContexteDeFenetre& cx) {
            cx.pousser_id("liste");
            vu = cx.etat<int>("compteur", 0);
            ++*vu;
            cx.retirer_id();
            return std::any{};
          },
          nullptr));
    }
    return r;
  };
  dessiner();
  dessiner();
  EXPECT_EQ(*vu, 2);
  present = false;
  dessiner();
  present = true;
  dessiner();
  EXPECT_EQ(*vu, 1);  // gone for a frame: started afresh
}

TEST_F(DivTest, LeTexteHeriteDuStyleSeCoupeALaLargeurEtSuitLeSurvol) {
  vue_ = [] {
    auto r = div();
    r->style([](Style& s) {
      s.texte.taille = Dimension::px(20);
      s.texte.couleur = rouge;
      s.texte.hauteur_de_ligne = 1.5f;
    });
    auto boite = div();
    boite->style([](Style& s) { s.largeur = Dimension::px(100); s.fond = bleu; })
        .survol([](Style& s) { s.texte.couleur = vert; });
    boite->enfant(texte("un deux trois"));
    r->enfant(std::move(boite));
    return r;
  };
  dessiner();
  auto lignes = primitives<LigneDeTexte>(cx_.scene());
  ASSERT_EQ(lignes.size(), 2u);  // 10 px a byte: "un deux " then "trois"
  EXPECT_EQ(lignes[0].texte, "un deux ");
  EXPECT_EQ(lignes[1].texte, "trois");
  EXPECT_EQ(lignes[1].y, 30);
  EXPECT_EQ(lignes[0].style.couleur, rouge);
  EXPECT_EQ(lignes[0].style.taille, 20);
  EXPECT_EQ(quads().at(0).bornes.hauteur, 60);  // two lines of 30
  deplacer(5, 5);
  EXPECT_EQ(primitives<LigneDeTexte>(cx_.scene()).at(0).style.couleur, vert);
}

TEST_F(DivTest, UnContenuCacheNeRecoitPasLePointeurHorsDeSonParent) {
  int recus = 0;
  vue_ = [&] {
    auto r = div();
    r->style([](Style& s) {
      s.largeur = Dimension::px(50);
      s.hauteur = Dimension::px(50);
      s.debordement = Debordement::cache;
    });
    auto c = div();
    c->style([](Style& s) { s.largeur = Dimension::px(200); s.hauteur = Dimension::px(20); s.retrecissement = 0; })
        .sur_bouton_enfonce([&](const BoutonEnfonce&, Propagation&, ContexteDeFenetre&) { ++recus; });
    r->enfant(std::move(c));
    return r;
  };
  dessiner();
  enfoncer(40, 10);
  enfoncer(120, 10);
  EXPECT_EQ(recus, 1);
}

TEST_F(DivTest, LeRemplissageEnPourcentsPlaceLeContenuEtBorneLeDefilement) {
  vue_ = [] {
    auto r = div();
    r->id("r").style([](Style& s) {
      s.direction = DirectionFlex::colonne;
      s.largeur = Dimension::px(200);
      s.hauteur = Dimension::px(100);
      // 10 % of the window's 400 px on every side, the bottom included.
      s.remplissage = {Dimension::pourcent(10), Dimension::pourcent(10), Dimension::pourcent(10),
                       Dimension::pourcent(10)};
      s.debordement = Debordement::defilement;
    });
    auto c = div();
    c->style([](Style& s) {
      s.hauteur = Dimension::px(100);
      s.retrecissement = 0;
      s.fond = rouge;
    });
    r->enfant(std::move(c));
    return r;
  };
  dessiner();
  EXPECT_EQ(quads().at(0).bornes, (Bornes{40, 40, 120, 100}));
  // The content reaches 140, and 40 of padding below: 80 past the box.
  envoyer(Molette{{50, 50}, plateforme::DeltaEnPixels{0, 1000}, {}});
  EXPECT_EQ(quads().at(0).bornes.y, 40 - 80);
}

// Counts the breakings asked of the text system.
class SystemeDeTexteCompte final : public SystemeDeTexte {
 public:
  std::vector<Coupure> couper(std::string_view texte, const StyleDeTexte& style,
                              std::optional<float> largeur_max) override {
    limites.push_back(largeur_max);
    return essai_.couper(texte, style, largeur_max);
  }
  std::vector<std::optional<float>> limites;

 private:
  essai::SystemeDeTexteDEssai essai_;
};

TEST_F(DivTest, UnTexteNEstCoupeQuUneFoisParLargeurDansUneImage) {
  SystemeDeTexteCompte compte;
  cx_.fixer_systeme_de_texte(&compte);
  vue_ = [] {
    auto r = div();
    r->style([](Style& s) {
      s.retour = RetourALaLigne::avec;
      s.alignement_des_elements = Alignement::centre;
    });
    for (int i = 0; i < 3; ++i) {
      auto b = div();
      b->style([](Style& s) { s.remplissage.gauche = Dimension::px(4); });
      b->enfant(texte("deux mots"));
      r->enfant(std::move(b));
    }
    return r;
  };
  dessiner();
  ASSERT_FALSE(compte.limites.empty());
  // Three alike texts, each broken once for each width the layout tried.
  std::vector<std::optional<float>> distinctes = compte.limites;
  std::sort(distinctes.begin(), distinctes.end());
  distinctes.erase(std::unique(distinctes.begin(), distinctes.end()), distinctes.end());
  EXPECT_EQ(compte.limites.size(), 3 * distinctes.size());
  // And painted at the width it got.
  const auto lignes = primitives<LigneDeTexte>(cx_.scene());
  ASSERT_EQ(lignes.size(), 3u);
  EXPECT_EQ(lignes[0].texte, "deux mots");
}

TEST_F(DivTest, UneLongueFratrieSeDetruitSansEpuiserLaPile) {
  // Children are held one after the other: dropping many of them must not
  // recurse once per sibling.
  auto r = div();
  for (int i = 0; i < 200000; ++i) r->enfant(texte(""));
  r.reset();
  SUCCEED();
}

}  // namespace
}  // namespace orvath::cadriciel::cadre
