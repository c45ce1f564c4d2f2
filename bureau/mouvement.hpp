#pragma once

// Whether the desktop asks for less motion: GNOME's "enable-animations"
// setting, read once at start off the GUI thread, becomes the kit theme's
// reduced-motion flag (one flag: the theme's).
//
//   mouvement_du_systeme(app);   // at start, after the theme is installed

#include <atomic>
#include <memory>

#include "cadriciel/cadre/app/application.hpp"
#include "coeur/fil/fil_nomme.hpp"

namespace orvath::bureau {

// True when "gsettings get org.gnome.desktop.interface enable-animations"
// ends well and prints "false" (white space trimmed); false when the
// program is missing, fails, or prints anything else.
bool animations_systeme_coupees();

// The application's global: the probe's answer once it came.
struct MouvementDuSysteme {
  std::shared_ptr<std::atomic<bool>> coupe = std::make_shared<std::atomic<bool>>(false);
  // Set while the application lives; the probe's report checks it.
  std::shared_ptr<std::atomic<bool>> vivante = std::make_shared<std::atomic<bool>>(true);
  std::shared_ptr<coeur::FilNomme> sonde;

  MouvementDuSysteme() = default;
  MouvementDuSysteme(MouvementDuSysteme&&) = default;
  MouvementDuSysteme& operator=(MouvementDuSysteme&&) = default;
  // Waits for the probe (a few milliseconds of "gsettings"), so that it
  // never outlives the application.
  ~MouvementDuSysteme();
};

// On first use creates the global and starts the probe on a thread of its
// own; its answer is stored in the flag and, on the GUI thread, set as the
// theme's reduced-motion flag. Later uses return the existing global.
MouvementDuSysteme& mouvement_du_systeme(cadriciel::cadre::Application& app);

}  // namespace orvath::bureau
