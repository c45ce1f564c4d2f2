#include "coeur/app/commun/style_pseudo_verifie.hpp"

#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"
#include "donnees/foundation_json/types.hpp"

namespace orvath::coeur::commun {

namespace {

bool est_hexa(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool couleur_valide(const std::string& c) {
  if (c.size() != 6) return false;
  for (char x : c) {
    if (!est_hexa(x)) return false;
  }
  return true;
}

bool style_du_nom_vide(const std::optional<StylePseudo>& s) {
  return !s || (!s->police && !s->couleurs && !s->effet);
}

bool reference_valide(const std::optional<Ornement>& r) {
  return !r || (donnees::nom_de_pseudo_valide(r->nom) && r->numero >= 0 && r->numero <= 9999);
}

}  // namespace

bool couleurs_valides(const std::optional<std::vector<std::string>>& couleurs) {
  if (!couleurs) return true;
  if (couleurs->empty() || couleurs->size() > 2) return false;
  for (const auto& c : *couleurs) {
    if (!couleur_valide(c)) return false;
  }
  return true;
}

std::optional<ApparenceDeProfil> ecrire_style_pseudo(const ApparenceDeProfil& style) {
  const bool nom_vide = style_du_nom_vide(style.pseudo);
  if (!style.couleurs && !style.decoration && !style.effet && !style.plaque && nom_vide) {
    return std::nullopt;
  }
  if (style.v != 1) return std::nullopt;
  if (!couleurs_valides(style.couleurs)) return std::nullopt;
  if (style.pseudo && !couleurs_valides(style.pseudo->couleurs)) return std::nullopt;
  if (!reference_valide(style.decoration) || !reference_valide(style.effet) ||
      !reference_valide(style.plaque)) {
    return std::nullopt;
  }

  ApparenceDeProfil copie = style;
  if (nom_vide) copie.pseudo.reset();

  // Only the size of this encoding matters; it is dropped once measured.
  donnees::ObjetEnConstruction o(donnees::StrategieDate{}, std::nullopt, 6);
  donnees::ecrire_champ_entier(o, "v", 1);
  if (copie.couleurs) {
    donnees::ecrire_champ_valeur(o, "couleurs", donnees::ecrire_liste_de_textes(*copie.couleurs));
  }
  ecrire_champ_ornement(o, "decoration", copie.decoration);
  ecrire_champ_ornement(o, "effet", copie.effet);
  ecrire_champ_ornement(o, "plaque", copie.plaque);
  if (copie.pseudo) {
    donnees::ObjetEnConstruction p(donnees::StrategieDate{}, std::nullopt, 3);
    if (copie.pseudo->police) donnees::ecrire_champ_texte(p, "police", nom_de_police(*copie.pseudo->police));
    if (copie.pseudo->couleurs) {
      donnees::ecrire_champ_valeur(p, "couleurs",
                                   donnees::ecrire_liste_de_textes(*copie.pseudo->couleurs));
    }
    if (copie.pseudo->effet) donnees::ecrire_champ_texte(p, "effet", nom_d_effet(*copie.pseudo->effet));
    donnees::ecrire_champ_valeur(o, "pseudo", donnees::terminer_variante_structure(std::move(p)));
  }
  auto texte = donnees::ecrire_valeur_octets(
      donnees::terminer_variante_structure(std::move(o)),
      donnees::OptionsEcriture{.cles_triees = true, .barres_non_echappees = true, .indente = false});
  if (!texte || texte->size() > taille_max_du_style_pseudo) return std::nullopt;
  return copie;
}

}  // namespace orvath::coeur::commun
