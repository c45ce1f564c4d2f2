// The argument records of the messaging requests, read from the request's
// argument text before anything happens. Every failure is one French text
// "lecture JSON : {message}", the first met: the text reader's own message
// (a text that is not one value, bytes after it), "un objet attendu, {}
// trouvé", a field's type or value error in entry order, then the first
// missing required key in declaration order ("missing field `{}`").
// Unknown keys are skipped; a repeated key keeps its first value; an
// optional key that is absent or null gives none.
//
//   auto envoi = lire_arguments_envoi(R"({"conversation":"…","texte":"Salut"})");
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "coeur/app/messagerie/mentions_privees.hpp"
#include "donnees/foundation_json/uuid.hpp"

namespace orvath::coeur::messagerie {

using Uuid = donnees::OctetsUuid;

// "messages.envoyer"
struct ArgumentsEnvoi {
  Uuid conversation{};
  std::string texte;
  std::optional<Uuid> reponse;
  std::optional<bool> sans_apercu;
  std::optional<std::vector<MentionDeRequete>> mentions;
  std::optional<Uuid> montre_id;
  std::optional<double> montre_a;
  friend bool operator==(const ArgumentsEnvoi&, const ArgumentsEnvoi&) = default;
};
// "messages.reagir", "messages.modifier", "messages.supprimer"
struct ArgumentsChangementDeMessage {
  Uuid message{};
  std::optional<std::string> emoji;
  std::optional<std::string> texte;
  std::optional<std::vector<MentionDeRequete>> mentions;
  friend bool operator==(const ArgumentsChangementDeMessage&, const ArgumentsChangementDeMessage&) = default;
};
// "messages.supprimerConversation"
struct ArgumentsConversation {
  Uuid conversation{};
  friend bool operator==(const ArgumentsConversation&, const ArgumentsConversation&) = default;
};
// "messages.ouvrir"
struct ArgumentsConversationFacultative {
  std::optional<Uuid> conversation;
  friend bool operator==(const ArgumentsConversationFacultative&, const ArgumentsConversationFacultative&) = default;
};
// "messages.reactionValide"
struct ArgumentsEmoji {
  std::string emoji;
  friend bool operator==(const ArgumentsEmoji&, const ArgumentsEmoji&) = default;
};
// "groupes.renommer"
struct ArgumentsRenommerGroupe {
  Uuid conversation{};
  std::string nom;
  friend bool operator==(const ArgumentsRenommerGroupe&, const ArgumentsRenommerGroupe&) = default;
};
// "presence.suivre"
struct ArgumentsConversations {
  std::vector<Uuid> conversations;
  friend bool operator==(const ArgumentsConversations&, const ArgumentsConversations&) = default;
};
// "presence.reglage"
struct ArgumentsOui {
  std::optional<bool> oui;
  friend bool operator==(const ArgumentsOui&, const ArgumentsOui&) = default;
};
// "contacts.reponse", "contacts.annuler"
struct ArgumentsEmplacement {
  std::vector<std::uint8_t> emplacement;
  friend bool operator==(const ArgumentsEmplacement&, const ArgumentsEmplacement&) = default;
};
// "contacts.verifier"
struct ArgumentsVerification {
  std::vector<std::uint8_t> numero;
  std::optional<std::string> quoi;
  friend bool operator==(const ArgumentsVerification&, const ArgumentsVerification&) = default;
};
// "contacts.inviter"
struct ArgumentsGenre {
  std::string genre;
  friend bool operator==(const ArgumentsGenre&, const ArgumentsGenre&) = default;
};
// "compte.codeLien", "compte.ajouterAppareil"
struct ArgumentsLien {
  std::string lien;
  friend bool operator==(const ArgumentsLien&, const ArgumentsLien&) = default;
};

// "messages.epingler", "messages.couperMentions"
struct ArgumentsConversationOui {
  Uuid conversation{};
  bool oui = false;
  friend bool operator==(const ArgumentsConversationOui&, const ArgumentsConversationOui&) = default;
};
// "messages.sourdine": the mute's duration word ("15m", "1h", "8h",
// "24h", "toujours"); none unmutes.
struct ArgumentsSourdine {
  Uuid conversation{};
  std::optional<std::string> duree;
  friend bool operator==(const ArgumentsSourdine&, const ArgumentsSourdine&) = default;
};
// "messages.reactionsDetail", "messages.details"
struct ArgumentsMessage {
  Uuid message{};
  friend bool operator==(const ArgumentsMessage&, const ArgumentsMessage&) = default;
};

// "messages.fil": the conversation, the number of groups asked, and the
// message before which the page ends (scrolling back).
struct ArgumentsFil {
  Uuid conversation{};
  std::optional<std::uint64_t> nombre;
  std::optional<Uuid> avant;
  friend bool operator==(const ArgumentsFil&, const ArgumentsFil&) = default;
};

std::expected<ArgumentsFil, std::string> lire_arguments_fil(std::string_view texte);
std::expected<ArgumentsEnvoi, std::string> lire_arguments_envoi(std::string_view texte);
std::expected<ArgumentsChangementDeMessage, std::string> lire_arguments_changement(std::string_view texte);
std::expected<ArgumentsConversation, std::string> lire_arguments_conversation(std::string_view texte);
std::expected<ArgumentsConversationFacultative, std::string> lire_arguments_conversation_facultative(
    std::string_view texte);
std::expected<ArgumentsEmoji, std::string> lire_arguments_emoji(std::string_view texte);
std::expected<ArgumentsRenommerGroupe, std::string> lire_arguments_renommer_groupe(std::string_view texte);
std::expected<ArgumentsConversations, std::string> lire_arguments_conversations(std::string_view texte);
std::expected<ArgumentsOui, std::string> lire_arguments_oui(std::string_view texte);
std::expected<ArgumentsEmplacement, std::string> lire_arguments_emplacement(std::string_view texte);
std::expected<ArgumentsVerification, std::string> lire_arguments_verification(std::string_view texte);
std::expected<ArgumentsGenre, std::string> lire_arguments_genre(std::string_view texte);
std::expected<ArgumentsLien, std::string> lire_arguments_lien(std::string_view texte);
std::expected<ArgumentsConversationOui, std::string> lire_arguments_conversation_oui(std::string_view texte);
std::expected<ArgumentsSourdine, std::string> lire_arguments_sourdine(std::string_view texte);
std::expected<ArgumentsMessage, std::string> lire_arguments_message(std::string_view texte);

}  // namespace orvath::coeur::messagerie
