// libFuzzer target of the hook server's request line, which the desktop
// program reads from any process that reaches its socket: any line is read
// or refused within its bytes; a request read gives its event, host,
// suggestions, activity text and decision line, and the decision line is
// JSON that reads back.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "coeur/app/claude_code/evenement_crochet.hpp"
#include "donnees/foundation_json/lecture.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille) {
  using namespace orvath::coeur::claude_code;
  const std::string_view ligne(reinterpret_cast<const char*>(octets), taille);
  auto requete = lire_requete_crochet(ligne);
  if (!requete) return 0;
  (void)lire_hote(requete->evenement);
  const auto suggestions = suggestions_de_l_evenement(requete->evenement);
  if (auto evenement = lire_evenement_crochet(requete->evenement)) (void)activite_d_outil(*evenement);
  for (bool refuse : {false, true}) {
    const std::string decision = ligne_de_decision(refuse, suggestions);
    if (decision.empty() || decision.back() != '\n') std::abort();
    if (!orvath::donnees::lire_valeur_octets(std::string_view(decision).substr(0, decision.size() - 1))) std::abort();
  }
  return 0;
}
