// The message history of the private conversations (`HistoriqueDesMessages`):
// every stored message (`MessageStocke`), the read and delivery dates of the
// conversations' members with their logs, the reactions, the dates at which
// my messages reached the relay, the clearing dates, and the display order
// of each conversation. It belongs to the master thread (inside the
// messaging state) and has no lock of its own.
//
// Eight tables are persisted in "messages.json" (fichier_messages.hpp); the
// display orders (`fils`) are rebuilt, the side tables stay in memory.
//
// Display order: by "sentAt", then by the 16 bytes of the id. A date that
// is not a finite number never enters the history: it is replaced (by 0, or
// by the clearing rule's date) where it comes in, with a journal line, so
// that one bad record can never block the saves of the whole file.
//
//   HistoriqueDesMessages h;
//   h.enregistrer_message(m);                       // stored, placed in order
//   auto page = page_du_fil(h, m.conversation, 40);  // page_du_fil.hpp
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "coeur/app/communautes/emojis.hpp"
#include "coeur/app/messagerie/message_stocke.hpp"

namespace orvath::coeur::messagerie {

using Id16 = donnees::OctetsUuid;

// Hash of a 16-byte id (ids are random or hashes; every byte still counts).
struct HachageId16 {
  std::size_t operator()(const Id16& id) const noexcept {
    std::uint64_t a, b;
    std::memcpy(&a, id.data(), 8);
    std::memcpy(&b, id.data() + 8, 8);
    const std::uint64_t h = (a ^ (b * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
    return static_cast<std::size_t>(h ^ (h >> 31));
  }
};

// Equality of two 16-byte ids as two 8-byte words (no library call).
struct EgaliteId16 {
  bool operator()(const Id16& a, const Id16& b) const noexcept {
    std::uint64_t a0, a1, b0, b1;
    std::memcpy(&a0, a.data(), 8);
    std::memcpy(&a1, a.data() + 8, 8);
    std::memcpy(&b0, b.data(), 8);
    std::memcpy(&b1, b.data() + 8, 8);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }
};

template <class V>
using TableParId = std::unordered_map<Id16, V, HachageId16, EgaliteId16>;

using DatesParPersonne = TableParId<double>;
// A receipt log: (upTo, at) pairs, at most 200, sorted, no two equal.
using JournalDeRecus = std::vector<std::pair<double, double>>;

// The Date standing for a missing date in comparisons (0001-01-01 UTC).
inline constexpr double passe_lointain = -63114076800.0;
inline constexpr std::size_t journal_de_recus_max = 200;
// A message dated less than this before a clearing is moved just after it.
inline constexpr double marge_d_effacement = 300.0;

// r(d): rounded to the millisecond, halves away from zero.
double au_millieme(double date) noexcept;
// m(d): whole milliseconds since 1970, saturated; the distant past (or
// before it, or NaN) gives the smallest value.
std::int64_t en_millisecondes(double date) noexcept;

// Display order of two messages.
bool avant_dans_le_fil(const MessageStocke& a, const MessageStocke& b) noexcept;

class HistoriqueDesMessages {
 public:
  // Where the lines about replaced values go; none: nowhere.
  std::function<void(std::string)> journal;
  // Told of every message removed from the history or turned into a
  // tombstone that carried a thumbnail ("photo"): its file goes with it.
  std::function<void(const Id16&)> vignette_retiree;

  // --- Lookups -------------------------------------------------------------

  // The record of `messages`, or the side copy when it alone holds the id
  // or its "edited" date is strictly later.
  const MessageStocke* trouver_message(const Id16& id) const;
  std::optional<MessageStocke> message_par_id(const Id16& id) const;
  std::vector<MessageStocke> messages_de_conversation(const Id16& conversation) const;
  std::optional<MessageStocke> dernier_message(const Id16& conversation) const;
  // The conversation's display order; nullptr when it has none.
  const std::vector<Id16>* fil(const Id16& conversation) const;

  // --- Storing ---------------------------------------------------------------

  // The clearing rule: the record unchanged, moved just after the clearing,
  // or none (it belongs to the cleared part).
  std::optional<MessageStocke> appliquer_effacement(MessageStocke message) const;
  // Stores a received, written or imported message (nothing when the
  // clearing rule drops it).
  void enregistrer_message(MessageStocke message);
  // Clears the conversation up to `date`; the removed records, those of
  // `messages` first. A clearing never moves back.
  std::vector<MessageStocke> retirer_du_fil(const Id16& conversation, double date);
  void placer_dans_le_fil(const Id16& id, bool retirer);
  void reindexer_conversation(const Id16& conversation);
  void reconstruire_les_fils();
  // Sets id -> date in `stored` or `cleared` (as given, once finite).
  void noter_date(TableParId<double>& table, const Id16& id, double date);
  // The first "stored" date of my message, rounded to the millisecond.
  void noter_date_message(const Id16& id, double date);

  // --- Receipts and reactions -------------------------------------------------

  void noter_date_par_personne(const Id16& conversation, const Id16& personne, double jusqu_a, double a);
  void noter_remise_par_personne(const Id16& conversation, const Id16& personne, double jusqu_a, double a);
  // True when the person's read date moved forward.
  bool noter_lecture(const Id16& conversation, const Id16& personne, const std::vector<Id16>& ids,
                     double jusqu_a, double a);
  std::uint64_t nombre_non_lus(const Id16& conversation, const Id16& moi) const;
  std::vector<std::pair<Id16, double>> messages_non_lus(const Id16& conversation, const Id16& personne) const;
  TableParId<std::string> reactions_du_message(const Id16& id) const;
  // As a peer or an own device reports it: set, or clear with none.
  void appliquer_reaction(const std::optional<std::string>& texte, const Id16& id, const Id16& personne);
  // My own toggle: the same emoji again removes it; empty text removes.
  void reagir(const std::string& texte, const Id16& id, const Id16& personne);

  // --- Tables (read by the store file, the thread page and the tests) ------

  TableParId<MessageStocke> messages;
  TableParId<DatesParPersonne> reads;
  TableParId<TableParId<std::string>> reactions;
  TableParId<DatesParPersonne> delivered;
  TableParId<TableParId<JournalDeRecus>> deliveredLog;
  TableParId<TableParId<JournalDeRecus>> readLog;
  TableParId<double> stored;
  TableParId<double> cleared;
  TableParId<std::vector<Id16>> fils;
  TableParId<MessageStocke> messages_annexes;
  TableParId<DatesParPersonne> lectures_annexes;
  TableParId<DatesParPersonne> remises_annexes;

 private:
  double date_finie(double date, std::string_view quoi);
  void assainir(MessageStocke& message);
  void trier(std::vector<Id16>& ids) const;
  void noter_par_personne(TableParId<DatesParPersonne>& dates, TableParId<TableParId<JournalDeRecus>>& journaux,
                          const Id16& conversation, const Id16& personne, double jusqu_a, double a);
};

// Turns a record into a tombstone: deleted, empty text, no photo, file,
// video, document or audio; every other field kept. Stored again with
// `enregistrer_message`, it takes its thumbnail file with it.
void vider_contenu(MessageStocke& message);

// Adds (upTo, at), both rounded to the millisecond, unless an equal pair is
// there; keeps the log sorted and its 200 last pairs.
void ajouter_au_journal_de_recus(JournalDeRecus& journal, double jusqu_a, double a);

// A person -> date table holding both, the later date where both have one.
DatesParPersonne fusionner_dates(const DatesParPersonne* a, const DatesParPersonne* b);

// The reaction rule (one emoji alone) belongs to the display rules.
using communautes::commence_par_un_emoji;
using communautes::est_emoji_seul;

}  // namespace orvath::coeur::messagerie
