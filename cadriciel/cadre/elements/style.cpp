#include "cadriciel/cadre/elements/style.hpp"

namespace orvath::cadriciel::cadre {

void RaffinementDeTexte::appliquer(StyleDeTexte& s, float taille_rem) const {
  if (famille) s.famille = *famille;
  if (taille) {
    // A percentage of the inherited size, as CSS font-size does.
    s.taille = taille->unite == Dimension::Unite::pourcent ? s.taille * taille->valeur / 100.0f
                                                           : taille->pixels(taille_rem);
  }
  if (hauteur_de_ligne) s.hauteur_de_ligne = *hauteur_de_ligne;
  if (graisse) s.graisse = *graisse;
  if (italique) s.italique = *italique;
  if (couleur) s.couleur = *couleur;
}

StyleDeMiseEnPage Style::mise_en_page(float rem, bool dans_un_bloc) const {
  StyleDeMiseEnPage s;
  s.affichage = affichage == ModeDAffichage::aucun ? Affichage::aucun : Affichage::flex;
  s.positionnement = positionnement;
  if (affichage == ModeDAffichage::bloc) {
    s.direction = DirectionFlex::colonne;
    s.retour = RetourALaLigne::sans;
    s.justification = Justification::debut;
    s.alignement_des_elements = Alignement::etirer;
  } else {
    s.direction = direction;
    s.retour = retour;
    s.justification = justification;
    s.alignement_des_elements = alignement_des_elements;
  }
  s.alignement_propre = alignement_propre;
  s.alignement_des_lignes = alignement_des_lignes;
  s.debordement = debordement;
  s.croissance = dans_un_bloc ? 0 : croissance;
  s.retrecissement = dans_un_bloc ? 0 : retrecissement;
  s.base = base.resoudre(rem);
  s.largeur = largeur.resoudre(rem);
  s.hauteur = hauteur.resoudre(rem);
  s.largeur_min = largeur_min.resoudre(rem);
  s.hauteur_min = hauteur_min.resoudre(rem);
  s.largeur_max = largeur_max.resoudre(rem);
  s.hauteur_max = hauteur_max.resoudre(rem);
  s.marges = {marges.haut.resoudre(rem), marges.droite.resoudre(rem), marges.bas.resoudre(rem),
              marges.gauche.resoudre(rem)};
  s.remplissage = {remplissage.haut.resoudre(rem), remplissage.droite.resoudre(rem), remplissage.bas.resoudre(rem),
                   remplissage.gauche.resoudre(rem)};
  s.bordures = bordures;
  s.encarts = {encarts.haut.resoudre(rem), encarts.droite.resoudre(rem), encarts.bas.resoudre(rem),
               encarts.gauche.resoudre(rem)};
  s.ecart_colonnes = ecart_colonnes.resoudre(rem);
  s.ecart_lignes = ecart_lignes.resoudre(rem);
  return s;
}

}  // namespace orvath::cadriciel::cadre
