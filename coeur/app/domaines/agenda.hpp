#pragma once

// The planner's agenda store: reminders (shopping items included) and
// events of every space, kept on the master thread and in "partage.json"
// of the domains folder.
//
// "partage.json" is one object {"reminders": [...], "events": [...]}, each
// a flat dictionary [UUID text of the key, record, ...] in store order,
// dates in milliseconds since 1970, written compact with keys in their
// order and "/" written as "\/". The file is always rewritten whole.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "coeur/app/domaines/alertes_agenda.hpp"
#include "coeur/app/domaines/evenement.hpp"
#include "coeur/app/domaines/rappel.hpp"
#include "donnees/magasin.hpp"

namespace orvath::coeur::domaines {

// The store's sequences: (key, record), the key being the record's id.
using Rappels = std::vector<std::pair<OctetsUuid, Rappel>>;
using Evenements = std::vector<std::pair<OctetsUuid, Evenement>>;

struct Agenda {
  Rappels rappels;
  Evenements evenements;
  std::filesystem::path chemin;  // "partage.json"
  std::shared_ptr<donnees::Magasin> magasin;
  // Set when the file exists but could not be read or decoded; nothing is
  // written while it is set, so that an unreadable file is never replaced
  // by what happens to be in memory.
  bool non_charge = false;
  // The last computed alerts.
  std::vector<AlerteAgenda> alertes;
};

// Loads "partage.json" through the store. No file: empty sequences. A read
// failure (journalled by the store) leaves the sequences as they were and
// sets `non_charge`. Content that does not decode (not an object, a missing
// "reminders" or "events", a bad record) is journalled as "partage.json
// n'a pas pu être décodé : {erreur}" and set aside with the suffix
// ".illisible"; the sequences stay and `non_charge` is set, so the next
// load finds no file and starts empty. A successful load replaces both
// sequences and clears `non_charge`.
void charger_agenda(Agenda& agenda);

// Writes "partage.json" from the two sequences, sealed when the store
// seals state files. Does nothing while `non_charge` is set. A record that
// cannot be encoded (a date that is not finite) leaves the previous file
// and journals "partage.json n'a pas pu être encodé : {erreur}". Failures
// are never reported to the caller.
void ecrire_fichier_agenda(const Agenda& agenda);

// The text of "partage.json" for the two sequences, or the writer's error.
std::expected<std::string, donnees::ErreurJson> texte_du_fichier_agenda(const Rappels& rappels,
                                                                       const Evenements& evenements);

// Marks the reminder of key `cle` done or not done at `maintenant` (Unix
// seconds): done flips; becoming done sets doneAt to `maintenant` and
// doneBy to `moi`, becoming not done clears both; updated is `maintenant`;
// the other fields are kept. The new record replaces the record of the
// first pair keyed by its id, or is appended under its id when there is no
// such pair. An unknown `cle` changes nothing.
void basculer_rappel(Rappels& rappels, const OctetsUuid& cle, const std::optional<OctetsUuid>& moi,
                     double maintenant);

}  // namespace orvath::coeur::domaines
