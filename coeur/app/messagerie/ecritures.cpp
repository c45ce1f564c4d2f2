#include "coeur/app/messagerie/ecritures.hpp"

#include <algorithm>

#include "donnees/foundation_json/uuid.hpp"

namespace orvath::coeur::messagerie {

std::vector<Identifiant16> personnes_qui_ecrivent(EtatMessagerie& etat, const Identifiant16& conversation,
                                                  std::chrono::steady_clock::time_point maintenant) {
  auto& signaux = etat.ecritures[conversation];
  std::vector<Identifiant16> personnes;
  for (auto it = signaux.begin(); it != signaux.end();) {
    const auto ecoule = it->second > maintenant ? std::chrono::steady_clock::duration::zero() : maintenant - it->second;
    if (ecoule >= delai_d_ecriture) {
      it = signaux.erase(it);
    } else {
      personnes.push_back(it->first);
      ++it;
    }
  }
  std::sort(personnes.begin(), personnes.end());
  return personnes;
}

std::map<std::string, std::vector<Identifiant16>> conversations_ou_l_on_ecrit(
    EtatMessagerie& etat, std::chrono::steady_clock::time_point maintenant) {
  std::vector<Identifiant16> conversations;
  conversations.reserve(etat.ecritures.size());
  for (const auto& entree : etat.ecritures) conversations.push_back(entree.first);
  std::map<std::string, std::vector<Identifiant16>> resultat;
  for (const Identifiant16& c : conversations) {
    auto personnes = personnes_qui_ecrivent(etat, c, maintenant);
    if (!personnes.empty()) resultat.emplace(donnees::uuid_en_texte(c), std::move(personnes));
  }
  return resultat;
}

}  // namespace orvath::coeur::messagerie
