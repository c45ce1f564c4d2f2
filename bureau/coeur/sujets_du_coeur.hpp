#pragma once

// The change feed's subscriber on the host side: each core topic maps to
// one or two screen subjects; the cached answers that depend on them go
// stale and the subjects are marked, so the views re-read their data. Three
// topics first ask the host's message view to refresh itself. Called by
// the feed's delivery task, once a topic, never on the GUI thread.

#include <atomic>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>

#include "bureau/coeur/cache_des_requetes.hpp"
#include "bureau/coeur/sujets_changes.hpp"

namespace orvath::bureau {

// What the subscriber uses of the host's core handle.
class VueDuHote {
 public:
  virtual ~VueDuHote() = default;
  // Starts a background refresh of the message view and returns at once.
  virtual void rafraichir_la_vue() = 0;
  // Set by the host when it brought its view up to date itself just before
  // marking "messages"; read and cleared in one exchange here.
  std::atomic<bool> vue_deja_a_jour{false};
};

// The screen subjects of a core topic, in order; empty for a topic without
// a row (topics are compared as bytes, nothing trimmed).
std::span<const std::string_view> sujets_du_sujet_du_coeur(std::string_view sujet) noexcept;

class AbonneDuCoeur {
 public:
  AbonneDuCoeur(std::shared_ptr<CacheDesRequetes> cache, std::shared_ptr<SujetsChanges> sujets)
      : cache_(std::move(cache)), sujets_(std::move(sujets)) {}

  // The registration slot, filled once the host handle exists; the
  // subscriber keeps it weakly.
  void inscrire_le_hote(std::weak_ptr<VueDuHote> hote);

  // One delivered topic.
  void appliquer_sujets_du_coeur(std::string_view sujet);

  // The tables the subscriber works on, which the core host context of the
  // same core shares.
  const std::shared_ptr<CacheDesRequetes>& cache() const noexcept { return cache_; }
  const std::shared_ptr<SujetsChanges>& sujets() const noexcept { return sujets_; }

 private:
  std::shared_ptr<VueDuHote> hote() const;

  std::shared_ptr<CacheDesRequetes> cache_;
  std::shared_ptr<SujetsChanges> sujets_;
  mutable std::mutex verrou_;
  std::weak_ptr<VueDuHote> hote_;
};

}  // namespace orvath::bureau
