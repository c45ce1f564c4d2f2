#include "coeur/app/messagerie/fiche_gif.hpp"

#include <array>
#include <string_view>

#include "donnees/foundation_json/lecture_de_champs.hpp"
#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"

namespace orvath::coeur::messagerie {

using donnees::ErreurJson;
using donnees::StrategieDate;
using donnees::Valeur;

namespace {

// The five keys of one form, in the record's field order.
using Cles = std::array<std::string_view, 5>;
constexpr Cles cles_stockees = {"id", "gif", "preview", "width", "height"};
constexpr Cles cles_d_argument = {"id", "gif", "apercu", "largeur", "hauteur"};

std::expected<std::uint64_t, ErreurJson> champ_taille(donnees::AccesObjet& acces) {
  auto v = acces.prendre_en_attente();
  if (!v) return std::unexpected(std::move(v.error()));
  return donnees::entier_de_valeur(std::move(*v), acces.strategie());
}

std::expected<FicheGif, ErreurJson> lire_sous(Valeur valeur, StrategieDate strategie,
                                              const Cles& cles) {
  auto acces = donnees::acces_objet(std::move(valeur), strategie);
  if (!acces) return std::unexpected(std::move(acces.error()));
  FicheGif f;
  std::array<bool, 5> vus{};
  while (auto cle = acces->membre_suivant()) {
    const std::string_view k = *cle;
    if (k == cles[0]) {
      ORVATH_LIRE_CHAMP(f.id, donnees::champ_texte(*acces));
      vus[0] = true;
    } else if (k == cles[1]) {
      ORVATH_LIRE_CHAMP(f.gif, donnees::champ_texte(*acces));
      vus[1] = true;
    } else if (k == cles[2]) {
      ORVATH_LIRE_CHAMP(f.apercu, donnees::champ_texte(*acces));
      vus[2] = true;
    } else if (k == cles[3]) {
      ORVATH_LIRE_CHAMP(f.largeur, champ_taille(*acces));
      vus[3] = true;
    } else if (k == cles[4]) {
      ORVATH_LIRE_CHAMP(f.hauteur, champ_taille(*acces));
      vus[4] = true;
    } else {
      acces->ignorer_en_attente();
    }
  }
  for (std::size_t i = 0; i < cles.size(); ++i) {
    if (!vus[i]) return std::unexpected(donnees::erreur_champ_manquant(cles[i]));
  }
  return f;
}

}  // namespace

std::expected<FicheGif, ErreurJson> lire_fiche_gif_stockee(Valeur valeur, StrategieDate strategie) {
  return lire_sous(std::move(valeur), strategie, cles_stockees);
}

std::expected<FicheGif, ErreurJson> lire_fiche_gif(Valeur valeur) {
  return lire_sous(std::move(valeur), StrategieDate::SecondesDepuis2001, cles_d_argument);
}

Valeur ecrire_fiche_gif(const FicheGif& fiche, StrategieDate strategie) {
  donnees::ObjetEnConstruction o(strategie, std::nullopt, 5);
  donnees::ecrire_champ_texte(o, "id", fiche.id);
  donnees::ecrire_champ_texte(o, "gif", fiche.gif);
  donnees::ecrire_champ_texte(o, "preview", fiche.apercu);
  donnees::ecrire_champ_valeur(o, "width", Valeur::non_signe(fiche.largeur));
  donnees::ecrire_champ_valeur(o, "height", Valeur::non_signe(fiche.hauteur));
  return donnees::terminer_variante_structure(std::move(o));
}

}  // namespace orvath::coeur::messagerie
