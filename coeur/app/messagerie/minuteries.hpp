// The message timers: the work of the open account that no request
// triggers. Two tasks of the master thread, started once per core with the
// first account and running for the life of the core:
//
// - the main task ticks: without an account every second; with one it
//   takes the account over at its first tick (from then on saves are
//   debounced, 0.8 s after the first change of a burst), keeps a relay
//   direct link for it, runs the due save and records the received ranks
//   that the save released, marks the topics other code asked for, and
//   sleeps until the next deadline (at least 0.2 s, at most 15 s). It only
//   tries the messaging state's lock: a busy state is tried again 0.2 s
//   later. In the foreground it stamps this device in the directory every
//   4 hours (checked every 15 s) once the account's verified device list
//   holds it. It wakes early on its own signal and on the account's;
// - the direct link's event task takes the link's events in order: the
//   link coming up, or the relay announcing mail, runs the account's
//   catch-up; a pushed envelope is opened without the lock and applied
//   under it; community events are dropped until communities exist.
//
//   auto m = lancer_minuteries(place, parametres);   // master thread
//   changer_premier_plan(*m, false, reseau);          // "app.arrierePlan"
//
// Master thread only; the direct link itself runs on the network thread
// and reports through the link channel.
#pragma once

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "coeur/app/messagerie/place_de_la_messagerie.hpp"
#include "coeur/app/messagerie/signal_de_reveil.hpp"
#include "coeur/relais/liaison_directe.hpp"

namespace orvath::coeur {

// The timers' shared handle, kept by the core's master state and the two
// tasks.
class Minuteries {
 public:
  // Wakes the main task; a notification while it is busy is kept once.
  messagerie::SignalDeReveil reveil;
  // The open account's direct link (built by the main task).
  std::optional<relais::LiaisonDirecte> liaison;
  // The application is in the foreground.
  bool premier_plan = true;
  // Ends the main task at its next wake-up.
  bool arret = false;
  // Called when the direct link comes up (the communities join it).
  std::function<void()> contexte;
  // The link reported itself ready.
  bool liaison_connectee = false;

  // Whether the direct link is live.
  bool direct_pret() const noexcept { return liaison_connectee && premier_plan && liaison.has_value() && !arret; }
};

}  // namespace orvath::coeur

namespace orvath::coeur::messagerie {

inline constexpr std::chrono::milliseconds delai_minimal{200};
inline constexpr std::chrono::seconds delai_sans_compte{1};
inline constexpr std::chrono::seconds delai_maximal{15};
inline constexpr std::chrono::seconds periode_de_presence{15};
inline constexpr std::chrono::seconds periode_de_verification{15};
// The age at which this device's stamp in the directory is renewed.
inline constexpr std::int64_t age_du_tampon_ms = 14'400'000;

// Runs work on the network thread (the direct link is started, restarted
// and cut there).
using SurLeReseau = std::function<void(boost::asio::awaitable<void>)>;

struct ParametresDesMinuteries {
  // Marks a change-feed topic.
  std::function<void(std::string_view)> signaler;
  SurLeReseau reseau;
  // The link's log lines ("direct : ...").
  std::function<void(std::string_view)> noter;
  // The direct link's timings (tests shrink them).
  relais::ReglagesDeLiaison reglages;
};

// The wait before the next tick of an open account, from the account's
// deadlines at `maintenant`: the earliest of the save deadline, the last
// presence pass + 15 s and the last own-device check + 15 s, raised to
// 0.2 s and lowered to 15 s.
std::chrono::steady_clock::duration prochain_delai(const ContexteMessagerie& compte,
                                                   std::chrono::steady_clock::time_point maintenant,
                                                   std::chrono::steady_clock::time_point derniere_presence,
                                                   std::optional<std::chrono::steady_clock::time_point> derniere_verification);

// Makes the handle and starts both tasks on the master thread's local task
// set. Once per core.
std::shared_ptr<Minuteries> lancer_minuteries(std::shared_ptr<PlaceDeLaMessagerie> place,
                                              ParametresDesMinuteries parametres);

// The foreground switch: records the flag, then restarts ("premier plan")
// or cuts the direct link when one is held.
void changer_premier_plan(Minuteries& minuteries, bool premier_plan, const SurLeReseau& reseau);

}  // namespace orvath::coeur::messagerie
