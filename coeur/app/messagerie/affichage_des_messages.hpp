// The display helpers of private messages: what a message list, a thread
// and the sheets show of a stored message, computed from the record alone
// (and the local offset from UTC and the present moment where a time is
// shown). Nothing here touches the messaging state.
//
//   apercu_message(m)                 // "Message supprimé", the text, or "📷 Photo"
//   actions_du_message(m, true, true, modifiable)   // {"repondre", "copier", ...}
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "coeur/app/appels/libelle_d_appel.hpp"
#include "coeur/app/messagerie/annuaire.hpp"
#include "coeur/app/messagerie/message_stocke.hpp"

namespace orvath::coeur::messagerie {

// A byte count: "999 octets", "1,5 Ko", "15 Ko", "2,3 Mo", "1 Go" (units of
// 1000, one decimal with a comma under 10, whole above; "Go" the largest).
std::string taille_lisible(std::uint64_t octets);

// The call part as the call entries read it: the outcome's position in its
// list is the issue code ("manque" 1, "sans-reponse" 3, "annule" 5 ...).
appels::EntreeDAppel entree_d_appel(const AppelStocke& appel);

struct BulleDAppel {
  std::string libelle;
  std::string details;  // "HH:MM", and " · " with the duration when there is one
  bool manque = false;
  bool video = false;
  bool sortant = false;
};
// `date`: the message's date (seconds since 2001); `decalage`: the local
// offset from UTC in seconds.
BulleDAppel bulle_d_appel(const AppelStocke& appel, std::int64_t decalage, double date);

// The end of a share in local time: "Sans limite de durée" without end,
// "Jusqu'à minuit" (next day at 00:00:00.000), "Jusqu'à demain 8 h 30",
// "Jusqu'à 18 h" (today), "Jusqu'au 3 mars 7 h" (another day).
std::string texte_jusqua(std::optional<double> jusqu_a, std::int64_t decalage, double maintenant);

// The status line of a shared position: "Partage terminé", or the point's
// freshness and the end text joined by " · " ("Mise à jour il y a 4 min ·
// Jusqu'à 18 h").
std::string texte_de_partage_de_position(const PartagePosition& position, std::int64_t decalage, double maintenant);

// Live: no end recorded, no planned end or one still ahead, and the message
// not deleted.
bool position_en_direct(const MessageStocke& message, double maintenant);

struct BulleDePosition {
  bool actif = false;
  std::optional<PointPosition> point;  // while live only
  std::string etat;
};
BulleDePosition bulle_de_position(const MessageStocke& message, std::int64_t decalage, double maintenant);

// The one-line preview of a message without text, by its content: a call
// ("📞 Appel audio · 3 min"), a position, an audio message, an ephemeral
// photo or video, a video, a file with its name, a GIF, a photo.
std::string apercu_de_message(const MessageStocke& message);

// "Message supprimé" when deleted, else the readable text when there is
// one, else `apercu_de_message`.
std::string apercu_message(const MessageStocke& message);

// Not deleted, and a mention names that author id.
bool me_mentionne(const MessageStocke& message, const donnees::OctetsUuid& auteur);

// The actions a thread offers on a message, in order: "repondre", "copier",
// "partager", "favori", "transferer", "demanderVeyla", then "modifier",
// "details", "supprimer" for mine or "signaler" for another's; a deleted
// message offers "details" when mine, else nothing.
std::vector<std::string_view> actions_du_message(const MessageStocke& message, bool mien, bool ouverte,
                                                bool modifiable);

// A person's display name: the user's own name for them when not empty,
// else the record's name when not empty, else "Sans nom".
std::string nom_affiche(const Contact& contact);

}  // namespace orvath::coeur::messagerie
