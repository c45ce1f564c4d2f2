// The message history of the messaging account as the reception changes
// it: stored messages with their state (deletion, edit, link preview,
// reactions, position sharing, ephemeral notices, own read marks), and the
// per-person delivery and read records of each conversation.
//
// This is the history's in-memory model; its storage on disk and its
// screens come with the history subsystem, which builds on these
// operations.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "protocole/canon.hpp"

namespace orvath::coeur::messagerie {

using protocole::Identifiant16;
using protocole::Octets;

struct ApercuLien {
  std::string url, titre, resume, site;
  Octets image;
  friend bool operator==(const ApercuLien&, const ApercuLien&) = default;
};

struct PointDePosition {
  double latitude = 0;   // degrees
  double longitude = 0;  // degrees
  double precision = 0;
  double date = 0;  // seconds since 2001-01-01
  friend bool operator==(const PointDePosition&, const PointDePosition&) = default;
};

struct NoteEphemere {
  Identifiant16 auteur{};
  double date = 0;
  bool de_mes_appareils = false;
  std::uint8_t drapeau = 0;  // 0 opened, 1 captured
  friend bool operator==(const NoteEphemere&, const NoteEphemere&) = default;
};

struct MessageEnregistre {
  Identifiant16 id{};
  Identifiant16 conversation{};
  Identifiant16 auteur{};
  std::string genre;
  double date = 0;  // seconds since 2001-01-01
  Octets corps;
  std::string texte;  // the text of "texte" messages
  Octets mentions;    // the mentions field, as the annex carries it
  Octets reponse;
  Octets album;
  std::optional<double> date_d_envoi;  // stamped for copies of own messages
  std::optional<double> supprime_le;
  std::optional<double> modifie_le;
  std::optional<ApercuLien> apercu;
  std::map<Identifiant16, std::string> reactions;  // by author
  // Position sharing: the planned end (none: no end) and the end reached.
  bool position = false;
  std::optional<double> fin_prevue;
  std::optional<double> terminee_le;
  std::vector<PointDePosition> points;
  std::vector<NoteEphemere> notes_ephemeres;
  bool lu_par_moi = false;
  std::optional<double> lu_le;

  friend bool operator==(const MessageEnregistre&, const MessageEnregistre&) = default;
};

// The latest date per person in a conversation, and the log of (message
// date, receipt date) pairs: rounded to the millisecond, sorted, without
// duplicates, the 200 newest.
struct AccusesParPersonne {
  double derniere = 0;
  std::vector<std::pair<double, double>> journal;
  friend bool operator==(const AccusesParPersonne&, const AccusesParPersonne&) = default;
};

inline constexpr std::size_t journal_des_accuses_max = 200;

class Historique {
 public:
  const MessageEnregistre* trouver_message(const Identifiant16& id) const;
  MessageEnregistre* trouver_message(const Identifiant16& id);

  // Prepares a received record against the history before it is stored.
  // The rules that bind an answer or an album to the stored messages come
  // with the history subsystem; until then the record is kept as received.
  std::optional<MessageEnregistre> chercher_message_reponse(MessageEnregistre message) const;

  // Stores the record as the current state of its message.
  void message_avec_etat(MessageEnregistre message);

  void noter_date_message(const Identifiant16& id, double date);
  void noter_date_element(const Identifiant16& id, double date);

  // The conversation's messages dated up to `date`, removed and answered.
  std::vector<MessageEnregistre> retirer_du_fil(const Identifiant16& conversation, double date);

  void noter_lu_par_moi(const Identifiant16& conversation, const Identifiant16& moi,
                        const std::vector<Identifiant16>& ids, double date_de_la_note,
                        double maintenant);
  void noter_point_de_position(const PointDePosition& point, const Identifiant16& partage,
                               const Identifiant16& auteur, double maintenant,
                               const Identifiant16& conversation);
  void terminer_position(const Identifiant16& partage, const Identifiant16& auteur,
                         const Identifiant16& conversation, double date);
  void noter_reaction(const std::optional<std::string>& reaction, const Identifiant16& id,
                      const Identifiant16& auteur);
  void noter_ephemere(const std::vector<Identifiant16>& ids, const Identifiant16& conversation,
                      const Identifiant16& auteur, double date, bool de_mes_appareils,
                      std::uint8_t drapeau);

  // Delivery and read records of (conversation, author): nothing changes
  // when the stored latest date is already at or after `date_message`.
  void noter_reception_par_personne(const Identifiant16& conversation,
                                    const Identifiant16& auteur, double date_message,
                                    double maintenant);
  void noter_date_par_personne(const Identifiant16& conversation, const Identifiant16& auteur,
                               double date_message, double maintenant);

  const AccusesParPersonne* receptions(const Identifiant16& conversation,
                                       const Identifiant16& auteur) const;
  const AccusesParPersonne* lectures(const Identifiant16& conversation,
                                     const Identifiant16& auteur) const;
  const std::map<Identifiant16, MessageEnregistre>& messages() const noexcept { return messages_; }

 private:
  using Cle = std::pair<Identifiant16, Identifiant16>;
  std::map<Identifiant16, MessageEnregistre> messages_;
  std::map<Cle, AccusesParPersonne> receptions_;
  std::map<Cle, AccusesParPersonne> lectures_;
};

// Appends (message date, receipt date) rounded to the millisecond unless an
// equal pair is there, keeps the log sorted and its 200 newest pairs.
void ajouter_au_journal_des_accuses(std::vector<std::pair<double, double>>& journal,
                                    double date_message, double date_accuse);

}  // namespace orvath::coeur::messagerie
