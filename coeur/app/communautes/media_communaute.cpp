#include "coeur/app/communautes/media_communaute.hpp"

#include <array>
#include <string>
#include <utility>

#include "donnees/foundation_json/lecture_de_champs.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"

namespace orvath::coeur::communautes {

using donnees::ErreurJson;
using donnees::Valeur;

namespace {
constexpr std::array<std::string_view, 4> noms_des_genres = {"photo", "video", "audio", "fichier"};
}  // namespace

std::string_view nom_du_genre_de_media(GenreDeMedia genre) noexcept {
  return noms_des_genres[static_cast<std::size_t>(genre)];
}

std::expected<GenreDeMedia, ErreurJson> lire_genre_de_media(std::string_view nom) {
  for (std::size_t i = 0; i < noms_des_genres.size(); ++i) {
    if (nom == noms_des_genres[i]) return static_cast<GenreDeMedia>(i);
  }
  return std::unexpected(donnees::erreur_variante_inconnue(nom, noms_des_genres));
}

std::expected<std::optional<MediaCommunaute>, ErreurJson> lire_media_optionnel(
    donnees::AccesObjet& acces) {
  auto v = acces.prendre_en_attente();
  if (!v) return std::unexpected(std::move(v.error()));
  return lire_media_optionnel(std::move(*v), acces.strategie());
}

std::expected<std::optional<MediaCommunaute>, ErreurJson> lire_media_optionnel(
    Valeur valeur, donnees::StrategieDate strategie) {
  if (valeur.est_nul()) return std::optional<MediaCommunaute>();
  auto acces = donnees::acces_objet(std::move(valeur), strategie);
  if (!acces) return std::unexpected(std::move(acces.error()));
  MediaCommunaute media;
  bool kind = false, body = false;
  while (auto cle = acces->membre_suivant()) {
    if (*cle == "kind") {
      auto v = acces->prendre_en_attente();
      if (!v) return std::unexpected(std::move(v.error()));
      auto variante = donnees::lire_variante(std::move(*v));
      if (!variante) return std::unexpected(std::move(variante.error()));
      ORVATH_LIRE_CHAMP(media.kind, lire_genre_de_media(variante->nom));
      kind = true;
    } else if (*cle == "body") {
      ORVATH_LIRE_CHAMP(media.body, donnees::champ_octets(*acces));
      body = true;
    } else if (*cle == "animated") {
      ORVATH_LIRE_CHAMP(media.animated, donnees::champ_booleen_optionnel(*acces));
    } else {
      acces->ignorer_en_attente();
    }
  }
  if (auto manquant = donnees::premier_champ_manquant({{"kind", kind}, {"body", body}})) {
    return std::unexpected(std::move(*manquant));
  }
  return std::optional<MediaCommunaute>(std::move(media));
}

Valeur ecrire_media(const MediaCommunaute& media) {
  donnees::ObjetEnConstruction o(donnees::StrategieDate{}, std::nullopt, 3);
  donnees::ecrire_champ_texte(o, "kind", nom_du_genre_de_media(media.kind));
  donnees::ecrire_champ_octets(o, "body", media.body);
  donnees::ecrire_champ_booleen_optionnel(o, "animated", media.animated);
  return donnees::terminer_variante_structure(std::move(o));
}

}  // namespace orvath::coeur::communautes
