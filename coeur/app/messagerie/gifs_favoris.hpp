#pragma once

// The user's favourite GIFs: the file "gif-favoris.json" of the messaging
// folder and the synced domain "gif-favori" through which they follow the
// user across their own devices.
//
// The file is one dialect object: each member's name is a favourite's key
// (the GIF's "id"), its value {"added": date, "source": the GIF record}.
// Dates in the file and in the synced entries are milliseconds since 1970;
// in memory, seconds since 2001. Files and entries are written compact,
// keys sorted, "/" escaped.
//
// Everything here runs on the master thread, on the messaging state.

#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "coeur/app/messagerie/fiche_gif.hpp"
#include "coeur/pont/registre_de_synchro.hpp"
#include "donnees/foundation_json/dates.hpp"
#include "donnees/foundation_json/erreur_json.hpp"
#include "donnees/foundation_json/valeur.hpp"
#include "donnees/magasin.hpp"

namespace orvath::coeur::messagerie {

inline constexpr std::string_view nom_fichier_gif_favoris = "gif-favoris.json";
inline constexpr std::string_view nom_domaine_gif_favori = "gif-favori";

// One favourite: the GIF as it was when it was marked, and when.
struct FavoriGif {
  FicheGif source;
  double added = 0;  // seconds since 2001-01-01 00:00:00 UTC
  friend bool operator==(const FavoriGif&, const FavoriGif&) = default;
};

// Key (bytes of the GIF's id) to favourite, in byte order of the keys.
using FavorisGif = std::map<std::string, FavoriGif>;

// The favourites as the messaging state holds them.
struct GifsFavoris {
  GifsFavoris(std::filesystem::path c, std::shared_ptr<donnees::Magasin> m)
      : chemin(std::move(c)), magasin(std::move(m)) {}

  // Set once the file was read, found absent, or set aside as undecodable;
  // never after a read failure, so that a file that merely could not be
  // read is never replaced.
  bool charge = false;
  // Absent until loaded.
  std::optional<FavorisGif> favoris;
  std::filesystem::path chemin;
  std::shared_ptr<donnees::Magasin> magasin;
};

// Why the file gave no favourites.
enum class EchecDesFavoris : std::uint8_t {
  Indecodable,  // journaled and set aside under "{nom}.illisible"
  Illisible,    // the file exists but could not be read; left in place
};

// One favourite: the value must be an object; "source" is read by the GIF
// record's reader with the same strategy, "added" as a date; a missing key
// gives "missing field `source`" or "missing field `added`".
std::expected<FavoriGif, donnees::ErreurJson> lire_favori_gif(donnees::Valeur valeur,
                                                              donnees::StrategieDate strategie);

// {"source": ..., "added": ...}, in that order. Fails only on a date that
// is not finite.
std::expected<donnees::Valeur, donnees::ErreurJson> favori_gif_en_valeur(
    const FavoriGif& favori, donnees::StrategieDate strategie);

// Reads the file: nothing when there is none, else the favourites. An
// undecodable file ("{nom} n'a pas pu être décodé : {erreur}" in the store
// journal) is set aside.
std::expected<std::optional<FavorisGif>, EchecDesFavoris> charger_sources(
    donnees::Magasin& magasin, const std::filesystem::path& chemin);

// Loads the favourites unless they are loaded; false when the file exists
// but could not be read (the favourites then stay not loaded).
bool charger_gif_favoris_si_besoin(GifsFavoris& gifs);

// Writes the whole map, loading it first when needed; nothing is written
// over a file that could not be read. An encoding failure is journaled as
// "{nom} n'a pas pu être encodé : {erreur}" and writes nothing.
std::expected<void, std::string> enregistrer_gif_favoris(GifsFavoris& gifs);

// The domain's export: key to the bytes of one favourite, in key order.
// Uses the favourites in memory, or the file read for this call only.
pont::EntreesDeDomaine exporter_gif_favoris(const GifsFavoris& gifs);

// The domain's import. A received entry is taken only when it parses, its
// key equals its GIF's "id" and both addresses begin with "https://";
// deleted keys are removed. The file is written when something changed.
void importer_gif_favoris(GifsFavoris& gifs, const pont::ChangementsRecus& changements);

// The synced domain "gif-favori" over the messaging state's favourites.
// Every other answer of the domain interface is the default.
class DomaineGifFavori final : public pont::DomaineDeSynchro {
 public:
  explicit DomaineGifFavori(std::shared_ptr<GifsFavoris> gifs) : gifs_(std::move(gifs)) {}
  std::string nom() const override { return std::string(nom_domaine_gif_favori); }
  pont::EntreesDeDomaine exporter() override { return exporter_gif_favoris(*gifs_); }
  void appliquer(const pont::ChangementsRecus& changements) override {
    importer_gif_favoris(*gifs_, changements);
  }

 private:
  std::shared_ptr<GifsFavoris> gifs_;
};

}  // namespace orvath::coeur::messagerie
