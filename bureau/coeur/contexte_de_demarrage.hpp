#pragma once
// The host's start context: the core for the flows that come before an
// account is open on this computer (the welcome screen's creation, link
// and restoration requests, the question whether an account is there), and
// the opening of the account, which turns the started core into the core
// host context that every screen then reaches.
//
//   auto acces = std::make_shared<ContexteDeDemarrage>(lanceur);
//   auto reponse = co_await acces->demander_au_coeur_demarre("compte.creer", args);
//   auto contexte = co_await acces->ouvrir_le_compte("La création a échoué.", *reponse);
//
// The core is started on first use and kept in a slot behind an
// asynchronous lock: `Vide` (never started, or the last start failed: the
// next use tries again), `Demarre` (a started core without an account
// open), `Ouvert` (handed to the account opening, whatever its outcome;
// final). Each operation holds the lock from its first step to its end, so
// callers queue in order of arrival and at most one works on the core; the
// lock is held across the start, the master-thread jobs and the requests.
//
// The operations run as tasks of the core environment, each on its own
// strand, never on the GUI thread; their requests and jobs run on the
// core's master thread. Once the core's stop is announced nothing more is
// posted and they fail with "le cœur s'arrête".

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include <boost/asio/awaitable.hpp>

#include "bureau/coeur/contexte_du_coeur.hpp"
#include "bureau/coeur/demarrage_du_coeur.hpp"
#include "coeur/fil/verrou_entre_taches.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::bureau {

inline constexpr std::string_view texte_compte_deja_ouvert = "Le compte est déjà ouvert.";

class ContexteDeDemarrage {
 public:
  // Starts the core's threads with the program's settings and its change
  // subscriber, and gives the started core once it is ready (its account
  // opening over, with or without an account), or the start's error text.
  using Lanceur = std::function<boost::asio::awaitable<std::expected<CoeurDemarre, std::string>>()>;
  // Opens the account on a started core: `ouvrir_compte_du_coeur` by default.
  using Ouvreur =
      std::function<boost::asio::awaitable<std::expected<std::shared_ptr<ContexteDuCoeur>, std::string>>(CoeurDemarre)>;

  explicit ContexteDeDemarrage(Lanceur lanceur, Ouvreur ouvreur = ouvrir_compte_du_coeur);
  ContexteDeDemarrage(const ContexteDeDemarrage&) = delete;
  ContexteDeDemarrage& operator=(const ContexteDeDemarrage&) = delete;

  // A named request run on the started core's master thread. The arguments
  // go as compact JSON; an answer that is not JSON is null; an error object
  // is an ordinary answer. "Le compte est déjà ouvert." once the core went
  // to the account.
  boost::asio::awaitable<std::expected<donnees::ValeurRequete, std::string>> demander_au_coeur_demarre(
      std::string nom, donnees::ValeurRequete arguments);

  // Whether the core holds an open account (asked on its master thread);
  // true once the core went to the account.
  boost::asio::awaitable<std::expected<bool, std::string>> compte_present();

  // Opens the account after a creation, link or restoration answered
  // `reponse`. Without an account the text comes from `reponse`: its
  // "probleme" when it has one (`texte_par_defaut` when that is not a
  // text), else its "erreur" text, else `texte_par_defaut`. With one the
  // core leaves the slot for good and the opening's outcome is given.
  boost::asio::awaitable<std::expected<std::shared_ptr<ContexteDuCoeur>, std::string>> ouvrir_le_compte(
      std::string texte_par_defaut, donnees::ValeurRequete reponse);

  // The text of a failed opening without an account, by the rule above.
  static std::string texte_sans_compte(std::string_view texte_par_defaut, const donnees::ValeurRequete& reponse);

 private:
  struct Vide {};
  struct Ouvert {};
  using Case = std::variant<Vide, CoeurDemarre, Ouvert>;

  // The held lock with the slot no longer `Vide`, or the start's error.
  boost::asio::awaitable<std::expected<coeur::fil::VerrouEntreTaches::Garde, std::string>> demarrer_le_coeur();
  // The account-presence question on the started core's master thread.
  static boost::asio::awaitable<std::expected<bool, std::string>> demander_la_presence(const CoeurDemarre& coeur);

  Lanceur lanceur_;
  Ouvreur ouvreur_;
  coeur::fil::VerrouEntreTaches verrou_;
  Case case_;  // read and changed only by the lock's holder
};

}  // namespace orvath::bureau
