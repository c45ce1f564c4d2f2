// The conversation list: one summary per conversation (title, members, last
// message with its short date label, unread count, typing and mention
// marks, pin and mute with a ready mute text), newest last message first;
// the answer of "messages.conversations" and the base of the messaging
// view. Nothing is cached: every call builds the whole list anew.
//
//   auto resumes = liste_conversations(contexte, decalage);
//   std::string texte = document_des_conversations(resumes);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "coeur/app/messagerie/contexte_messagerie.hpp"

namespace orvath::coeur::messagerie {

// A mute ending at or after 2999-01-01 is a mute without end.
inline constexpr double limite_sourdine_sans_fin = 31493836800.0;

struct ApercuDernierMessage {
  Identifiant16 id{};
  std::string texte;
  double date = 0;  // seconds since 2001
  std::string quand;
  bool de_moi = false;
  bool photo = false;
  bool supprime = false;
  friend bool operator==(const ApercuDernierMessage&, const ApercuDernierMessage&) = default;
};

struct ResumeConversation {
  Identifiant16 id{};
  std::string titre;
  bool groupe = false;
  bool ferme = false;
  std::vector<Identifiant16> membres;
  std::optional<ApercuDernierMessage> dernier;
  std::uint64_t non_lus = 0;
  bool ecrit = false;
  bool epinglee = false;
  bool sourdine = false;
  std::optional<std::string> sourdine_texte;
  bool couper_mentions = false;
  bool mention = false;
  std::optional<Octets> photo;
  friend bool operator==(const ResumeConversation&, const ResumeConversation&) = default;
};

// The short label of a message date: "09:05" today, "Hier", the weekday
// name within the week (dates ahead included), else "05/03/2024".
// `maintenant` in seconds since 2001, `decalage` the local offset.
std::string libelle_de_date(double date, std::int64_t decalage, double maintenant);

// "En sourdine", "En sourdine jusqu'à 9:05", "... jusqu'à demain 18:30",
// "... jusqu'au 3 mars 7:00".
std::string texte_de_sourdine(double fin, std::int64_t decalage, double maintenant);

// A stored group that decodes and is neither left nor pending: its name,
// its members' author ids but mine, its id, and the one other person when
// its participants come down to exactly one besides me.
struct GroupeADeux {
  std::string nom;
  std::vector<Identifiant16> membres;
  Identifiant16 identifiant{};
  std::optional<Identifiant16> seul_autre;
};
std::vector<GroupeADeux> groupes_a_deux(const EtatMessagerie& etat);

// Every conversation: those of the history, then each contact's unless
// cleared, then each group's unless pending, undecodable, a group of two or
// cleared; sorted by last message, newest first (stable, none last).
std::vector<ResumeConversation> liste_conversations(ContexteMessagerie& contexte, std::int64_t decalage);

// The answer of "messages.conversations": a list of objects with "id",
// "titre", "groupe", "ferme", "membres", "dernier" ({"id", "texte", "date"
// in milliseconds since 1970, "quand", "deMoi", "photo", "supprime"}; left
// out when none), "nonLus", "ecrit", "epinglee", "sourdine",
// "sourdineTexte" (when muted), "couperMentions", "mention", "photo"
// (Base64, when the group has one), in that order.
std::string document_des_conversations(const std::vector<ResumeConversation>& resumes);

// The sum of the unread counts of the conversations, for the reader.
std::uint64_t total_non_lus(const std::vector<Identifiant16>& conversations, const HistoriqueDesMessages& historique,
                            const Identifiant16& lecteur);

}  // namespace orvath::coeur::messagerie
