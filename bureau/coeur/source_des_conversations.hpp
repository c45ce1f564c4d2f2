#pragma once
// The conversation list's source: its rows, the unread total of the badges,
// and the few actions the list takes without a bridge request (read, pin,
// mute, the conversations whose presence it follows). The screens hold it
// in the models registry (modeles.hpp); the sample-data mode puts its own
// behind it.
//
//   for (const LigneDeConversation& l : conversations->liste()) ...
//   conversations->epingler(l.id, true);
//
// All operations run on the screens' thread; unknown handles are no error.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bureau/coeur/table_des_identifiants.hpp"
#include "bureau/composants/image_partagee.hpp"

namespace orvath::bureau {

// One row of the conversation list.
struct LigneDeConversation {
  std::string nom;
  std::vector<std::string> membres;
  std::vector<ImagePartagee> portraits_des_membres;
  std::string apercu;  // the last visible message, one line
  Poignee id = 0;
  ImagePartagee portrait;  // none for a group
  std::int64_t date = 0;   // of the last visible message; 0 without one
  std::uint64_t non_lus = 0;
  bool groupe = false;
  bool mention = false;  // an unread message names the user
  bool epinglee = false;
  bool sourdine = false;
  bool en_ligne = false;
  bool ecrit = false;  // someone is typing
  friend bool operator==(const LigneDeConversation&, const LigneDeConversation&) = default;
};

class SourceDesConversations {
 public:
  virtual ~SourceDesConversations() = default;
  // Pinned rows first, then the newest first.
  virtual std::vector<LigneDeConversation> liste() = 0;
  // The unread messages of the conversations that are not muted.
  virtual std::uint64_t non_lus() = 0;
  virtual void marquer_lu(Poignee conversation) = 0;
  virtual void epingler(Poignee conversation, bool oui) = 0;
  virtual void mettre_en_sourdine(Poignee conversation, bool oui) = 0;
  virtual void suivre_presences(std::vector<Poignee> conversations) = 0;
  virtual void suivre_presence(std::optional<Poignee> conversation) = 0;
};

}  // namespace orvath::bureau
