#pragma once

// The media record of a community message and of a room message waiting in
// the communities' send queue: {"kind", "body", "animated"?}.

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/erreur_json.hpp"
#include "donnees/foundation_json/valeur.hpp"

namespace orvath::coeur::communautes {

enum class GenreDeMedia : std::uint8_t { Photo, Video, Audio, Fichier };

struct MediaCommunaute {
  GenreDeMedia kind = GenreDeMedia::Photo;
  std::vector<std::uint8_t> body;
  std::optional<bool> animated;

  friend bool operator==(const MediaCommunaute&, const MediaCommunaute&) = default;
};

// "photo", "video", "audio", "fichier".
std::string_view nom_du_genre_de_media(GenreDeMedia genre) noexcept;

// The kind named exactly by `nom`; another text fails with "unknown variant
// `{}`, expected one of `photo`, `video`, `audio`, `fichier`".
std::expected<GenreDeMedia, donnees::ErreurJson> lire_genre_de_media(std::string_view nom);

// The media of a record from the reader's pending value: "valeur sans clé"
// when nothing is pending, none for null, else an object whose "kind" is a
// text or a one-entry object naming the kind (its value ignored), "body"
// Base64 bytes, "animated" an optional boolean. Missing keys are reported
// in the order kind, body.
std::expected<std::optional<MediaCommunaute>, donnees::ErreurJson> lire_media_optionnel(
    donnees::AccesObjet& acces);
// The same from a value already taken.
std::expected<std::optional<MediaCommunaute>, donnees::ErreurJson> lire_media_optionnel(
    donnees::Valeur valeur, donnees::StrategieDate strategie);

// {"kind", "body", "animated"?}; never fails.
donnees::Valeur ecrire_media(const MediaCommunaute& media);

}  // namespace orvath::coeur::communautes
