#include "hook/decision.hpp"

#include <utility>

#include "hook/ecrivain_trie.hpp"
#include "hook/lecteur_json.hpp"

namespace orvath::hook {

std::optional<std::string> decision_depuis_reponse(std::string_view reponse) {
  auto lue = lire_json(reponse);
  if (!lue) return std::nullopt;
  Objet* objet = lue->objet();
  if (objet == nullptr) return std::nullopt;
  const Valeur* comportement = chercher(*objet, "behavior");
  const std::string* texte = comportement ? comportement->texte() : nullptr;
  if (texte == nullptr || (*texte != "allow" && *texte != "deny")) return std::nullopt;

  Objet decision;
  decision.push_back({"behavior", Valeur{*texte}});
  if (*texte == "deny") {
    decision.push_back({"message", Valeur{std::string(message_de_refus)}});
  } else {
    for (Membre& m : *objet) {
      if (m.cle != "updatedPermissions") continue;
      if (const Tableau* regles = m.valeur.tableau(); regles != nullptr && !regles->empty()) {
        decision.push_back({"updatedPermissions", std::move(m.valeur)});
      }
      break;
    }
  }
  Objet specifique;
  specifique.push_back({"decision", Valeur{std::move(decision)}});
  specifique.push_back({"hookEventName", Valeur{std::string("PermissionRequest")}});
  Objet sortie;
  sortie.push_back({"hookSpecificOutput", Valeur{std::move(specifique)}});

  std::string texte_sortie;
  texte_sortie.reserve(256);
  ecrire_json_trie(Valeur{std::move(sortie)}, texte_sortie);
  return texte_sortie;
}

}  // namespace orvath::hook
