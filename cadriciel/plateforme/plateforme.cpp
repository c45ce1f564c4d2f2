#include "cadriciel/plateforme/plateforme.hpp"

#include <cstdlib>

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
  const char* affichage = std::getenv("DISPLAY");
  if (affichage == nullptr || *affichage == '\0')
    return std::unexpected(Erreur{"aucun affichage : la variable DISPLAY est vide"});
  auto x11 = x11::PlateformeX11::ouvrir(affichage);
  if (!x11) return std::unexpected(x11.error());
  return std::unique_ptr<Plateforme>(std::move(*x11));
}

}  // namespace orvath::cadriciel::plateforme
