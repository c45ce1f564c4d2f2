// Selections of stored messages: the rules that pick stored messages and
// hand copies of them on, and the reading of the records another device
// sent back.
//
// - `selection_rattrapage`: the messages of a list whose (conversation,
//   day) is among the requested catch-up keys, deleted or not, each written
//   as in "messages.json" (a message that cannot be written is left out);
// - `selection_renvoi`: my messages, not deleted, of the conversations of a
//   threshold map, sent strictly after their conversation's threshold;
// - `selection_telechargements`: the messages whose attachment is to be
//   fetched (a keyed file with an id, not ephemeral, not deleted, not known
//   on disk nor given up);
// - `lire_enregistrements_recus`: the records of a received history batch,
//   in key order, those that read as stored messages;
// - `selection_nouveaux_elements`: the entries whose name is not handled
//   yet.
// The selections over the history walk its first table (the messages read
// from "messages.json") in the table's own order. Master thread; nothing
// here fails.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "coeur/app/messagerie/historique.hpp"
#include "donnees/foundation_json/valeur.hpp"

namespace orvath::coeur::messagerie {

// Whole days from 1970-01-01 00:00:00 UTC to a date (seconds since 2001):
// floor((date + 978307200) / 86400), saturated to the 64-bit range, 0 for
// a date that is not a number.
std::int64_t jour_de(double date) noexcept;

struct CleDeRattrapage {
  Id16 conversation{};
  std::int64_t jour = 0;
  friend auto operator<=>(const CleDeRattrapage&, const CleDeRattrapage&) = default;
};

std::vector<donnees::Valeur> selection_rattrapage(std::span<const MessageStocke> messages,
                                                  const std::set<CleDeRattrapage>& cles);

std::vector<MessageStocke> selection_renvoi(const TableParId<MessageStocke>& messages, const Id16& auteur,
                                            const TableParId<double>& seuils);

std::vector<MessageStocke> selection_telechargements(const TableParId<MessageStocke>& messages,
                                                     const std::set<std::string>& sur_disque,
                                                     const std::set<std::string>& a_ne_plus_essayer);

std::vector<MessageStocke> lire_enregistrements_recus(const std::map<std::string, Octets>& enregistrements);

// Copies, in list order, the entries whose name (`nom(entree)`) is not in
// `noms`; an empty set leaves every entry in.
template <class Entree, class Nom>
std::vector<Entree> selection_nouveaux_elements(std::span<const Entree> entrees,
                                                const std::set<std::string, std::less<>>& noms, Nom nom) {
  std::vector<Entree> gardees;
  for (const Entree& e : entrees) {
    if (!noms.contains(nom(e))) gardees.push_back(e);
  }
  return gardees;
}

}  // namespace orvath::coeur::messagerie
