#include "bureau/coeur/contexte_de_demarrage.hpp"

#include "bureau/coeur/attente_du_maitre.hpp"
#include "bureau/coeur/routage_des_requetes.hpp"
#include "coeur/compte/etat_du_compte.hpp"
#include "coeur/maitre.hpp"

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::bureau {

using donnees::ValeurRequete;
using Garde = coeur::fil::VerrouEntreTaches::Garde;

ContexteDeDemarrage::ContexteDeDemarrage(Lanceur lanceur, Ouvreur ouvreur)
    : lanceur_(std::move(lanceur)), ouvreur_(std::move(ouvreur)) {}

std::string ContexteDeDemarrage::texte_sans_compte(std::string_view texte_par_defaut, const ValeurRequete& reponse) {
  if (const ValeurRequete* probleme = reponse.trouver("probleme")) {
    // A "probleme" that is no text is not replaced by "erreur".
    return probleme->est_texte() ? probleme->texte() : std::string(texte_par_defaut);
  }
  if (const ValeurRequete* erreur = reponse.trouver("erreur"); erreur != nullptr && erreur->est_texte()) {
    return erreur->texte();
  }
  return std::string(texte_par_defaut);
}

boost::asio::awaitable<std::expected<Garde, std::string>> ContexteDeDemarrage::demarrer_le_coeur() {
  auto prise = verrou_.prendre();
  Garde garde = co_await std::move(prise);
  if (!std::holds_alternative<Vide>(case_)) co_return std::move(garde);
  auto lancement = lanceur_();
  std::expected<CoeurDemarre, std::string> coeur = co_await std::move(lancement);
  if (!coeur) co_return std::unexpected(std::move(coeur.error()));  // the guard's end frees the lock
  case_ = std::move(*coeur);
  co_return std::move(garde);
}

boost::asio::awaitable<std::expected<bool, std::string>> ContexteDeDemarrage::demander_la_presence(
    const CoeurDemarre& coeur) {
  auto question = sur_fil_maitre_sauf_arret(
      *coeur.maitre, *coeur.arret,
      [suivi = coeur.suivi](coeur::ContexteDuMaitre) -> boost::asio::awaitable<bool> {
        co_return suivi != nullptr && suivi->lire().phase == coeur::compte::PhaseDuCompte::pret;
      });
  std::optional<bool> present = co_await std::move(question);
  if (!present) co_return std::unexpected(std::string(texte_coeur_arrete));
  co_return *present;
}

boost::asio::awaitable<std::expected<ValeurRequete, std::string>> ContexteDeDemarrage::demander_au_coeur_demarre(
    std::string nom, ValeurRequete arguments) {
  auto demarrage = demarrer_le_coeur();
  std::expected<Garde, std::string> garde = co_await std::move(demarrage);
  if (!garde) co_return std::unexpected(std::move(garde.error()));
  const auto* coeur = std::get_if<CoeurDemarre>(&case_);
  if (coeur == nullptr) co_return std::unexpected(std::string(texte_compte_deja_ouvert));
  std::string texte = donnees::ecrire_json_compact(arguments);
  auto requete = requete_sauf_arret(*coeur->maitre, *coeur->arret, std::move(nom), std::move(texte));
  std::optional<std::string> reponse = co_await std::move(requete);
  if (!reponse) co_return std::unexpected(std::string(texte_coeur_arrete));
  co_return lire_la_reponse(*reponse);
}

boost::asio::awaitable<std::expected<bool, std::string>> ContexteDeDemarrage::compte_present() {
  auto demarrage = demarrer_le_coeur();
  std::expected<Garde, std::string> garde = co_await std::move(demarrage);
  if (!garde) co_return std::unexpected(std::move(garde.error()));
  const auto* coeur = std::get_if<CoeurDemarre>(&case_);
  if (coeur == nullptr) co_return true;
  auto question = demander_la_presence(*coeur);
  std::expected<bool, std::string> present = co_await std::move(question);
  co_return present;
}

boost::asio::awaitable<std::expected<std::shared_ptr<ContexteDuCoeur>, std::string>>
ContexteDeDemarrage::ouvrir_le_compte(std::string texte_par_defaut, ValeurRequete reponse) {
  auto demarrage = demarrer_le_coeur();
  std::expected<Garde, std::string> garde = co_await std::move(demarrage);
  if (!garde) co_return std::unexpected(std::move(garde.error()));
  auto* coeur = std::get_if<CoeurDemarre>(&case_);
  if (coeur == nullptr) co_return std::unexpected(std::string(texte_compte_deja_ouvert));
  auto question = demander_la_presence(*coeur);
  std::expected<bool, std::string> present = co_await std::move(question);
  if (!present) co_return std::unexpected(std::move(present.error()));
  if (!*present) co_return std::unexpected(texte_sans_compte(texte_par_defaut, reponse));

  // The core goes to the account for good, whatever the opening gives.
  CoeurDemarre pris = std::move(*coeur);
  case_ = Ouvert{};
  auto ouverture = ouvreur_(std::move(pris));
  std::expected<std::shared_ptr<ContexteDuCoeur>, std::string> contexte = co_await std::move(ouverture);
  co_return contexte;
}

}  // namespace orvath::bureau
