#pragma once
// The desktop host's handle of the started core: what the host's tasks
// reach the core through. Shared by reference counting; long-lived tasks
// hold it weakly, so that it ends with the core.

#include <memory>

namespace orvath::coeur {
class Maitre;
}

namespace orvath::bureau {

struct HoteDuCoeur {
  // The core's master-thread handle.
  std::shared_ptr<coeur::Maitre> maitre;
};

}  // namespace orvath::bureau
