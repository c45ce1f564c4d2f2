#pragma once

#include <string>
#include <string_view>

namespace orvath::coeur {

// The program's version text.
inline constexpr std::string_view version_du_programme = "20261210.1";
// The product's version, beside the build number in crash records.
inline constexpr std::string_view version_du_produit = "1.0.0";

// Gives the program's version; shared by reference with the master state.
class ServiceDeVersion {
 public:
  virtual ~ServiceDeVersion() = default;
  virtual std::string version() const = 0;
};

// The version service of the program itself.
class VersionDuProgramme final : public ServiceDeVersion {
 public:
  std::string version() const override { return std::string(version_du_programme); }
};

}  // namespace orvath::coeur
