// The messaging requests served here and their shared conventions:
// "messages.envoyer" writes a text (`ecrire_message`) and "messages.fil"
// answers the thread document of a conversation; every other name is
// passed on. A failure always carries a French text (an empty text would
// read as "not mine"); the answers are compact dialect text with "/"
// escaped, and mark the topic "messages" when they changed something.
//
// Answers: "{}" for the changes, marking "messages"; "messages.nonLus"
// {"nonLus": n}; "messages.reactionValide" {"valide": bool};
// "messages.conversations", "messages.reactionsDetail" and
// "messages.details" their documents.
//
// Thread document ("messages.fil"): {"bulles": [bubble, ...], "plusAncien":
// bool}, one bubble a group of the page (oldest first), each:
//   "id", "texte", "moi", "etat" (my messages: "envoi", "serveur", "recu",
//   "lu" or "echec"), "auteur" ("Vous", the contact's name, "Inconnu"),
//   "date" (whole seconds since 1970), "genre" (the content's kind),
//   "supprime", "ecart", "debutDeSerie", "finDeSerie", "groupe" (the ids of
//   an album of two or more), "reponse" ({"id", "auteur", "texte"}),
//   "mentions" ([{"debut", "fin"}] byte ranges of the text),
//   "mentionneMoi", "reactions" ([{"emoji", "nombre", "moi", "noms"}]),
//   "actions".
#pragma once

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "coeur/app/messagerie/contexte_messagerie.hpp"
#include "coeur/app/messagerie/erreur_messagerie.hpp"
#include "coeur/app/messagerie/mentions_privees.hpp"
#include "coeur/pont/reponse_de_pont.hpp"

namespace orvath::coeur::messagerie {

inline constexpr std::uint64_t groupes_par_page = 60;
inline constexpr double duree_de_modification = 900.0;

struct ArgumentsEcriture {
  Identifiant16 conversation{};
  std::string texte;
  std::vector<MentionDeRequete> mentions;
  std::optional<Identifiant16> reponse;
  bool sans_apercu = false;
  // The id and date (seconds since 2001) under which the desktop shows it.
  std::optional<std::pair<Identifiant16, double>> identite_client;
};

// The author ids of the conversation's other members: a group's members
// but me, or the peer alone; empty for an unknown conversation.
std::vector<Identifiant16> fiche_groupe(const EtatMessagerie& etat, const Identifiant16& conversation);

// Writes a text: stored, read by me, saved, then handed over for sending.
// The id of the stored message, none when nothing was written (an empty
// text, a date the clearing rule refuses), or "Introuvable.".
boost::asio::awaitable<std::expected<std::optional<Identifiant16>, ErreurMessagerie>> ecrire_message(
    ContexteMessagerie& contexte, ArgumentsEcriture arguments);

// The thread document of a conversation.
std::string document_du_fil(const ContexteMessagerie& contexte, const Identifiant16& conversation,
                            std::uint64_t nombre, std::optional<Identifiant16> avant);

// The messaging dispatcher: "messages.envoyer", "messages.fil",
// "messages.conversations", "messages.nonLus", "messages.ouvrir",
// "messages.reagir", "messages.reactionValide", "messages.reactionsDetail",
// "messages.modifier", "messages.supprimer", "messages.supprimerConversation",
// "messages.details", "messages.epingler", "messages.sourdine",
// "messages.couperMentions" and "messages.ecrire"; the others are passed
// on. `decalage`: the local offset from UTC held for the request.
boost::asio::awaitable<pont::ReponseDePont> traiter_requete_messagerie(ContexteMessagerie& contexte,
                                                                      std::string_view nom,
                                                                      std::string_view arguments,
                                                                      std::int64_t decalage = 0);

}  // namespace orvath::coeur::messagerie
