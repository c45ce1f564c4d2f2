#pragma once
// The sample planner's shared spaces that are linked to a conversation:
// what the group card asks ("is a space linked?") and what its switch does
// (link one, or unlink them all). The planner's notes, reminders and day
// lists come with the sample planner's own answers; this record holds only
// the linked spaces, behind the lock "le quotidien de l'exemple".
//
//   QuotidienExemple q;
//   q.espace_de_conversation(conversation, "Resto du vendredi", ModeEspace::assurer);

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace orvath::bureau::exemple {

struct EspaceLieExemple {
  std::string id;
  std::string nom;
  std::string conversation;  // the linked conversation's identifier text
  std::vector<std::string> membres;
  std::uint32_t teinte = 0;
};

enum class ModeEspace : std::uint8_t { retirer = 0, assurer = 1, demander = 2 };

class QuotidienExemple {
 public:
  // The spaces linked to `conversation` (linked to it, or bearing its
  // identifier): `retirer` removes them all and answers false; `assurer`
  // answers true, creating one named `nom` when there is none; `demander`
  // answers whether one exists.
  bool espace_de_conversation(std::string_view conversation, std::string_view nom, ModeEspace mode);
  std::vector<EspaceLieExemple> espaces() const;

 private:
  mutable std::mutex verrou_;  // "le quotidien de l'exemple"
  std::vector<EspaceLieExemple> espaces_;
  std::uint64_t compteur_ = 0;
};

}  // namespace orvath::bureau::exemple
