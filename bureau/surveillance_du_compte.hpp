#pragma once
// The account watcher of the running program: every 3 seconds it asks the
// core for "compte.etat"; once the answer's "phase" is "vide" (this device
// holds no account any more: removed or deleted from another device), it
// logs a warning, starts a new copy of the program one second later
// through "/bin/sh -c 'sleep 1; exec "$0" "$@"'" with the same arguments
// (the new copy opens on the welcome page), and quits this one. Any other
// answer, or a failed request, is asked again 3 seconds later. It reacts
// once.
//
//   auto s = SurveillantDuCompte::lancer({demander, relancer, quitter});
//   ...   // the program runs
//   s.reset();   // stops and joins the watcher

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "coeur/fil/fil_nomme.hpp"

namespace orvath::bureau {

inline constexpr std::string_view texte_compte_parti =
    "le compte n'est plus sur cet appareil : Orvath se relance sur l'accueil";

// Whether a "compte.etat" answer is an object whose "phase" is "vide".
bool compte_parti(std::string_view reponse);

struct SurveillanceDuCompte {
  // The answer of "compte.etat" with {}, nothing when the request failed.
  std::function<std::optional<std::string>()> demander_etat;
  std::function<void()> relancer;
  std::function<void()> quitter;
  std::chrono::milliseconds periode{3000};
};

class SurveillantDuCompte {
 public:
  // The watcher on a thread of its own; nothing when the thread cannot
  // start (the program then runs without it).
  static std::unique_ptr<SurveillantDuCompte> lancer(SurveillanceDuCompte surveillance);
  // Stops the watcher (a wait ends at once) and joins its thread.
  ~SurveillantDuCompte();
  SurveillantDuCompte(const SurveillantDuCompte&) = delete;
  SurveillantDuCompte& operator=(const SurveillantDuCompte&) = delete;

 private:
  SurveillantDuCompte() = default;
  void surveiller(SurveillanceDuCompte surveillance);

  std::mutex mutex_;  // "surveillance"
  std::condition_variable reveil_;
  bool arret_ = false;
  std::optional<coeur::FilNomme> fil_;
};

// Starts, without waiting for it, "/bin/sh" with "-c", "sleep 1; exec
// \"$0\" \"$@\"", the running executable's path and `arguments` (those the
// process received after its own name). Nothing when the path cannot be
// read or the shell cannot start.
void relancer_le_programme(std::span<const std::string> arguments);

}  // namespace orvath::bureau
