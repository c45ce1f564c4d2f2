#pragma once

// The set of screen subjects marked since the last delivery: names ordered
// byte-wise, each once, behind the lock "les sujets". Marking wakes the
// subject listener through a signal that keeps one pending wake-up when
// nobody waits. Callable from any thread; never fails.

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace orvath::bureau {

class SujetsChanges {
 public:
  // Inserts a copy of the name (a name already there stays once), then
  // wakes the listener.
  void marquer_sujet(std::string_view sujet);
  // Takes the whole set, leaving it empty.
  std::set<std::string, std::less<>> prendre();
  // Waits for a wake-up (one that came while nobody waited counts).
  void attendre_reveil();

 private:
  std::mutex verrou_;
  std::set<std::string, std::less<>> sujets_;
  std::mutex verrou_reveil_;
  std::condition_variable reveil_;
  bool reveil_en_attente_ = false;
};

}  // namespace orvath::bureau
