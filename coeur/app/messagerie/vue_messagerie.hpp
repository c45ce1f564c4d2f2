// The messaging view (`VueMessagerie`): what the desktop's conversation
// list and thread screens draw, rebuilt whole from the messaging state by
// the core host's refresh: one entry per conversation (title, members,
// preview, marks), one detail per conversation (header texts, typing
// names, member cards, first unread message, and every stored message as a
// display item `BulleDeMessage`), the thumbnails and attachment paths of
// photo messages, and the total unread count. Screens never see 16-byte
// ids: conversations and messages are the host's handles, images the
// host's image keys.
//
//   ServicesDeLaVue s{[&](const Identifiant16& id) { return table.identifiant_en_poignee(id); },
//                     [&](std::string_view cle, auto source) { return images.image_d_avatar(cle, source); },
//                     decalage_du_moment};
//   VueMessagerie vue = vue_messagerie(contexte, s, vue_tenue);
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "coeur/app/messagerie/contexte_messagerie.hpp"
#include "coeur/app/messagerie/fiche_gif.hpp"

namespace orvath::coeur::messagerie {

using Poignee = std::uint64_t;

// An image the desktop's image registry holds: its text key and its source
// (an avatar definition, a group photo). The registry gives the same shared
// key again while the source is unchanged.
struct ImageDuBureau {
  std::string cle;
  std::vector<std::uint8_t> source;
};
using CleDImage = std::shared_ptr<const ImageDuBureau>;

// What the host lends the view.
struct ServicesDeLaVue {
  // The handle of an id, the same for the life of the host.
  std::function<Poignee(const Identifiant16&)> poignee;
  // Registers an image by its key and source; called only with a source.
  std::function<CleDImage(std::string_view cle, std::span<const std::uint8_t> source)> image;
  // The local offset from UTC at the present moment, in seconds.
  std::int64_t decalage = 0;
  // The presence of the conversations' participants (none: nobody online,
  // no label): how many others are online in a conversation, and the
  // presence label of a person (its 32-byte key digest).
  std::function<std::uint64_t(const Identifiant16&)> nombre_en_ligne;
  std::function<std::optional<std::string>(const Octets&)> libelle_presence;
};

struct EntreeDeListe {
  std::string titre;
  std::vector<std::string> noms_des_membres;
  std::vector<CleDImage> images_des_membres;  // null: no image
  std::string apercu;
  Poignee poignee = 0;
  CleDImage image;
  std::int64_t derniere_date = 0;  // whole seconds since 1970, 0 without message
  std::uint64_t non_lus = 0;
  bool groupe = false;
  bool mention = false;
  bool epinglee = false;
  bool sourdine = false;
  bool en_ligne = false;
  bool ecrit = false;
  friend bool operator==(const EntreeDeListe&, const EntreeDeListe&) = default;
};

namespace bulle {
struct Supprime {
  friend bool operator==(const Supprime&, const Supprime&) = default;
};
struct Ephemere {
  bool video = false;
  std::int64_t secondes = 0;
  bool consomme = false;
  friend bool operator==(const Ephemere&, const Ephemere&) = default;
};
struct Video {
  std::uint32_t secondes = 0;
  std::string taille;
  std::optional<std::string> legende;
  friend bool operator==(const Video&, const Video&) = default;
};
struct Fichier {
  std::string nom_affiche;
  std::string nom;
  std::string taille;
  std::optional<std::string> legende;
  friend bool operator==(const Fichier&, const Fichier&) = default;
};
struct Audio {
  std::uint32_t secondes = 0;
  Octets onde;
  std::optional<std::string> legende;
  friend bool operator==(const Audio&, const Audio&) = default;
};
struct Position {
  std::string libelle;  // "Position en direct" or "Position"
  std::string etat;
  bool point_en_direct = false;
  double latitude = 0;
  double longitude = 0;
  friend bool operator==(const Position&, const Position&) = default;
};
struct Appel {
  bool manque = false;
  bool video = false;
  std::string duree;
  friend bool operator==(const Appel&, const Appel&) = default;
};
struct Photo {
  std::int64_t largeur = 4;
  std::int64_t hauteur = 3;
  std::array<std::uint8_t, 3> couleur{142, 142, 147};
  bool anime = false;
  std::optional<std::string> legende;
  friend bool operator==(const Photo&, const Photo&) = default;
};
struct Gif {
  FicheGif fiche;
  std::int64_t largeur = 4;
  std::int64_t hauteur = 3;
  friend bool operator==(const Gif&, const Gif&) = default;
};
struct Emojis {
  std::string texte;
  friend bool operator==(const Emojis&, const Emojis&) = default;
};
struct Lien {
  std::string texte;
  std::string url, titre, resume, site;
  friend bool operator==(const Lien&, const Lien&) = default;
};
struct Texte {
  std::string texte;
  friend bool operator==(const Texte&, const Texte&) = default;
};
}  // namespace bulle

using ContenuDeBulle = std::variant<bulle::Supprime, bulle::Ephemere, bulle::Video, bulle::Fichier, bulle::Audio,
                                    bulle::Position, bulle::Appel, bulle::Photo, bulle::Gif, bulle::Emojis,
                                    bulle::Lien, bulle::Texte>;

struct ReactionDeBulle {
  std::string emoji;
  std::uint64_t nombre = 0;
  bool moi = false;
  std::vector<std::string> noms;  // mine first
  friend bool operator==(const ReactionDeBulle&, const ReactionDeBulle&) = default;
};

struct ReponseDeBulle {
  Poignee poignee = 0;
  std::string auteur;
  std::string apercu;
  friend bool operator==(const ReponseDeBulle&, const ReponseDeBulle&) = default;
};

// A byte range of the message's text.
struct PorteeDeMention {
  std::size_t debut = 0;
  std::size_t fin = 0;
  friend bool operator==(const PorteeDeMention&, const PorteeDeMention&) = default;
};

// Delivery state codes of my messages.
enum class EtatDeRemise : std::uint8_t { Envoye = 0, EnAttente = 1, Remis = 2, Lu = 3, Echoue = 4 };

struct BulleDeMessage {
  Poignee poignee = 0;
  std::string auteur;
  CleDImage image_auteur;
  bool mien = false;
  std::int64_t date = 0;  // whole seconds since 1970
  ContenuDeBulle contenu;
  std::vector<PorteeDeMention> mentions;
  bool mentions_me_visent = false;  // shared by every range of the message
  std::vector<ReactionDeBulle> reactions;
  std::optional<ReponseDeBulle> reponse;
  std::optional<EtatDeRemise> etat;  // mine only
  bool me_mentionne = false;
  std::vector<std::string_view> actions;
  friend bool operator==(const BulleDeMessage&, const BulleDeMessage&) = default;
};

struct CarteDeMembre {
  Identifiant16 auteur{};
  std::string nom;
  CleDImage image;
  friend bool operator==(const CarteDeMembre&, const CarteDeMembre&) = default;
};

struct DetailDeConversation {
  std::optional<Poignee> premier_non_lu;
  std::string titre;
  std::string sous_titre;
  std::vector<std::string> noms_des_membres;
  std::vector<CleDImage> images_des_membres;
  std::string texte_fixe = "Message";
  CleDImage image;
  bool groupe = false;
  bool ferme = false;
  std::vector<BulleDeMessage> messages;
  std::vector<std::string> noms_qui_ecrivent;
  std::vector<CarteDeMembre> cartes;
  Identifiant16 conversation{};
  friend bool operator==(const DetailDeConversation&, const DetailDeConversation&) = default;
};

struct VueMessagerie {
  std::vector<EntreeDeListe> entrees;
  std::unordered_map<Poignee, DetailDeConversation> details;
  std::unordered_map<Poignee, std::shared_ptr<const Octets>> vignettes;
  std::unordered_map<Poignee, std::filesystem::path> chemins_des_pieces;
  std::uint64_t total_non_lus = 0;
};

// The avatar definition kept for a person, or none.
std::optional<std::string> avatar_de_personne(const EtatMessagerie& etat, const Identifiant16& auteur);

// The local file of a message's attachment: "Photos/{id}" in the messaging
// folder (the message id's UUID text when the record's id is empty), when
// it exists.
std::optional<std::filesystem::path> nouveau_chemin_piece(const std::filesystem::path& dossier,
                                                          const MessageStocke& message);

// The delivery state of my message: read (3) or delivered (2) by another
// person at or after its date (within 0.001 s), else waiting (1) while in
// the send queue, else failed (4) when sent more than 30 days ago, else
// sent (0).
EtatDeRemise etat_de_remise(const HistoriqueDesMessages& historique, const MessageStocke& message, const Identifiant16& moi,
                            bool en_file, double maintenant);

// The whole view; `tenue` (the view the host holds) lends its thumbnails
// when the bytes are the same.
VueMessagerie vue_messagerie(ContexteMessagerie& contexte, const ServicesDeLaVue& services,
                             const VueMessagerie* tenue = nullptr);

}  // namespace orvath::coeur::messagerie
