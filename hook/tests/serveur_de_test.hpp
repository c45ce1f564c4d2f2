#pragma once
// A small hook socket server for the tests, following the desktop side of
// the contract: it accepts only peers of its own user, reads one request
// line (4,096-byte receives, up to the first line feed, at most 1,100,000
// bytes, 2-second time-outs), records it and writes the configured answer
// before closing. The answer is written as it is: "{}\n" for no decision,
// nothing at all for an event that needs no answer.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvath::hook::essai {

class ServeurDeTest {
 public:
  // Listens on `chemin` (its folder must exist); `backlog` as listen() takes it.
  explicit ServeurDeTest(std::string chemin, std::string reponse = {}, int backlog = 16);
  ~ServeurDeTest();
  ServeurDeTest(const ServeurDeTest&) = delete;
  ServeurDeTest& operator=(const ServeurDeTest&) = delete;

  // Accepting stops: connections wait in the listen queue.
  void suspendre();

  // The request lines received so far, after waiting up to `delai` for at
  // least `combien` of them.
  std::vector<std::string> lignes(std::size_t combien = 1,
                                  std::chrono::milliseconds delai = std::chrono::seconds(10));
  std::size_t connexions() const;

  const std::string& chemin() const { return chemin_; }

 private:
  void servir();

  std::string chemin_;
  std::string reponse_;
  int fd_ = -1;
  bool arret_ = false;
  bool suspendu_ = false;
  std::size_t connexions_ = 0;
  std::vector<std::string> lignes_;
  mutable std::mutex verrou_;
  std::condition_variable signal_;
  std::thread fil_;
};

}  // namespace orvath::hook::essai
