#pragma once

// The dictionaries that sit beside "messages" in "messages.json": dates per
// identifier ("stored", "cleared"), dates per pair of identifiers ("reads",
// "delivered") and logs of receipt ranges per pair ("deliveredLog",
// "readLog"). Their keys are identifiers, so each level is a flat
// dictionary [key 1, value 1, key 2, value 2, ...].
//
// Every level is read alike: the value must be a list; the elements go two
// by two, the key (an identifier text, either letter case) read before its
// value is looked for, so that a list ending on a key fails with
// "dictionnaire à plat : une clé sans valeur" only once the key itself
// read. A key seen again keeps the place of its first occurrence and takes
// the later value; keys are found again through a hash index, so a level
// costs time linear in its length. The first error ends the whole read.

#include <cstdint>
#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "donnees/foundation_json/dates.hpp"
#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/erreur_json.hpp"
#include "donnees/foundation_json/uuid.hpp"
#include "donnees/foundation_json/valeur.hpp"

namespace orvath::coeur::messagerie {

// One receipt range: the date up to which it reaches and the date at which
// it was made, written {"upTo": ..., "at": ...}.
struct AccuseJusqua {
  double up_to = 0;
  double at = 0;
  friend bool operator==(const AccuseJusqua&, const AccuseJusqua&) = default;
};

using DatesParUuid = std::vector<std::pair<donnees::OctetsUuid, double>>;
using DatesParUuidImbriquees = std::vector<std::pair<donnees::OctetsUuid, DatesParUuid>>;
using TextesParUuidImbriques =
    std::vector<std::pair<donnees::OctetsUuid, std::vector<std::pair<donnees::OctetsUuid, std::string>>>>;
using JournalDAccuses =
    std::vector<std::pair<donnees::OctetsUuid,
                          std::vector<std::pair<donnees::OctetsUuid, std::vector<AccuseJusqua>>>>>;

// identifier -> date.
std::expected<DatesParUuid, donnees::ErreurJson> lire_dates_par_uuid(
    donnees::Valeur valeur, donnees::StrategieDate strategie);
// identifier -> (identifier -> date), from the reader's pending value.
std::expected<DatesParUuidImbriquees, donnees::ErreurJson> lire_dates_par_uuid_imbriquees(
    donnees::AccesObjet& acces);
std::expected<DatesParUuidImbriquees, donnees::ErreurJson> lire_dates_par_uuid_imbriquees(
    donnees::Valeur valeur, donnees::StrategieDate strategie);
// identifier -> (identifier -> list of ranges), from the reader's pending
// value. A range must be an object; "upTo" and "at" are required (checked
// in that order), other keys ignored; ranges keep their order.
std::expected<JournalDAccuses, donnees::ErreurJson> lire_journal_d_accuses(
    donnees::AccesObjet& acces);
std::expected<JournalDAccuses, donnees::ErreurJson> lire_journal_d_accuses(
    donnees::Valeur valeur, donnees::StrategieDate strategie);

// identifier -> (identifier -> text): the reactions.
std::expected<TextesParUuidImbriques, donnees::ErreurJson> lire_textes_par_uuid_imbriques(
    donnees::Valeur valeur, donnees::StrategieDate strategie);

// Writers of the same forms: pairs in list order, identifiers in upper
// case, dates by the strategy (a date that is not finite fails).
std::expected<donnees::Valeur, donnees::ErreurJson> dates_par_uuid_en_valeur(
    const DatesParUuid& dates, donnees::StrategieDate strategie);
std::expected<donnees::Valeur, donnees::ErreurJson> dates_par_uuid_imbriquees_en_valeur(
    const DatesParUuidImbriquees& dates, donnees::StrategieDate strategie);
donnees::Valeur textes_par_uuid_imbriques_en_valeur(const TextesParUuidImbriques& textes);
std::expected<donnees::Valeur, donnees::ErreurJson> journal_d_accuses_en_valeur(
    const JournalDAccuses& journal, donnees::StrategieDate strategie);

}  // namespace orvath::coeur::messagerie
