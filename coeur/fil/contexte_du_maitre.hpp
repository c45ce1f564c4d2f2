#pragma once

#include <functional>
#include <memory>

#include "coeur/fil/fil_des_sujets.hpp"
#include "coeur/fil/poignee_reseau.hpp"
#include "coeur/fil/reserve.hpp"

namespace orvath::coeur {

class CelluleDuMaitre;

// What every master job and local task receives on the master thread. The
// first three parts are thread-safe and may be copied into work that runs
// elsewhere; `etat` belongs to the master thread: no copy of it, and so no
// ContexteDuMaitre, ever leaves that thread.
struct ContexteDuMaitre {
  FilDesSujets flux;
  PoigneeReseau reseau;
  ExpediteurReserve reserve;
  std::shared_ptr<CelluleDuMaitre> etat;
};

// A job for the master thread: a one-time closure that may be sent between
// threads and takes its own copy of the master context.
using TacheDuMaitre = std::move_only_function<void(ContexteDuMaitre)>;

}  // namespace orvath::coeur
