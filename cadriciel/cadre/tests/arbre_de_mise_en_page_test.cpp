// What the browser comparison does not reach: measured leaves (text),
// hidden nodes, percentages and the root's sizing.
#include "cadriciel/cadre/mise_en_page/arbre_de_mise_en_page.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace orvath::cadriciel::cadre {
namespace {

StyleDeMiseEnPage fixe(float l, float h) {
  StyleDeMiseEnPage s;
  s.largeur = Longueur::px(l);
  s.hauteur = Longueur::px(h);
  return s;
}

// A paragraph of 200 px of text in lines of 20 px: it wraps to the width
// it is given.
TailleDeContenu paragraphe(std::optional<float> largeur, std::optional<float>, std::optional<float> disponible,
                           std::optional<float>) {
  constexpr float longueur = 200;
  constexpr float mot = 40;  // the longest word: the min-content width
  float l = largeur ? *largeur : disponible ? std::clamp(*disponible, mot, longueur) : longueur;
  l = std::max(l, 0.0f);
  const float lignes = l > 0 ? std::ceil(longueur / std::max(l, mot)) : 1;
  return {std::min(l, longueur), lignes * 20};
}

TEST(ArbreDeMiseEnPage, UneFeuilleMesureeSeReplieALaLargeurDonnee) {
  ArbreDeMiseEnPage a;
  const auto texte = a.nouveau_mesure(StyleDeMiseEnPage{}, paragraphe);
  StyleDeMiseEnPage colonne = fixe(90, 300);
  colonne.direction = DirectionFlex::colonne;
  colonne.remplissage = {Longueur::px(0), Longueur::px(5), Longueur::px(0), Longueur::px(5)};
  const auto racine = a.nouveau(colonne, {texte});
  a.calculer(racine, std::nullopt, std::nullopt);
  // Stretched to the 80 px of content width: three lines.
  EXPECT_EQ(a.disposition(texte), (Disposition{5, 0, 80, 60}));
}

TEST(ArbreDeMiseEnPage, UneFeuilleMesureeDansUneRangeeNeDescendPasSousSonPlusLongMot) {
  ArbreDeMiseEnPage a;
  const auto texte = a.nouveau_mesure(StyleDeMiseEnPage{}, paragraphe);
  const auto voisin = a.nouveau(fixe(100, 10));
  const auto racine = a.nouveau(fixe(50, 100), {texte, voisin});
  a.calculer(racine, std::nullopt, std::nullopt);
  // 200 + 100 wanted in 50: the text would shrink to 33 but stops at its
  // longest word; the neighbour gives up the rest.
  EXPECT_EQ(a.disposition(texte).largeur, 40);
  EXPECT_EQ(a.disposition(texte).hauteur, 100);  // five lines, stretched
  EXPECT_EQ(a.disposition(voisin).largeur, 10);
  EXPECT_EQ(a.disposition(voisin).x, 40);
}

TEST(ArbreDeMiseEnPage, UneMesureQuiLitLaHauteurDisponibleLaRecoitAChaqueCalcul) {
  // A box as tall as the room it is offered, under a wrapper that asks
  // for nothing itself: the room must still reach it, and change with it.
  const auto pleine_hauteur = [](std::optional<float>, std::optional<float>, std::optional<float>,
                                 std::optional<float> disponible) {
    return TailleDeContenu{10, disponible.value_or(5)};
  };
  ArbreDeMiseEnPage a;
  const auto feuille = a.nouveau_mesure(StyleDeMiseEnPage{}, pleine_hauteur);
  StyleDeMiseEnPage debut;
  debut.alignement_des_elements = Alignement::debut;
  const auto enveloppe = a.nouveau(debut, {feuille});
  StyleDeMiseEnPage rangee = fixe(100, 70);
  rangee.alignement_des_elements = Alignement::debut;
  const auto racine = a.nouveau(rangee, {enveloppe});
  a.calculer(racine, std::nullopt, std::nullopt);
  EXPECT_EQ(a.disposition(feuille).hauteur, 70);
  a.fixer_style(racine, fixe(100, 40));
  a.calculer(racine, std::nullopt, std::nullopt);
  EXPECT_EQ(a.disposition(feuille).hauteur, 40);
}

TEST(ArbreDeMiseEnPage, UnNoeudCacheNeCompteNiNeSePlace) {
  ArbreDeMiseEnPage a;
  const auto premier = a.nouveau(fixe(30, 10));
  StyleDeMiseEnPage cache = fixe(50, 50);
  cache.affichage = Affichage::aucun;
  const auto masque = a.nouveau(cache, {a.nouveau(fixe(5, 5))});
  const auto dernier = a.nouveau(fixe(30, 10));
  StyleDeMiseEnPage s = fixe(200, 20);
  s.ecart_colonnes = Longueur::px(4);
  const auto racine = a.nouveau(s, {premier, masque, dernier});
  a.calculer(racine, std::nullopt, std::nullopt);
  EXPECT_EQ(a.disposition(dernier).x, 34);
  EXPECT_EQ(a.disposition(masque), (Disposition{}));
}

TEST(ArbreDeMiseEnPage, LesPourcentagesSeRapportentAuContenuDuParent) {
  ArbreDeMiseEnPage a;
  StyleDeMiseEnPage moitie;
  moitie.largeur = Longueur::fraction(0.5f);
  moitie.hauteur = Longueur::fraction(0.25f);
  moitie.marges.gauche = Longueur::fraction(0.1f);
  const auto enfant = a.nouveau(moitie);
  StyleDeMiseEnPage parent = fixe(220, 100);
  parent.remplissage = {Longueur::px(0), Longueur::px(10), Longueur::px(0), Longueur::px(10)};
  parent.alignement_des_elements = Alignement::debut;
  const auto racine = a.nouveau(parent, {enfant});
  a.calculer(racine, std::nullopt, std::nullopt);
  EXPECT_EQ(a.disposition(enfant), (Disposition{30, 0, 100, 25}));
}

TEST(ArbreDeMiseEnPage, LeRemplissageEnPourcentsSeRapporteALaLargeurDuBlocContenantSurTousLesCotes) {
  ArbreDeMiseEnPage a;
  const auto contenu = a.nouveau(fixe(10, 10));
  StyleDeMiseEnPage boite;
  boite.remplissage = {Longueur::fraction(0.1f), Longueur::fraction(0.05f), Longueur::px(3),
                       Longueur::fraction(0.25f)};
  const auto enfant = a.nouveau(boite, {contenu});
  // 200 px of content width, 100 of height: the top padding is 10 % of
  // the width (20), not of the height.
  StyleDeMiseEnPage parent = fixe(220, 100);
  parent.remplissage = {Longueur::px(0), Longueur::px(10), Longueur::px(0), Longueur::px(10)};
  parent.alignement_des_elements = Alignement::debut;
  const auto racine = a.nouveau(parent, {enfant});
  a.calculer(racine, std::nullopt, std::nullopt);
  EXPECT_EQ(a.remplissage(enfant), (Cotes<float>{20, 10, 3, 50}));
  EXPECT_EQ(a.disposition(contenu), (Disposition{50, 20, 10, 10}));
  EXPECT_EQ(a.disposition(enfant), (Disposition{10, 0, 70, 33}));
  // The root's refer to the width available.
  ArbreDeMiseEnPage b;
  StyleDeMiseEnPage seule;
  seule.remplissage.haut = Longueur::fraction(0.5f);
  const auto r = b.nouveau(seule);
  b.calculer(r, 300, std::nullopt);
  EXPECT_EQ(b.disposition(r), (Disposition{0, 0, 300, 150}));
}

TEST(ArbreDeMiseEnPage, LesEcartsEnPourcentsSeRapportentAuContenuDansLeurAxe) {
  ArbreDeMiseEnPage a;
  std::vector<IdNoeud> boites;
  for (int i = 0; i < 4; ++i) boites.push_back(a.nouveau(fixe(50, 30)));
  StyleDeMiseEnPage rangee = fixe(200, 100);
  rangee.retour = RetourALaLigne::avec;
  rangee.alignement_des_lignes = AlignementDesLignes::debut;
  rangee.ecart_colonnes = Longueur::fraction(0.1f);  // 20 px
  rangee.ecart_lignes = Longueur::fraction(0.1f);    // 10 px
  const auto racine = a.nouveau(rangee, boites);
  a.calculer(racine, std::nullopt, std::nullopt);
  // 3 × 50 + 2 × 20 fits in 200; a fourth box goes to the next line.
  EXPECT_EQ(a.disposition(boites[1]).x, 70);
  EXPECT_EQ(a.disposition(boites[2]).x, 140);
  EXPECT_EQ(a.disposition(boites[3]), (Disposition{0, 40, 50, 30}));

  // A column of automatic height has no definite height to take a
  // percentage of: its row gap counts as 0.
  ArbreDeMiseEnPage b;
  StyleDeMiseEnPage colonne;
  colonne.direction = DirectionFlex::colonne;
  colonne.ecart_lignes = Longueur::fraction(0.5f);
  const auto haut = b.nouveau(fixe(10, 30));
  const auto bas = b.nouveau(fixe(10, 30));
  const auto c = b.nouveau(colonne, {haut, bas});
  b.calculer(c, 400, std::nullopt);
  EXPECT_EQ(b.disposition(bas).y, 30);
  EXPECT_EQ(b.disposition(c).hauteur, 60);
}

TEST(ArbreDeMiseEnPage, LaRacineRemplitLaLargeurEtSuitSonContenuEnHauteur) {
  ArbreDeMiseEnPage a;
  StyleDeMiseEnPage colonne;
  colonne.direction = DirectionFlex::colonne;
  colonne.hauteur_min = Longueur::px(50);
  const auto racine = a.nouveau(colonne, {a.nouveau(fixe(10, 30)), a.nouveau(fixe(10, 40))});
  a.calculer(racine, 800, 600);
  EXPECT_EQ(a.disposition(racine), (Disposition{0, 0, 800, 70}));
  ArbreDeMiseEnPage b;
  const auto seule = b.nouveau(colonne);
  b.calculer(seule, 300, std::nullopt);
  EXPECT_EQ(b.disposition(seule), (Disposition{0, 0, 300, 50}));
}

TEST(ArbreDeMiseEnPage, UnNouveauCalculNeReprendRienDesTaillesDuPrecedent) {
  // Sizes kept while laying out belong to that layout only: the same tree
  // in another width, or after a style change, is sized afresh.
  ArbreDeMiseEnPage a;
  const auto texte = a.nouveau_mesure(StyleDeMiseEnPage{}, paragraphe);
  StyleDeMiseEnPage colonne;
  colonne.direction = DirectionFlex::colonne;
  const auto racine = a.nouveau(colonne, {texte});
  a.calculer(racine, 200.0f, std::nullopt);
  EXPECT_EQ(a.disposition(texte), (Disposition{0, 0, 200, 20}));
  a.calculer(racine, 50.0f, std::nullopt);
  EXPECT_EQ(a.disposition(texte), (Disposition{0, 0, 50, 80}));
  StyleDeMiseEnPage etroite;
  etroite.largeur = Longueur::px(100);
  a.fixer_style(texte, etroite);
  a.calculer(racine, 50.0f, std::nullopt);
  EXPECT_EQ(a.disposition(texte), (Disposition{0, 0, 100, 40}));
  EXPECT_EQ(a.disposition(racine).hauteur, 40);
}

}  // namespace
}  // namespace orvath::cadriciel::cadre
