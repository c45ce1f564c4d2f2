#pragma once
// The sample threads as the sample services and the sample bridge find and
// change them: a thread by its key, a message by its identifier, the day
// planner's list seeded on first use, a message posted straight into a
// thread, and the sample texts that name threads in request arguments.
//
// In the sample mode a handle is the sample identifier itself: a
// conversation, community, room, private conversation or message is named
// by its number from the state's counter.

#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bureau/coeur/source_du_fil.hpp"
#include "bureau/coeur/sujets_changes.hpp"
#include "bureau/exemple/etat_exemple.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::bureau::exemple {

// A thread of the state: the first conversation with the id, the first
// room of the first community with the id, or the first private
// conversation with the id. Empty when none matches.
struct FilTrouve {
  std::vector<MessageExemple>* messages = nullptr;
  std::uint64_t* lus = nullptr;
  ConversationExemple* conversation = nullptr;
  CommunauteExemple* communaute = nullptr;
  SalonExemple* salon = nullptr;
  PriveExemple* prive = nullptr;
  explicit operator bool() const { return messages != nullptr; }
};
FilTrouve trouver_fil(EtatExemple& etat, const CleDeFil& cle);

// "messages.fil" then "messages" for a conversation; "communautes.fil"
// then "communautes" for a room or a private conversation.
void marquer_sujets_du_fil(SujetsChanges& sujets, const CleDeFil& cle);

// A copy of the content of the message with that identifier: conversations
// first, then the rooms of every community, then the private
// conversations; none when no message has it.
std::optional<ContenuDeMessage> contenu_de_message_exemple(EtatPartage& etat, std::uint64_t identifiant);

// The state's lock, with the day planner's list seeded when it is empty
// (four tasks and four shopping items, the next identifiers); nothing is
// marked for the seeding.
std::unique_lock<std::mutex> verrouiller_etat_exemple(EtatPartage& etat);

// Appends the user's message to a thread (its author "Vous" in a
// conversation, the user's short name elsewhere; the user's portrait; sent;
// read), after taking the next identifier, then marks the thread's topics.
// (false, id) when no thread matches: nothing but the counter changed, and
// nothing is marked.
std::pair<bool, std::uint64_t> poster_dans_fil_exemple(EtatPartage& etat, SujetsChanges& sujets, const CleDeFil& cle,
                                                        ContenuDeMessage contenu, std::int64_t maintenant);

// "ex" followed by an unsigned decimal number (one optional "+", 64 bits):
// the number; none for anything else ("ex", "ex+", "ex-5", "ex5a").
std::optional<std::uint64_t> numero_exemple(const donnees::ValeurRequete& valeur);

// The thread that request arguments name: a room from "salon" with
// "communaute" (no thread when the community is not of the "ex" form), else
// a private conversation from "membre"; none otherwise.
std::optional<CleDeFil> cible_des_arguments(const donnees::ValeurRequete& arguments);

// The preview under a conversation's name in a list: "⏱ Message éphémère"
// for a message with an expiration, else the content's preview; "Vous : "
// before the user's own; with `nommer`, the author's first word and " : "
// before the others'.
std::string apercu_de_liste_exemple(const MessageExemple& message, bool nommer);

// The name of a shared space from its identifier text: "Mon espace" for the
// personal space's, else the first space of that identifier with a name,
// else the empty text.
std::string nom_d_espace_exemple(const std::vector<EspaceExemple>& espaces, std::string_view identifiant);

// The profile of the sample settings: the three texts trimmed, or the
// error "Votre prénom est demandé." when the first name is blank.
struct ProfilExemple {
  std::string prenom;
  std::string nom;
  std::string entreprise;
  std::vector<std::string> autres;
  friend bool operator==(const ProfilExemple&, const ProfilExemple&) = default;
};
std::expected<ProfilExemple, std::string> verifier_profil_exemple(ProfilExemple profil);

}  // namespace orvath::bureau::exemple
