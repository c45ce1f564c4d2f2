// The account directory kept in the host's secret vault under "backup":
// written whenever it differs from the copy written last in this run (the
// first save of a run always writes), read back at account opening.
// Failures go to the host's journal; a failed write keeps the old copy so
// that the next save tries again.
#pragma once

#include <optional>
#include <variant>

#include "coeur/app/messagerie/annuaire.hpp"
#include "coeur/app/messagerie/fichier_messages.hpp"

namespace orvath::coeur::messagerie {

inline constexpr std::string_view nom_de_la_sauvegarde = "backup";

// True when the vault holds the current directory after the call.
bool sauvegarder_annuaire(DisqueMessagerie& disque, const Annuaire& annuaire);
// Forgets the copy written last (the next save writes again).
void oublier_annuaire_sauvegarde(DisqueMessagerie& disque);

struct AnnuaireIllisible {};
// The directory, nothing when the vault holds none, or unreadable (the
// failure already journaled).
std::variant<std::monostate, Annuaire, AnnuaireIllisible> lire_annuaire_du_coffre(DisqueMessagerie& disque);

}  // namespace orvath::coeur::messagerie
