#pragma once
// The local files that the screens draw (custom expressions, GIF previews,
// media of message cards), asked of the core by a named request whose
// answer carries "chemin" (or "erreur"). A draw never waits: a lookup
// answers at once from the cache (loading, failed or the path), and a
// missing entry starts its request in the background; when the answer
// arrives the subject "images" is marked, so the views that follow it draw
// again.
//
//   auto etat = cache.fichier("expression|" + communaute + "|" + id,
//                             "communautes.expression.fichier", std::move(arguments));
//   if (auto* chemin = std::get_if<FichierPret>(&etat)) ...
//
// Per key: absent → in progress → ready or failed. A ready path that no
// longer exists is fetched again; a failure answers failed for 20 s, then
// the next lookup retries. One request runs per key at a time. The answers
// are awaited on one worker thread of the cache (started with the first
// request, stopped with the cache), however many requests are pending; if
// that thread cannot start, the request counts as failed and is retried
// after the same delay.
//
// Lookups may come from any thread; the lock is held for the lookup, the
// file test and the store, never while a request runs.

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <variant>

#include "bureau/coeur/horloge_du_hote.hpp"
#include "bureau/coeur/pont_des_ecrans.hpp"
#include "bureau/coeur/sujets_changes.hpp"

namespace orvath::composants {

struct FichierEnChargement {
  friend bool operator==(const FichierEnChargement&, const FichierEnChargement&) = default;
};
struct FichierEnEchec {
  friend bool operator==(const FichierEnEchec&, const FichierEnEchec&) = default;
};
struct FichierPret {
  std::string chemin;
  friend bool operator==(const FichierPret&, const FichierPret&) = default;
};
using EtatDeFichier = std::variant<FichierEnChargement, FichierEnEchec, FichierPret>;

// How long a failed file is answered as failed before it is asked again.
inline constexpr std::chrono::seconds delai_avant_nouvel_essai{20};

class FichiersEnCache {
 public:
  FichiersEnCache(std::shared_ptr<bureau::PontDesEcrans> pont, std::shared_ptr<bureau::SujetsChanges> sujets,
                  std::shared_ptr<const bureau::HorlogeDuHote> horloge = bureau::horloge_du_systeme());
  // Stops the worker: pending requests are dropped unanswered.
  ~FichiersEnCache();
  FichiersEnCache(const FichiersEnCache&) = delete;
  FichiersEnCache& operator=(const FichiersEnCache&) = delete;

  // The file under `cle` (a text that names the file), asked with the
  // request `nom_requete` and its JSON `arguments` when it is needed.
  EtatDeFichier fichier(std::string_view cle, std::string_view nom_requete, donnees::ValeurRequete arguments);

 private:
  struct Interieur;
  std::shared_ptr<Interieur> interieur_;
};

// The entry an answer leaves: ready with a non-empty "chemin", failed
// otherwise; `raison` gets the logged reason of a failure (the "erreur"
// text, or "pas de fichier").
EtatDeFichier etat_de_la_reponse(const std::optional<donnees::ValeurRequete>& reponse, std::string& raison);

}  // namespace orvath::composants
