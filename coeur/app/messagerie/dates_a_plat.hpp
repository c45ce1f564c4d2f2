#pragma once

// Field readers of the flat dictionaries of dates that several messaging
// state files keep (the reception registry, the presence file, the send
// queue): [key 1, date 1, key 2, date 2, ...], the keys being byte strings
// (their Base64 texts) or signed integers. The result is a hash map; a key
// met again takes the later date. The key of a pair is read before its
// date is looked for, so a list ending on a key fails with "dictionnaire à
// plat : une clé sans valeur" once the key itself read. Dates follow the
// strategy of the enclosing object reader. The first error ends the read.

#include <cstdint>
#include <expected>
#include <string>
#include <unordered_map>

#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/erreur_json.hpp"

namespace orvath::coeur::messagerie {

// Byte-string keys, held as std::string for hashing (any bytes).
using DatesParCle = std::unordered_map<std::string, double>;
using DatesParRang = std::unordered_map<std::int64_t, double>;

// Keys through the Base64 field reader ("un texte attendu, {} trouvé",
// "base64 invalide : {}"); no pending value: "valeur sans clé".
std::expected<DatesParCle, donnees::ErreurJson> lire_dates_par_cle(donnees::AccesObjet& acces);
// Keys through the signed integer reader ("un entier attendu, {} trouvé",
// "{} n'est pas un entier").
std::expected<DatesParRang, donnees::ErreurJson> lire_dates_par_rang(donnees::AccesObjet& acces);

}  // namespace orvath::coeur::messagerie
