#include "bureau/coeur/etat_du_compte.hpp"

#include "bureau/coeur/attente_du_maitre.hpp"

namespace orvath::bureau {

boost::asio::awaitable<LectureDeLEtat> lire_etat_du_compte(const coeur::Maitre& maitre, ArretDuCoeur& arret) {
  auto operation = requete_sauf_arret(maitre, arret, "compte.etat", "{}");
  const std::optional<std::string> reponse = co_await std::move(operation);
  LectureDeLEtat lecture;
  if (!reponse) {
    lecture.arrete = true;
    co_return lecture;
  }
  if (auto valeur = donnees::lire_json_general(*reponse)) lecture.etat = std::move(*valeur);
  co_return lecture;
}

std::optional<std::string> erreur_du_compte_ferme(const std::optional<donnees::ValeurRequete>& etat) {
  if (!etat || !etat->est_objet()) return std::nullopt;
  const auto* probleme = etat->trouver("probleme");
  if (probleme == nullptr || !probleme->est_texte()) return std::nullopt;
  return std::string(texte_compte_ne_s_ouvre_pas) + probleme->texte();
}

}  // namespace orvath::bureau
