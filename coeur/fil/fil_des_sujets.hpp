#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "coeur/fil/poignee_reseau.hpp"

namespace orvath::coeur {

// Receives one delivered topic at a time, on the network thread.
using AbonneDuFil = std::function<void(std::string_view sujet)>;

inline constexpr std::chrono::nanoseconds delai_du_fil = std::chrono::milliseconds(16);

// The change feed: any thread marks topics changed; the feed drops a repeat
// of a topic still waiting and, one delay after the first mark, hands each
// waiting topic once to the subscriber, in the order of first marks, on the
// network thread. A small value: copies share the pending state and the
// subscriber.
class FilDesSujets {
 public:
  FilDesSujets() = default;
  FilDesSujets(PoigneeReseau reseau, AbonneDuFil abonne, std::chrono::nanoseconds delai = delai_du_fil);

  // Marks `sujet` changed; never waits but for the short lock "sujets".
  void signaler(std::string_view sujet) const;

  std::chrono::nanoseconds delai() const noexcept { return delai_; }
  const PoigneeReseau& reseau() const noexcept { return reseau_; }

 private:
  struct EnAttente {
    std::mutex verrou;  // "sujets"
    std::vector<std::string> sujets;
    bool livraison_prevue = false;
  };
  static boost::asio::awaitable<void> livrer_sujets(std::chrono::nanoseconds delai,
                                                    std::shared_ptr<EnAttente> attente,
                                                    std::shared_ptr<const AbonneDuFil> abonne);

  PoigneeReseau reseau_;
  std::chrono::nanoseconds delai_ = delai_du_fil;
  std::shared_ptr<EnAttente> attente_;
  std::shared_ptr<const AbonneDuFil> abonne_;
};

inline void signaler_sujet(const FilDesSujets& flux, std::string_view sujet) { flux.signaler(sujet); }

}  // namespace orvath::coeur
