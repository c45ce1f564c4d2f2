// The member "sessions-par-identite" of the engine's registry record: the
// session table as a flat dictionary, a list alternating a key (the Base64
// text of remoteIdentity || remoteDevice) and its value (a list of session
// objects).
#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "donnees/foundation_json/erreur_json.hpp"
#include "donnees/foundation_json/valeur.hpp"
#include "protocole/session.hpp"

namespace orvath::coeur::messagerie {

// Where the reader reports what it set aside: one French line each.
using JournalDesSessions = std::function<void(std::string ligne)>;

// Reads the table. A key without a value fails with "dictionnaire à plat :
// une clé sans valeur"; a key that is not a Base64 text, or a value that is
// not a list, fails with the type or "base64" error. One session that does
// not read (an element that is not an object, or a session record that
// fails) is left out with one journal line, so that the rest of the
// registry record (pre-keys, secret) stays readable.
std::expected<protocole::TableDeSessions, donnees::ErreurJson> lire_sessions_par_identite(
    donnees::Valeur valeur, const JournalDesSessions& journal);

// Writes the table in its order; a session whose writing fails fails the
// whole writing.
std::expected<donnees::Valeur, donnees::ErreurJson> ecrire_sessions_par_identite(
    const protocole::TableDeSessions& table);

}  // namespace orvath::coeur::messagerie
