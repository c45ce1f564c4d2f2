#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "tests/soutien/dossier_temporaire.hpp"
#include "processus.hpp"

namespace orvath::cadriciel::plateforme::essais {

// A private weston, headless with its software renderer and its desktop
// shell, on a runtime folder of its own: the Wayland tests' compositor.
// It stops, and its folder goes, with the object.
class WestonPrive {
 public:
  // None when weston is not installed or does not start; `pourquoi` then
  // says which.
  static std::unique_ptr<WestonPrive> demarrer(std::string& pourquoi);
  ~WestonPrive();

  // The socket's full path, which wl_display_connect and WAYLAND_DISPLAY
  // take as they are.
  std::string socket() const { return (dossier_ / "orvath-essai").string(); }
  const std::filesystem::path& dossier() const { return dossier_.chemin(); }

 private:
  WestonPrive() = default;
  orvath::essais::DossierTemporaire dossier_{"orvath-wayland"};
  std::optional<Processus> weston_;
};

}  // namespace orvath::cadriciel::plateforme::essais
