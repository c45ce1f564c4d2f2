#include "cadriciel/plateforme/plateforme.hpp"

#include <cstdlib>

#include "cadriciel/plateforme/wayland/plateforme_wayland.hpp"
#include "cadriciel/plateforme/x11/plateforme_x11.hpp"

namespace orvath::cadriciel::plateforme {

std::optional<Ecran> Plateforme::ecran_principal() const {
  const auto liste = ecrans();
  for (const auto& e : liste)
    if (e.principal) return e;
  if (!liste.empty()) return liste.front();
  return std::nullopt;
}

std::expected<std::unique_ptr<Plateforme>, Erreur> ouvrir_plateforme() {
  // Wayland when WAYLAND_DISPLAY names a compositor that answers; X11
  // when only DISPLAY names a display, or the compositor does not answer.
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* affichage = std::getenv("DISPLAY");
  std::optional<Erreur> erreur_wayland;
  if (wayland != nullptr && *wayland != '\0') {
    auto w = wayland::PlateformeWayland::ouvrir(std::string(wayland));
    if (w) return std::unique_ptr<Plateforme>(std::move(*w));
    erreur_wayland = w.error();
  }
  if (affichage == nullptr || *affichage == '\0') {
    if (erreur_wayland) return std::unexpected(*erreur_wayland);
    return std::unexpected(Erreur{"aucun affichage : les variables WAYLAND_DISPLAY et DISPLAY sont vides"});
  }
  auto x11 = x11::PlateformeX11::ouvrir(affichage);
  if (!x11) return std::unexpected(x11.error());
  return std::unique_ptr<Plateforme>(std::move(*x11));
}

}  // namespace orvath::cadriciel::plateforme
