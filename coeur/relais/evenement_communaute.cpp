#include "coeur/relais/evenement_communaute.hpp"

#include <algorithm>

#include "donnees/foundation_json/base64.hpp"

namespace orvath::coeur::relais {

namespace {

std::optional<protocole::Octets> base64_du_membre(const donnees::ValeurRequete& objet, std::string_view cle) {
  const auto* membre = objet.trouver(cle);
  if (!membre || !membre->est_texte()) return std::nullopt;
  return donnees::decoder_base64(membre->texte(), donnees::BitsRestants::DoiventEtreNuls);
}

bool vrai(const donnees::ValeurRequete& objet, std::string_view cle) {
  const auto* membre = objet.trouver(cle);
  return membre && membre->est_booleen() && membre->booleen();
}

std::optional<std::int64_t> entier(const donnees::ValeurRequete* valeur) {
  if (!valeur || !valeur->est_entier()) return std::nullopt;
  return valeur->comme_i64();
}

}  // namespace

std::optional<EvenementCommunaute> lire_evenement_communaute(const donnees::ValeurRequete& notice) {
  if (!notice.est_objet()) return std::nullopt;
  auto identifiant = base64_du_membre(notice, "communaute");
  if (!identifiant || identifiant->size() != 16) return std::nullopt;
  EvenementCommunaute evenement;
  std::ranges::copy(*identifiant, evenement.communaute.begin());

  if (vrai(notice, "etat")) {
    EvenementCommunaute::Etat etat;
    if (auto membre = base64_du_membre(notice, "membre"); membre && membre->size() == 32) {
      etat.membre.emplace();
      std::ranges::copy(*membre, etat.membre->begin());
    }
    evenement.genre = std::move(etat);
    return evenement;
  }
  if (vrai(notice, "activites")) {
    evenement.genre = EvenementCommunaute::Activites{};
    return evenement;
  }
  if (auto vocal = base64_du_membre(notice, "vocal")) {
    evenement.genre = EvenementCommunaute::Vocal{std::move(*vocal)};
    return evenement;
  }
  if (auto salon = base64_du_membre(notice, "salon")) {
    if (auto ordre = entier(notice.trouver("ordre"))) {
      EvenementCommunaute::Salon forme{std::move(*salon), *ordre, std::nullopt};
      if (const auto* porte = notice.trouver("evenement"); porte && porte->est_objet()) {
        if (entier(porte->trouver("ordre")) == ordre) forme.evenement = *porte;
      }
      evenement.genre = std::move(forme);
      return evenement;
    }
  }
  if (auto ordre = entier(notice.trouver("prive"))) {
    evenement.genre = EvenementCommunaute::Prive{*ordre};
    return evenement;
  }
  return std::nullopt;
}

}  // namespace orvath::coeur::relais
