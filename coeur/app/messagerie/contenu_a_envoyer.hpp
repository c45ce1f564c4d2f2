// The outgoing content of a stored message: the kind word, the message id,
// the conversation's peer and a payload in the canonical encoding, built
// from the `MessageStocke` as the engine seals and sends it. Nothing here
// fails: a message that cannot be sent (a call record, an attachment still
// being uploaded, a conversation without peer, a missing descriptor, an
// ended or expired position) gives no content.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "coeur/app/messagerie/etat_messagerie.hpp"
#include "coeur/messagerie/contenu.hpp"

namespace orvath::coeur::messagerie {

inline constexpr std::int64_t video_ms_max = 21'600'000;
inline constexpr std::int64_t audio_ms_max = 301'000;
inline constexpr std::size_t onde_max = 120;
inline constexpr std::size_t grappes_de_type_max = 127;

struct ContenuDeMessage {
  std::string genre;  // "texte", "photo", "video", "audio", "fichier", "ephemere", "position"
  Identifiant16 id{};
  Octets pair;       // 16-byte group id or 32-byte contact key digest
  Octets charge;
  Octets reponse_a;  // empty or 16 bytes
  Octets album;      // photos only
  Octets mentions;   // texts only
  Octets variante;   // photos only: "gif"
  std::int64_t date = 0;  // milliseconds since 1970
  friend bool operator==(const ContenuDeMessage&, const ContenuDeMessage&) = default;
};

// round((d + 978307200) x 1000), halves away from zero, saturated, NaN 0.
std::int64_t millisecondes_de(double date) noexcept;

// "EnvoisEnCours/{UUID}" in the messaging folder: the attachment is still
// being uploaded while that file exists.
std::filesystem::path chemin_envoi_en_cours(const std::filesystem::path& dossier, const Identifiant16& id);

Octets encoder_point(const PointPosition& point);
Octets encoder_position_en_direct(std::optional<double> jusqu_a, const std::optional<PointPosition>& point,
                                  const Identifiant16& id, bool debut);
// The attachment descriptor of a stored reference (hex id, token, key,
// digest, size, parts); none when a part is missing or the id is not hex.
std::optional<Octets> descripteur_de_piece(const std::optional<ReferenceDePiece>& piece);
Octets encoder_contenu_fichier(std::string_view nom, std::string_view type, protocole::VueOctets descripteur);

std::optional<ContenuDeMessage> contenu_a_envoyer(const EtatMessagerie& etat, const MessageStocke& message,
                                                  const std::filesystem::path& dossier,
                                                  double maintenant);

// The engine's content record of an outgoing content.
Envoi en_envoi(const ContenuDeMessage& contenu);

}  // namespace orvath::coeur::messagerie
