#pragma once

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <boost/asio/awaitable.hpp>

namespace boost::asio {
class io_context;
}

namespace orvath::coeur {

// Places `tache` in the master thread's set of local tasks and returns at
// once: the task starts after the job or task that placed it has returned
// or is waiting, and tasks placed one after another start in that order.
// Nobody can await or cancel it; it ends when its work completes or when the
// master thread ends (then it is dropped where it stands). Must be called on
// the master thread from a master job or a local task; anywhere else it is a
// fatal error. An exception escaping the task is a fatal error.
void lancer_sur_fil_maitre(boost::asio::awaitable<void> tache);

// Whether the calling thread is running a set of local tasks.
bool ensemble_local_installe() noexcept;

// Installs `contexte` as the calling thread's set of local tasks for the
// lifetime of this object (the master thread's body does this).
class InstallationDeTachesLocales {
 public:
  explicit InstallationDeTachesLocales(boost::asio::io_context& contexte) noexcept;
  ~InstallationDeTachesLocales();
  InstallationDeTachesLocales(const InstallationDeTachesLocales&) = delete;
  InstallationDeTachesLocales& operator=(const InstallationDeTachesLocales&) = delete;

 private:
  boost::asio::io_context* precedent_;
};

}  // namespace orvath::coeur
