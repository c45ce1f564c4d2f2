#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "coeur/fil/contexte_du_maitre.hpp"

namespace orvath::coeur {

class EtatDesCommunautes;

// Small callables handed to services built far from the change feed or the
// master: each holds one copy (of the feed, or of the master context) and
// does one thing when called. Every form of call does the same work; calling
// an rvalue drops the held copy afterwards.

// Marks the given topic; usable from any thread.
class MarqueurDuFil {
 public:
  explicit MarqueurDuFil(FilDesSujets flux) : flux_(std::move(flux)) {}
  void operator()(std::string_view sujet) const& { flux_.signaler(sujet); }
  void operator()(std::string_view sujet) && {
    FilDesSujets flux = std::move(flux_);
    flux.signaler(sujet);
  }

 private:
  FilDesSujets flux_;
};

// Marks "messages"; usable from any thread.
class MarqueurMessages {
 public:
  explicit MarqueurMessages(FilDesSujets flux) : flux_(std::move(flux)) {}
  void operator()() const& { flux_.signaler("messages"); }
  void operator()() && {
    FilDesSujets flux = std::move(flux_);
    flux.signaler("messages");
  }

 private:
  FilDesSujets flux_;
};

// Marks the given topic on the feed of a master context; master thread only.
class MarqueurDuMaitre {
 public:
  explicit MarqueurDuMaitre(ContexteDuMaitre contexte) : contexte_(std::move(contexte)) {}
  void operator()(std::string_view sujet) const& { contexte_.flux.signaler(sujet); }
  void operator()(std::string_view sujet) && {
    ContexteDuMaitre contexte = std::move(contexte_);
    contexte.flux.signaler(sujet);
  }

 private:
  ContexteDuMaitre contexte_;
};

// Gives a copy of the master state's community state handle, or nothing
// before the communities were built; master thread only.
class EtatDesCommunautesDuMaitre {
 public:
  explicit EtatDesCommunautesDuMaitre(ContexteDuMaitre contexte) : contexte_(std::move(contexte)) {}
  std::shared_ptr<EtatDesCommunautes> operator()() const&;
  std::shared_ptr<EtatDesCommunautes> operator()() &&;

 private:
  ContexteDuMaitre contexte_;
};

// When the communities are built, asks their live link to start (it starts
// once; later requests do nothing); before that, nothing. Master thread only.
class BrancherCommunautes {
 public:
  explicit BrancherCommunautes(ContexteDuMaitre contexte) : contexte_(std::move(contexte)) {}
  void operator()() const&;
  void operator()() &&;

 private:
  ContexteDuMaitre contexte_;
};

}  // namespace orvath::coeur
