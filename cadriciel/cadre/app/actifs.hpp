#pragma once

// The application's asset source: the pictures and icons that elements ask
// for by path ("icons/x-bold.svg", "logo-clair.png") come from it. The
// program hands its own to the application at start.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvath::cadriciel::cadre {

class SourceDActifs {
 public:
  virtual ~SourceDActifs() = default;
  // The asset's bytes, borrowed for the source's lifetime; none when there
  // is no such asset. Never fails otherwise.
  virtual std::optional<std::span<const std::uint8_t>> charger(std::string_view chemin) const = 0;
  // The paths that begin with the prefix, in the source's order.
  virtual std::vector<std::shared_ptr<const std::string>> lister(std::string_view prefixe) const = 0;
};

}  // namespace orvath::cadriciel::cadre
