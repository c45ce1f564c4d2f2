#pragma once
// What keeps the sample alive without anyone on the other side: the beat of
// the sample thread (two people typing in turn in "Resto du vendredi", the
// end of ephemeral messages, the presence of two members of the
// communities every twentieth beat) and the canned reply of a direct
// conversation. Each marks the topics of what it changed, after the state's
// lock is released, and only when something changed.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "bureau/coeur/sujets_changes.hpp"
#include "bureau/exemple/etat_exemple.hpp"
#include "bureau/exemple/horloge_exemple.hpp"

namespace orvath::bureau::exemple {

// The beat, run once a second by the sample thread. Holds the state weakly:
// answers false, touching nothing, once the state is gone.
class BattementExemple {
 public:
  BattementExemple(std::weak_ptr<EtatPartage> etat, std::shared_ptr<SujetsChanges> sujets,
                   std::shared_ptr<const HorlogeExemple> horloge);
  bool operator()();
  std::uint64_t nombre() const { return battements_; }

 private:
  std::weak_ptr<EtatPartage> etat_;
  std::shared_ptr<SujetsChanges> sujets_;
  std::shared_ptr<const HorlogeExemple> horloge_;
  std::uint64_t battements_ = 0;
  // The ephemeral messages still shown at the previous beat; none before
  // the first.
  std::optional<std::uint64_t> encore_visibles_;
};

// The body of the sample thread "exemple", one call a beat: false once the
// state is gone, which ends the thread.
inline std::move_only_function<bool()> horloge_exemple(std::weak_ptr<EtatPartage> etat,
                                                       std::shared_ptr<SujetsChanges> sujets,
                                                       std::shared_ptr<const HorlogeExemple> horloge) {
  return [battement = BattementExemple(std::move(etat), std::move(sujets), std::move(horloge))]() mutable {
    return battement();
  };
}

// Who types in "Resto du vendredi" at a beat: by the beat modulo 16, 0 to 5
// Éloi, 6 to 9 Éloi and Nina, 10 to 12 Nina, 13 to 15 nobody.
std::vector<std::string> ecrivent_au_battement(std::uint64_t battement);

// The reply text of a direct conversation.
inline constexpr std::string_view reponse_toute_faite = "👍 Super, à tout à l'heure !";
inline constexpr auto delai_de_frappe = std::chrono::milliseconds(1200);
inline constexpr auto delai_de_reponse = std::chrono::milliseconds(3800);

// Plans the reply of `auteur` in the conversation `conversation`: 1.2 s
// after now the author alone types; 3.8 s after now the typing stops, the
// user's messages there read "lu" and the author's reply comes, unread.
// Each step does nothing once the state is gone.
void planifier_reponse(MinuterieExemple& minuterie, std::weak_ptr<EtatPartage> etat,
                       std::shared_ptr<SujetsChanges> sujets, std::uint64_t conversation, std::string auteur,
                       std::string texte);

}  // namespace orvath::bureau::exemple
