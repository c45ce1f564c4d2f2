#include "coeur/app/commun/apparence_de_profil.hpp"

#include <fmt/format.h>

namespace orvath::coeur::commun {

using donnees::ObjetEnConstruction;
using donnees::Valeur;

std::string_view nom_de_police(PoliceDePseudo police) noexcept {
  switch (police) {
    case PoliceDePseudo::Plex: return "plex";
    case PoliceDePseudo::PlexMono: return "plex-mono";
    case PoliceDePseudo::Serif: return "serif";
    case PoliceDePseudo::Ronde: return "ronde";
    case PoliceDePseudo::Manuscrite: return "manuscrite";
    case PoliceDePseudo::Pixel: return "pixel";
    case PoliceDePseudo::Etroite: return "etroite";
    case PoliceDePseudo::Grasse: return "grasse";
  }
  return {};
}

std::string_view nom_d_effet(EffetDePseudo effet) noexcept {
  switch (effet) {
    case EffetDePseudo::Aucun: return "aucun";
    case EffetDePseudo::Reflet: return "reflet";
    case EffetDePseudo::Lueur: return "lueur";
    case EffetDePseudo::Contour: return "contour";
  }
  return {};
}

namespace {

// A list of texts, or null when absent: the key is always written.
Valeur couleurs_ou_nul(const std::optional<std::vector<std::string>>& couleurs) {
  if (!couleurs) return Valeur();
  return donnees::ecrire_liste_de_textes(*couleurs);
}

}  // namespace

void ecrire_champ_ornement(ObjetEnConstruction& objet, std::string_view cle,
                           const std::optional<Ornement>& ornement) {
  if (!ornement) return;
  donnees::ecrire_champ_texte(objet, cle, fmt::format("{}@{}", ornement->nom, ornement->numero));
}

void ecrire_champ_pseudo(ObjetEnConstruction& objet, const std::optional<StylePseudo>& pseudo) {
  if (!pseudo) return;
  ObjetEnConstruction style(objet.strategie, std::nullopt, 3);
  if (pseudo->police) donnees::ecrire_champ_texte(style, "police", nom_de_police(*pseudo->police));
  donnees::ecrire_champ_valeur(style, "couleurs", couleurs_ou_nul(pseudo->couleurs));
  if (pseudo->effet) donnees::ecrire_champ_texte(style, "effet", nom_d_effet(*pseudo->effet));
  donnees::ecrire_champ_valeur(objet, "pseudo", donnees::terminer_variante_structure(std::move(style)));
}

std::expected<Valeur, donnees::ErreurJson> ecrire_apparence_de_profil(
    donnees::StrategieDate strategie, const ApparenceDeProfil& apparence) {
  ObjetEnConstruction objet(strategie, std::nullopt, 6);
  donnees::ecrire_champ_entier(objet, "v", apparence.v);
  donnees::ecrire_champ_valeur(objet, "couleurs", couleurs_ou_nul(apparence.couleurs));
  ecrire_champ_ornement(objet, "decoration", apparence.decoration);
  ecrire_champ_ornement(objet, "effet", apparence.effet);
  ecrire_champ_ornement(objet, "plaque", apparence.plaque);
  ecrire_champ_pseudo(objet, apparence.pseudo);
  return donnees::terminer_variante_structure(std::move(objet));
}

}  // namespace orvath::coeur::commun
