#pragma once

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "coeur/branchements_du_maitre.hpp"
#include "coeur/etat_du_maitre.hpp"
#include "coeur/fil/canal_async.hpp"
#include "coeur/fil/canal_bloquant.hpp"
#include "coeur/fil/contexte_du_maitre.hpp"
#include "coeur/fil/erreur_fatale.hpp"
#include "coeur/fil/fil_nomme.hpp"
#include "coeur/fil/taches_locales.hpp"
#include "coeur/fil/un_coup.hpp"

namespace orvath::coeur {

// The texts of the master's fatal errors.
inline constexpr std::string_view texte_tache_du_maitre_perdue = "la tâche du fil maître a paniqué";
inline constexpr std::string_view texte_maitre_arrete = "le fil maître est arrêté";
inline constexpr std::string_view texte_maitre_s_attend = "le fil maître ne s'attend pas lui-même : Maitre::lancer";

// The master handle: one per started core, shared by every thread. All of it
// is safe to use from any thread; the master state itself is reached only
// from jobs and tasks on the master thread.
class Maitre {
 public:
  struct Parametres {
    std::filesystem::path dossier;
    std::shared_ptr<PlateformeDuBureau> plateforme;
    std::shared_ptr<Horloge> horloge;
    ConfigRelais config_relais;
    std::shared_ptr<donnees::Magasin> magasin;
    std::shared_ptr<ServiceDeVersion> version;
    AbonneDuFil abonne;
    std::shared_ptr<const BranchementsDuMaitre> branchements;
  };

  // Starts the network thread "orvath-reseau" (and waits for its runtime's
  // handle), the reserve workers "orvath-reserve-0" to "-2" and the master
  // thread "orvath-maitre", each with a 32 MiB stack, and builds the change
  // feed. Fatal errors: "le fil du réseau", "la poignée du réseau", "un fil
  // de la réserve", "le fil maître".
  static std::shared_ptr<Maitre> lancer(Parametres parametres);

  ~Maitre();
  Maitre(const Maitre&) = delete;
  Maitre& operator=(const Maitre&) = delete;

  // Posts a job; never waits. Fatal on the master thread itself
  // ("le fil maître ne s'attend pas lui-même : Maitre::lancer") and once the
  // master thread has stopped ("le fil maître est arrêté").
  void poster(TacheDuMaitre tache) const;

  const FilDesSujets& flux() const noexcept { return flux_; }
  const PoigneeReseau& reseau() const noexcept { return reseau_; }
  const ExpediteurReserve& reserve() const noexcept { return reserve_; }
  IdentiteDeFil identite_du_maitre() const noexcept { return identite_maitre_; }
  bool drapeau_de_requete() const noexcept { return drapeau_de_requete_; }

  // The registration slot of the desktop host's handle, filled once with a
  // weak reference that it keeps: true when this call filled it; a slot
  // already filled keeps its earlier value, even when that object is gone.
  bool inscrire_hote(std::weak_ptr<const void> hote);
  // The registered host's handle; empty when the slot is unfilled or its
  // object is gone.
  std::shared_ptr<const void> hote_inscrit() const;

  // For tests only: closes the job channel and waits for the master thread
  // (after the jobs still queued), stops the network thread and waits for
  // it, then closes the reserve and waits for its workers. The caller must
  // hold no other sender of the reserve.
  void arreter_et_joindre();

 private:
  Maitre() = default;

  FilDesSujets flux_;
  PoigneeReseau reseau_;
  ExpediteurReserve reserve_;
  mutable std::mutex verrou_taches_;
  std::optional<fil::CanalAsync<TacheDuMaitre>::Envoyeur> taches_;
  IdentiteDeFil identite_maitre_;
  std::mutex verrou_fils_;
  std::vector<FilNomme> fils_;  // the master thread, then the network thread
  std::vector<FilNomme> fils_reserve_;
  std::mutex verrou_arret_;
  std::optional<fil::Signal::Envoyeur> arret_reseau_;
  bool drapeau_de_requete_ = true;
  mutable std::mutex verrou_hote_;
  std::optional<std::weak_ptr<const void>> hote_;
};

namespace detail_maitre {

// Calls the builder in the job, on the master thread, and places the work it
// made. The builder is kept on the heap for as long as the task runs, so a
// builder that is itself a capturing lambda coroutine keeps its captures.
template <class Fabrique, class Suite>
void placer(Fabrique fabrique, ContexteDuMaitre contexte, Suite suite) {
  auto constructeur = std::make_unique<Fabrique>(std::move(fabrique));
  auto travail = (*constructeur)(std::move(contexte));
  lancer_sur_fil_maitre(suite(std::move(constructeur), std::move(travail)));
}

template <class Fabrique>
using ResultatDe = typename std::invoke_result_t<Fabrique&, ContexteDuMaitre>::value_type;

template <class R>
boost::asio::awaitable<R> attendre_la_reponse(typename fil::UnCoup<R>::Recepteur reception) {
  std::optional<R> resultat = co_await reception.recevoir();
  if (!resultat) erreur_fatale(texte_tache_du_maitre_perdue);
  co_return std::move(*resultat);
}

}  // namespace detail_maitre

// Has the master thread build, with `fabrique(contexte)`, a local task and
// place it, and blocks the calling thread until it is placed (not until it
// ends). The builder runs in the job: what it does before returning the task
// is done when the poster resumes. Fatal "la tâche du fil maître a paniqué"
// when the job is dropped unrun.
template <class Fabrique>
void sur_fil_maitre_bloquant(const Maitre& maitre, Fabrique fabrique) {
  auto canal = fil::CanalBloquant<std::monostate>::creer();
  maitre.poster([fabrique = std::move(fabrique), accuse = std::move(canal.first)](ContexteDuMaitre contexte) mutable {
    detail_maitre::placer(std::move(fabrique), std::move(contexte),
                          [](std::unique_ptr<Fabrique> constructeur, boost::asio::awaitable<void> travail) {
                            return [](std::unique_ptr<Fabrique>, boost::asio::awaitable<void> t)
                                       -> boost::asio::awaitable<void> { co_await std::move(t); }(
                                std::move(constructeur), std::move(travail));
                          });
    (void)accuse.envoyer({});  // a poster that left is no concern
  });
  if (!canal.second.recevoir()) erreur_fatale(texte_tache_du_maitre_perdue);
}

// Has the master thread place the work that `fabrique(contexte)` makes and
// blocks the calling thread until the work's result comes back.
template <class Fabrique>
auto attendre_sur_fil_maitre(const Maitre& maitre, Fabrique fabrique) -> detail_maitre::ResultatDe<Fabrique> {
  using R = detail_maitre::ResultatDe<Fabrique>;
  using Envoyeur = typename fil::CanalBloquant<R>::Envoyeur;
  auto canal = fil::CanalBloquant<R>::creer();
  maitre.poster([fabrique = std::move(fabrique), envoi = std::move(canal.first)](ContexteDuMaitre contexte) mutable {
    detail_maitre::placer(std::move(fabrique), std::move(contexte),
                          [&envoi](std::unique_ptr<Fabrique> constructeur, boost::asio::awaitable<R> travail) {
                            return [](std::unique_ptr<Fabrique>, boost::asio::awaitable<R> t,
                                      Envoyeur e) -> boost::asio::awaitable<void> {
                              R resultat = co_await std::move(t);
                              (void)e.envoyer(std::move(resultat));
                            }(std::move(constructeur), std::move(travail), std::move(envoi));
                          });
  });
  std::optional<R> resultat = canal.second.recevoir();
  if (!resultat) erreur_fatale(texte_tache_du_maitre_perdue);
  return std::move(*resultat);
}

namespace detail_maitre {
// Posts the job built by `fabrique` to the master thread; its result goes
// to `envoi`.
template <class Fabrique>
void poster_avec_reponse(const Maitre& maitre, Fabrique fabrique,
                         typename fil::UnCoup<ResultatDe<Fabrique>>::Envoyeur envoi) {
  using R = ResultatDe<Fabrique>;
  using Envoyeur = typename fil::UnCoup<R>::Envoyeur;
  maitre.poster([fabrique = std::move(fabrique), envoi = std::move(envoi)](ContexteDuMaitre contexte) mutable {
    placer(std::move(fabrique), std::move(contexte),
           [&envoi](std::unique_ptr<Fabrique> constructeur, boost::asio::awaitable<R> travail) {
             return [](std::unique_ptr<Fabrique>, boost::asio::awaitable<R> t,
                       Envoyeur e) -> boost::asio::awaitable<void> {
               R resultat = co_await std::move(t);
               e.envoyer(std::move(resultat));
             }(std::move(constructeur), std::move(travail), std::move(envoi));
           });
  });
}
}  // namespace detail_maitre

// Has the master thread place the work that `fabrique(contexte)` makes and
// awaits its result without blocking, on the caller's runtime. The job is
// posted at the call. When the caller gives up waiting (its coroutine is
// dropped) the work still runs to its end and its result is dropped.
template <class Fabrique>
auto sur_fil_maitre(const Maitre& maitre, Fabrique fabrique)
    -> boost::asio::awaitable<detail_maitre::ResultatDe<Fabrique>> {
  using R = detail_maitre::ResultatDe<Fabrique>;
  auto canal = fil::UnCoup<R>::creer();
  detail_maitre::poster_avec_reponse(maitre, std::move(fabrique), std::move(canal.first));
  return detail_maitre::attendre_la_reponse<R>(std::move(canal.second));
}

// The master-thread work of one named request of the bridge, to give to
// one of the waits above. An argument text that is empty or only ASCII
// white space is sent as "{}"; any other is sent unchanged.
class TravailDeRequete {
 public:
  TravailDeRequete(const Maitre& maitre, std::string nom, std::string arguments);
  // Runs once: the request is handed over to the bridge's task.
  boost::asio::awaitable<std::string> operator()(ContexteDuMaitre contexte);

 private:
  RequeteNommee requete_;
};

// Runs one named request of the bridge on the master thread and awaits its
// answer text.
boost::asio::awaitable<std::string> requete_nommee(const Maitre& maitre, std::string nom, std::string arguments);

// On the master thread: whether the master state holds the messaging
// engine's slot.
boost::asio::awaitable<bool> moteur_installe(ContexteDuMaitre contexte);

// Whether the master state holds the messaging engine's slot.
boost::asio::awaitable<bool> coeur_pret(const Maitre& maitre);

// The argument text `requete_nommee` sends for `arguments`.
std::string arguments_de_requete(std::string arguments);

}  // namespace orvath::coeur
