#include "coeur/app/communautes/niveau_de_notification.hpp"

#include <array>
#include <utility>

#include "donnees/foundation_json/de.hpp"

namespace orvath::coeur::communautes {

namespace {
constexpr std::array<std::string_view, 3> noms_des_niveaux = {"tout", "mentions", "rien"};
}  // namespace

std::string_view nom_du_niveau(NiveauDeNotification niveau) noexcept {
  return noms_des_niveaux[static_cast<std::size_t>(niveau)];
}

std::expected<NiveauDeNotification, donnees::ErreurJson> lire_niveau_de_notification(
    donnees::Valeur valeur) {
  auto variante = donnees::lire_variante(std::move(valeur));
  if (!variante) return std::unexpected(std::move(variante.error()));
  for (std::size_t i = 0; i < noms_des_niveaux.size(); ++i) {
    if (variante->nom == noms_des_niveaux[i]) return static_cast<NiveauDeNotification>(i);
  }
  return std::unexpected(donnees::erreur_variante_inconnue(variante->nom, noms_des_niveaux));
}

}  // namespace orvath::coeur::communautes
