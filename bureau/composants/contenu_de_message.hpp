#pragma once
// The content of one message as the thread screens show it, and its
// one-line preview.
//
// Fourteen kinds, in the order of their numbers (the variant's index):
// text, large emoji, photo, video, file, voice message, position, link,
// call, ephemeral media, sticker, GIF, notice and deleted message. The
// thread rows of the host and the sample-data mode carry the same values.
//
//   ContenuDeMessage c = ContenuPhoto{.largeur = 1600, .hauteur = 1200};
//   apercu_du_message(c);   // "📷 Photo"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "donnees/requete/valeur_requete.hpp"

namespace orvath::bureau {

struct ContenuTexte {
  std::string texte{};
  friend bool operator==(const ContenuTexte&, const ContenuTexte&) = default;
};
// A text made only of emoji, shown large.
struct ContenuGrandEmoji {
  std::string texte{};
  friend bool operator==(const ContenuGrandEmoji&, const ContenuGrandEmoji&) = default;
};
struct ContenuPhoto {
  std::uint32_t largeur = 1;
  std::uint32_t hauteur = 1;
  std::uint32_t teinte = 0;  // placeholder colour 0xRRGGBB
  bool animee = false;       // an animated photo, previewed as a GIF
  std::optional<std::string> legende{};
  friend bool operator==(const ContenuPhoto&, const ContenuPhoto&) = default;
};
struct ContenuVideo {
  std::string taille{};  // "8,4 Mo"
  std::optional<std::string> legende{};
  std::uint32_t duree = 0;  // seconds
  std::uint32_t teinte = 0;
  friend bool operator==(const ContenuVideo&, const ContenuVideo&) = default;
};
struct ContenuFichier {
  std::string nom{};
  std::string taille{};
  std::string genre{};  // "PDF", "Document" ...
  std::optional<std::string> legende{};
  friend bool operator==(const ContenuFichier&, const ContenuFichier&) = default;
};
struct ContenuVocal {
  std::vector<std::uint8_t> onde{};  // amplitude levels
  std::optional<std::string> legende{};
  std::uint32_t duree = 0;  // seconds
  friend bool operator==(const ContenuVocal&, const ContenuVocal&) = default;
};
struct ContenuPosition {
  std::string titre{};
  std::string sous_titre{};
  double latitude = 0;
  double longitude = 0;
  bool en_direct = false;
  friend bool operator==(const ContenuPosition&, const ContenuPosition&) = default;
};
struct ContenuLien {
  std::string texte{};
  std::string adresse{};
  std::string titre{};
  std::string description{};
  std::string domaine{};
  friend bool operator==(const ContenuLien&, const ContenuLien&) = default;
};
struct ContenuAppel {
  std::string duree{};  // "12 min", empty when there is none
  bool video = false;
  bool manque = false;
  friend bool operator==(const ContenuAppel&, const ContenuAppel&) = default;
};
struct ContenuEphemere {
  bool video = false;
  friend bool operator==(const ContenuEphemere&, const ContenuEphemere&) = default;
};
// The sticker token "<autocollant:…>".
struct ContenuAutocollant {
  std::string jeton{};
  friend bool operator==(const ContenuAutocollant&, const ContenuAutocollant&) = default;
};
struct ContenuGif {
  std::uint32_t largeur = 1;
  std::uint32_t hauteur = 1;
  // The catalogue's record ("id", "gif", "apercu", "largeur", "hauteur"),
  // null when the GIF has none.
  donnees::ValeurRequete descripteur{};
  friend bool operator==(const ContenuGif&, const ContenuGif&) = default;
};
// A notice ("Nina a rejoint la communauté. Bienvenue !"); never unread.
struct ContenuAvis {
  std::string texte{};
  friend bool operator==(const ContenuAvis&, const ContenuAvis&) = default;
};
struct ContenuSupprime {
  friend bool operator==(const ContenuSupprime&, const ContenuSupprime&) = default;
};

using ContenuDeMessage =
    std::variant<ContenuTexte, ContenuGrandEmoji, ContenuPhoto, ContenuVideo, ContenuFichier, ContenuVocal,
                 ContenuPosition, ContenuLien, ContenuAppel, ContenuEphemere, ContenuAutocollant, ContenuGif,
                 ContenuAvis, ContenuSupprime>;

// The one-line French preview of a content: the text itself for texts,
// large emoji, links and notices; "📷 Photo", or "🎞️ GIF" for an animated
// photo and a GIF; "🎬 Vidéo"; "📄 " and the file name; "🎙️ Message
// vocal"; "📍 Position"; "Appel manqué", "Appel vidéo" or "Appel audio"
// (missed before video before audio); "🔥 Photo éphémère" or "🔥 Vidéo
// éphémère"; "🏷️ Autocollant"; "Message supprimé".
std::string apercu_du_message(const ContenuDeMessage& contenu);

}  // namespace orvath::bureau
