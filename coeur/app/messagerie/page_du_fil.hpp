// The thread page of a conversation and the delivery states of my
// messages, as the thread document ("messages.fil") shows them.
//
// A page is cut from the end of the conversation's display order (or from
// before an anchor, to scroll back) into groups: the photos of one album
// sent by one author in a row form one group, any other message is a group
// of its own. Each group carries the marks the view draws: a time gap
// before it (over 900 s), the start and the end of a run of one author
// (messages less than 180 s apart).
//
//   PageDuFil page = page_du_fil(historique, conversation, 40);
//   for (const GroupeDuFil& g : page.groupes) ...
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "coeur/app/messagerie/historique.hpp"

namespace orvath::coeur::messagerie {

inline constexpr double ecart_du_fil = 900.0;
inline constexpr double duree_de_serie = 180.0;
inline constexpr double duree_d_echec = 2592000.0;  // 30 days

struct GroupeDuFil {
  MessageStocke message;                       // the representative
  std::vector<MessageStocke> messages_du_groupe;  // non-deleted ones, when two or more
  bool ecart = false;
  bool debut_de_serie = false;
  bool fin_de_serie = false;
};

struct PageDuFil {
  std::vector<GroupeDuFil> groupes;  // oldest first
  bool plus_ancien = false;
};

// The last `nombre` groups of the conversation, before `avant` when given
// (the anchor and what follows it left out; an anchor not in the list
// keeps the whole list).
PageDuFil page_du_fil(const HistoriqueDesMessages& historique, const Id16& conversation, std::size_t nombre,
                      std::optional<Id16> avant = std::nullopt);

enum class EtatDeLivraison : std::uint8_t { Envoi = 0, Serveur = 1, Recu = 2, Lu = 3, Echec = 4 };

// "envoi", "serveur", "recu", "lu", "echec".
std::string_view mot_de_livraison(EtatDeLivraison etat) noexcept;

// `parti`: the message has a "stored" date or the send queue reports it
// left; `maintenant` in seconds since 2001.
EtatDeLivraison etat_de_livraison(const HistoriqueDesMessages& historique, const MessageStocke& message,
                                  const Id16& moi, bool parti, double maintenant);

// The persons other than me who read the message (a read date up to one
// millisecond before it counts), in ascending byte order.
std::vector<Id16> lecteurs_du_message(const HistoriqueDesMessages& historique, const MessageStocke& message,
                                      const Id16& moi);

}  // namespace orvath::coeur::messagerie
