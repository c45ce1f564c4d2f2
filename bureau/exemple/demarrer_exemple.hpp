#pragma once
// The sample mode's start: builds the sample state, starts the sample
// thread "exemple", and answers the models object whose services work on
// the sample state in place of the core: the conversation list, the thread
// and the day planner over one `SourceExemple`, the sample calls, and the
// sample bridge. No account, core or relay is started, and no file of the
// user's data is read or written.
//
//   auto sujets = std::make_shared<SujetsChanges>();
//   auto modeles = demarrer_exemple(sujets);   // or the French error
//
// The services the later sample answers bring (state documents, assistant,
// notes, coding agent) are left empty until they come.
//
// The sample thread holds the state weakly: dropping the models object
// ends it within one beat.

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "bureau/coeur/sujets_changes.hpp"
#include "bureau/exemple/etat_exemple.hpp"
#include "bureau/exemple/horloge_exemple.hpp"
#include "bureau/modeles/modeles.hpp"

namespace orvath::bureau::exemple {

// The first conversation named exactly "Foot du dimanche": the group whose
// call may be joined.
std::optional<std::uint64_t> groupe_en_appel(const EtatExemple& etat);

// `horloge`: the clock of every sample service and of the sample thread.
// The error is "le fil de l'exemple" and the system's reason when the
// thread cannot be started.
std::expected<modeles::Modeles, std::string> demarrer_exemple(
    std::shared_ptr<SujetsChanges> sujets,
    std::shared_ptr<const HorlogeExemple> horloge = horloge_systeme_exemple());

// The same over a state already built (tests give one of their own).
std::expected<modeles::Modeles, std::string> demarrer_exemple(std::shared_ptr<SujetsChanges> sujets,
                                                              std::shared_ptr<const HorlogeExemple> horloge,
                                                              EtatExemple etat);

}  // namespace orvath::bureau::exemple
