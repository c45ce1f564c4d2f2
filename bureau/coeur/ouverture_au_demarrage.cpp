#include "bureau/coeur/ouverture_au_demarrage.hpp"

#include <optional>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "bureau/coeur/attente_du_maitre.hpp"
#include "bureau/coeur/etat_du_compte.hpp"
#include "coeur/compte/etat_du_compte.hpp"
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

boost::asio::awaitable<void> ouvrir_le_compte(PiecesDuHote pieces, CanalDeLOuverture::Envoyeur envoi) {
  const std::shared_ptr<coeur::Maitre> maitre = pieces.maitre;
  const std::shared_ptr<ArretDuCoeur> arret = pieces.arret;
  boost::asio::steady_timer minuterie(co_await boost::asio::this_coro::executor);
  for (;;) {
    auto question = coeur_pret(*maitre, *arret);
    const std::optional<bool> pret = co_await std::move(question);
    if (!pret) co_return;
    if (*pret) break;
    minuterie.expires_after(coeur::intervalle_de_preparation);
    co_await minuterie.async_wait(boost::asio::use_awaitable);
  }

  // The opening that the core ran keeps the account's phase, readable
  // from any thread.
  if (pieces.suivi->lire().phase != coeur::compte::PhaseDuCompte::pret) {
    auto lecture = lire_etat_du_compte(*maitre, *arret);
    const LectureDeLEtat etat = co_await std::move(lecture);
    if (etat.arrete) co_return;
    if (auto erreur = erreur_du_compte_ferme(etat.etat)) {
      envoi.envoyer(IssueDeLOuverture(std::move(*erreur)));
    } else {
      envoi.envoyer(IssueDeLOuverture(SansCompte{}));
    }
    co_return;
  }

  auto demarrage = demarrer_le_coeur(std::move(pieces));
  auto hote = co_await std::move(demarrage);
  if (arret->annonce()) co_return;
  if (hote) {
    envoi.envoyer(IssueDeLOuverture(std::move(*hote)));
  } else {
    envoi.envoyer(IssueDeLOuverture(std::move(hote.error())));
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
  if (auto* hote = std::get_if<std::shared_ptr<HoteDuCoeur>>(&*issue)) {
    suites.services(std::move(*hote));
  } else if (const auto* sans = std::get_if<SansCompte>(&*issue)) {
    suites.sans_compte(*sans);
  } else {
    suites.erreur(std::get<std::string>(*issue));
  }
  arret->si_en_marche([&] { suites.pret(); });
}

}  // namespace orvath::bureau
