#include "coeur/app/messagerie/gifs_favoris.hpp"

#include <span>
#include <vector>

#include "donnees/foundation_json/lecture_de_champs.hpp"
#include "donnees/fichiers.hpp"
#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"

namespace orvath::coeur::messagerie {

using donnees::ErreurJson;
using donnees::StrategieDate;
using donnees::Valeur;

namespace {

constexpr StrategieDate strategie_des_favoris = StrategieDate::MillisecondesDepuis1970;
constexpr donnees::OptionsEcriture options_des_favoris{.cles_triees = true};
constexpr std::string_view prefixe_https = "https://";

// The favourites of the file's bytes.
std::expected<FavorisGif, ErreurJson> decoder_favoris(std::span<const std::uint8_t> octets) {
  auto valeur = donnees::lire_valeur_octets(octets);
  if (!valeur) return std::unexpected(std::move(valeur.error()));
  auto acces = donnees::acces_objet(std::move(*valeur), strategie_des_favoris);
  if (!acces) return std::unexpected(std::move(acces.error()));
  FavorisGif favoris;
  while (auto cle = acces->membre_suivant()) {
    std::string nom(*cle);
    auto v = acces->prendre_en_attente();
    if (!v) return std::unexpected(std::move(v.error()));
    auto favori = lire_favori_gif(std::move(*v), strategie_des_favoris);
    if (!favori) return std::unexpected(std::move(favori.error()));
    favoris.emplace(std::move(nom), std::move(*favori));
  }
  return favoris;
}

// The text of a writer's error as the journal shows it.
std::string texte_d_encodage(const ErreurJson& e) {
  return e.genre() == ErreurJson::Genre::NombreInvalide ? e.affichage() : e.message();
}

std::expected<std::vector<std::uint8_t>, ErreurJson> encoder_favori(const FavoriGif& favori) {
  auto valeur = favori_gif_en_valeur(favori, strategie_des_favoris);
  if (!valeur) return std::unexpected(std::move(valeur.error()));
  return donnees::ecrire_valeur_octets(*valeur, options_des_favoris);
}

std::expected<std::string, std::string> encoder_fichier(const FavorisGif& favoris) {
  Valeur::Objet membres;
  membres.reserve(favoris.size());
  for (const auto& [cle, favori] : favoris) {
    auto valeur = favori_gif_en_valeur(favori, strategie_des_favoris);
    if (!valeur) return std::unexpected(texte_d_encodage(valeur.error()));
    membres.push_back({donnees::Chaine(cle), std::move(*valeur)});
  }
  auto texte = donnees::ecrire_valeur_texte(Valeur(std::move(membres)), options_des_favoris);
  if (!texte) return std::unexpected(texte_d_encodage(texte.error()));
  return std::move(*texte);
}

bool commence_par_https(std::string_view adresse) { return adresse.starts_with(prefixe_https); }

}  // namespace

std::expected<FavoriGif, ErreurJson> lire_favori_gif(Valeur valeur, StrategieDate strategie) {
  auto acces = donnees::acces_objet(std::move(valeur), strategie);
  if (!acces) return std::unexpected(std::move(acces.error()));
  FavoriGif f;
  bool source = false, added = false;
  while (auto cle = acces->membre_suivant()) {
    if (*cle == "source") {
      auto v = acces->prendre_en_attente();
      if (!v) return std::unexpected(std::move(v.error()));
      ORVATH_LIRE_CHAMP(f.source, lire_fiche_gif_stockee(std::move(*v), strategie));
      source = true;
    } else if (*cle == "added") {
      ORVATH_LIRE_CHAMP(f.added, donnees::champ_date(*acces));
      added = true;
    } else {
      acces->ignorer_en_attente();
    }
  }
  if (auto m = donnees::premier_champ_manquant({{"source", source}, {"added", added}})) {
    return std::unexpected(std::move(*m));
  }
  return f;
}

std::expected<Valeur, ErreurJson> favori_gif_en_valeur(const FavoriGif& favori,
                                                       StrategieDate strategie) {
  donnees::ObjetEnConstruction o(strategie, std::nullopt, 2);
  donnees::ecrire_champ_valeur(o, "source", ecrire_fiche_gif(favori.source, strategie));
  if (auto r = donnees::ecrire_champ_date(o, "added", favori.added); !r) {
    return std::unexpected(std::move(r.error()));
  }
  return donnees::terminer_variante_structure(std::move(o));
}

std::expected<std::optional<FavorisGif>, EchecDesFavoris> charger_sources(
    donnees::Magasin& magasin, const std::filesystem::path& chemin) {
  FavorisGif favoris;
  bool decode = false;
  const auto genre = donnees::lire_document(
      magasin, chemin, [&](std::span<const std::uint8_t> octets) -> std::expected<void, std::string> {
        decode = true;
        auto f = decoder_favoris(octets);
        if (!f) return std::unexpected(f.error().message());
        favoris = std::move(*f);
        return {};
      });
  switch (genre) {
    case donnees::LectureDeFichier::Genre::Absent:
      return std::nullopt;
    case donnees::LectureDeFichier::Genre::Contenu:
      return std::optional<FavorisGif>(std::move(favoris));
    case donnees::LectureDeFichier::Genre::Echec:
      break;
  }
  // An undecodable file that could not be moved aside still lies where a
  // fresh file would replace it: it counts as unreadable.
  if (decode && !donnees::existe(chemin)) return std::unexpected(EchecDesFavoris::Indecodable);
  return std::unexpected(EchecDesFavoris::Illisible);
}

bool charger_gif_favoris_si_besoin(GifsFavoris& gifs) {
  if (gifs.charge) return true;
  auto lu = charger_sources(*gifs.magasin, gifs.chemin);
  if (!lu && lu.error() == EchecDesFavoris::Illisible) return false;
  gifs.favoris = (lu && *lu) ? std::move(**lu) : FavorisGif{};
  gifs.charge = true;
  return true;
}

std::expected<void, std::string> enregistrer_gif_favoris(GifsFavoris& gifs) {
  if (!charger_gif_favoris_si_besoin(gifs)) {
    return std::unexpected(donnees::nom_de_fichier(gifs.chemin) + " n'a pas pu être lu");
  }
  return donnees::ecrire_document(*gifs.magasin, gifs.chemin, encoder_fichier(*gifs.favoris),
                                  false);
}

pont::EntreesDeDomaine exporter_gif_favoris(const GifsFavoris& gifs) {
  std::optional<FavorisGif> lus;
  const FavorisGif* favoris = nullptr;
  if (gifs.charge && gifs.favoris) {
    favoris = &*gifs.favoris;
  } else {
    // Read for this call only: the state stays not loaded.
    auto lu = charger_sources(*gifs.magasin, gifs.chemin);
    if (lu && *lu) lus = std::move(**lu);
    if (lus) favoris = &*lus;
  }
  pont::EntreesDeDomaine entrees;
  if (favoris == nullptr) return entrees;
  for (const auto& [cle, favori] : *favoris) {
    auto octets = encoder_favori(favori);
    if (octets) entrees.emplace(cle, std::move(*octets));
  }
  return entrees;
}

void importer_gif_favoris(GifsFavoris& gifs, const pont::ChangementsRecus& changements) {
  if (!charger_gif_favoris_si_besoin(gifs)) return;
  FavorisGif& favoris = *gifs.favoris;
  bool change = false;
  for (const auto& [cle, octets] : changements.contenus) {
    auto valeur = donnees::lire_valeur_octets(octets);
    if (!valeur) continue;
    auto favori = lire_favori_gif(std::move(*valeur), strategie_des_favoris);
    if (!favori) continue;
    if (favori->source.id != cle || !commence_par_https(favori->source.gif) ||
        !commence_par_https(favori->source.apercu)) {
      continue;
    }
    auto it = favoris.find(cle);
    if (it != favoris.end() && it->second == *favori) continue;
    favoris.insert_or_assign(cle, std::move(*favori));
    change = true;
  }
  for (const auto& cle : changements.supprimes) {
    if (favoris.erase(cle) > 0) change = true;
  }
  if (change) (void)enregistrer_gif_favoris(gifs);
}

}  // namespace orvath::coeur::messagerie
