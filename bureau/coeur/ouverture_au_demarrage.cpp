#include "bureau/coeur/ouverture_au_demarrage.hpp"

#include <optional>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "bureau/coeur/attente_du_maitre.hpp"
#include "bureau/coeur/etat_du_compte.hpp"
#include "coeur/demarrage.hpp"
#include "coeur/etat_du_maitre.hpp"
#include "coeur/maitre.hpp"

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::bureau {

namespace {

// Whether the master state holds the messaging engine's slot; nothing once
// the core stops.
boost::asio::awaitable<std::optional<bool>> coeur_pret(const coeur::Maitre& maitre, ArretDuCoeur& arret) {
  auto operation = sur_fil_maitre_sauf_arret(maitre, arret, coeur::moteur_installe);
  std::optional<bool> pret = co_await std::move(operation);
  co_return pret;
}

}  // namespace

boost::asio::awaitable<bool> attendre_le_coeur_pret(std::shared_ptr<const coeur::Maitre> maitre,
                                                   std::shared_ptr<ArretDuCoeur> arret) {
  boost::asio::steady_timer minuterie(co_await boost::asio::this_coro::executor);
  for (;;) {
    auto question = coeur_pret(*maitre, *arret);
    const std::optional<bool> pret = co_await std::move(question);
    if (!pret) co_return false;
    if (*pret) co_return true;
    minuterie.expires_after(coeur::intervalle_de_preparation);
    co_await minuterie.async_wait(boost::asio::use_awaitable);
  }
}

boost::asio::awaitable<void> ouvrir_au_demarrage(std::shared_ptr<ContexteDeDemarrage> acces,
                                                 std::shared_ptr<ArretDuCoeur> arret,
                                                 CanalDeLOuverture::Envoyeur envoi) {
  auto question = acces->compte_present();
  const std::expected<bool, std::string> present = co_await std::move(question);
  if (arret->annonce()) co_return;
  if (!present) {
    envoi.envoyer(IssueDeLOuverture(present.error()));
    co_return;
  }
  if (!*present) {
    auto lecture = acces->demander_au_coeur_demarre("compte.etat", donnees::ValeurRequete::objet());
    std::expected<donnees::ValeurRequete, std::string> etat = co_await std::move(lecture);
    if (arret->annonce()) co_return;
    if (!etat) {
      envoi.envoyer(IssueDeLOuverture(std::move(etat.error())));
    } else if (auto erreur = erreur_du_compte_ferme(std::move(*etat))) {
      envoi.envoyer(IssueDeLOuverture(std::move(*erreur)));
    } else {
      envoi.envoyer(IssueDeLOuverture(SansCompte{}));
    }
    co_return;
  }

  auto ouverture = acces->ouvrir_le_compte(std::string(texte_compte_pas_pret), donnees::ValeurRequete());
  auto contexte = co_await std::move(ouverture);
  if (arret->annonce()) co_return;
  if (contexte) {
    envoi.envoyer(IssueDeLOuverture(std::move(*contexte)));
  } else {
    envoi.envoyer(IssueDeLOuverture(std::move(contexte.error())));
  }
}

boost::asio::awaitable<void> apres_ouverture(CanalDeLOuverture::Recepteur reception,
                                             std::shared_ptr<ArretDuCoeur> arret, SuitesDeLOuverture suites) {
  auto attente = reception.recevoir();
  std::optional<IssueDeLOuverture> issue = co_await std::move(attente);
  if (!issue) {
    if (arret->annonce()) co_return;
    issue.emplace(std::string(texte_ouverture_arretee));
  }
  if (auto* hote = std::get_if<std::shared_ptr<ContexteDuCoeur>>(&*issue)) {
    suites.services(std::move(*hote));
  } else if (const auto* sans = std::get_if<SansCompte>(&*issue)) {
    suites.sans_compte(*sans);
  } else {
    suites.erreur(std::get<std::string>(*issue));
  }
  arret->si_en_marche([&] { suites.pret(); });
}

}  // namespace orvath::bureau
