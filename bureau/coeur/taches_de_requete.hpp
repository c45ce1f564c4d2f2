#pragma once

// The request tasks of the host: requests the screens send without waiting
// for a redraw. Each runs the request through the host's request runner
// (posted to the master thread, its answer awaited) on the core
// environment's worker threads, logs a failure, and makes stale the cached
// answers of the request's family. A failed request never raises anything
// to the screens: it is logged, or returned as a text.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bureau/coeur/cache_des_requetes.hpp"
#include "bureau/coeur/sujets_changes.hpp"
#include "coeur/fil/canal_bloquant.hpp"
#include "coeur/fil/un_coup.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::bureau {

struct ContexteDesRequetes {
  // Runs one request on the core and gives its answer (an object with
  // "erreur" when it failed).
  std::function<donnees::ValeurRequete(const std::string& nom, const donnees::ValeurRequete& arguments)>
      executer_requete;
  // Appends one line to the host log.
  std::function<void(std::string_view)> journaliser;
  std::shared_ptr<CacheDesRequetes> cache;
  std::shared_ptr<SujetsChanges> sujets;
};

struct RequeteDuHote {
  std::string nom;
  donnees::ValeurRequete arguments = donnees::ValeurRequete::objet();
};

// Fire and forget: an "erreur" text in the answer is logged as
// "{nom} : {erreur}" (and as a warning of "orvath::coeur::ecrans"); the
// family goes stale whatever the answer.
void requete_sans_reponse(const ContexteDesRequetes& contexte, const RequeteDuHote& requete);

// The same, then the whole answer goes on the channel; nobody waiting any
// more drops it without error.
void requete_avec_reponse(const ContexteDesRequetes& contexte, const RequeteDuHote& requete,
                          const coeur::fil::CanalBloquant<donnees::ValeurRequete>::Envoyeur& envoi);

// Sign-out and account deletion: runs `nom` with {}, makes the family
// "compte" stale and marks "reglages" whatever the answer, then completes
// the cell with the text to show: the "erreur" text, else the "probleme"
// text, else nothing, and nothing either when the answer's "phase" is
// "vide" (the account left this device: the request went through).
void requete_de_compte(const ContexteDesRequetes& contexte, const std::string& nom,
                       coeur::fil::UnCoup<std::optional<std::string>>::Envoyeur cellule);

// The text shown for an account answer, by the rule above.
std::optional<std::string> texte_de_reponse_de_compte(const donnees::ValeurRequete& reponse);

}  // namespace orvath::bureau
