#pragma once

// The coding-agent request dispatcher: the twenty "claude." requests of the
// screens that are not the sessions dispatcher's ("claude.recevoir",
// "claude.conversation", "claude.archive" and "claude.projets"). It runs on
// the master thread inside the bridge and works on the one coding-agent
// service. After every request it serves, whatever the outcome, it raises
// both wake-up signals of the service (the ticker, the reply delivery).

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "coeur/app/claude_code/service_claude.hpp"
#include "coeur/fil/contexte_du_maitre.hpp"
#include "coeur/pont/pont.hpp"

namespace orvath::coeur::claude_code {

// Whether `nom` is one of the twenty names served here (byte for byte).
bool est_requete_claude(std::string_view nom) noexcept;

// The outcome of one request; pass-on for a name that is not one of the
// twenty. `decalage` is the local offset from UTC in seconds (the hook
// link's backup copies are named in local time).
pont::ReponseDePont filtre_pont_claude(ServiceClaude& service, std::string_view nom, std::string_view arguments,
                                       std::int64_t decalage);

// Gives the coding-agent service of the master thread, creating it on first
// use.
using AccesAuServiceClaude = std::function<std::shared_ptr<ServiceClaude>(ContexteDuMaitre&)>;

// The dispatcher as a handler of the bridge's coding-agent family; register
// it after the sessions dispatcher.
pont::TraitantDeFamille traitant_claude(AccesAuServiceClaude acces);

// The offered durations of the automatic approval, in order.
struct DureeOfferte {
  std::string_view libelle;
  std::int64_t secondes;
};
inline constexpr DureeOfferte durees_offertes[] = {
    {"15 minutes", 900}, {"1 heure", 3600}, {"4 heures", 14400}, {"8 heures", 28800}, {"24 heures", 86400}};

}  // namespace orvath::coeur::claude_code
