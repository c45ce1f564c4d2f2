#include "coeur/app/messagerie/profil_synchro.hpp"

#include <string>
#include <string_view>

#include "donnees/requete/valeur_requete.hpp"
#include "protocole/json.hpp"

namespace orvath::coeur::messagerie {

namespace {

std::optional<donnees::ValeurRequete> objet_json(const std::vector<std::uint8_t>& octets) {
  auto v = donnees::lire_json_general(
      std::string_view(reinterpret_cast<const char*>(octets.data()), octets.size()));
  if (!v || !v->est_objet()) return std::nullopt;
  return std::move(*v);
}

}  // namespace

std::vector<std::uint8_t> fusionner_profil_recu(const std::vector<std::uint8_t>& nouveaux,
                                                const std::vector<std::uint8_t>& recus) {
  auto nouvel = objet_json(nouveaux);
  auto ancien = objet_json(recus);
  if (!nouvel || !ancien) return nouveaux;
  for (const auto& [cle, valeur] : nouvel->membres()) ancien->inserer(cle, valeur);
  std::string sortie;
  protocole::ecrire_json_canonique_echappe(*ancien, sortie);
  return {sortie.begin(), sortie.end()};
}

pont::EntreesDeDomaine exporter_profil_synchro(
    const std::optional<std::vector<std::uint8_t>>& profil,
    const std::optional<std::vector<std::uint8_t>>& derniers_recus) {
  pont::EntreesDeDomaine entrees;
  if (!profil) return entrees;
  entrees.emplace("moi", derniers_recus ? fusionner_profil_recu(*profil, *derniers_recus) : *profil);
  return entrees;
}

}  // namespace orvath::coeur::messagerie
