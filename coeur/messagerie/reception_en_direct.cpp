#include "coeur/messagerie/reception_en_direct.hpp"

#include "coeur/messagerie/accuses.hpp"
#include "coeur/messagerie/rejeu.hpp"
#include "coeur/messagerie/releve_de_boite.hpp"

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::coeur::messagerie {

boost::asio::awaitable<void> relever_et_appliquer(ContexteDeReception& contexte, ApplicationDeReception& application) {
  const VerificateurDEnvoyeur verificateur = application.verifier_envoyeur();
  contexte.releve_en_cours = true;
  auto bilan = co_await releve_de_boite(std::nullopt, contexte, verificateur);
  co_await terminer_releve(contexte, application);
  if (bilan && !bilan->echecs.empty()) co_await reprendre_enveloppes_de_cote(contexte, application);
}

boost::asio::awaitable<void> recevoir_courrier(ContexteDeReception& contexte, ApplicationDeReception& application,
                                               relais::EvenementDirect::Courrier courrier) {
  const bool ephemere = courrier.ephemere;
  const std::int64_t rang = courrier.rang;
  // Named first: g++ 12 destroys some temporaries of a co_await expression
  // twice.
  CourrierPousse pousse{std::move(courrier.enveloppe), rang, ephemere, courrier.sonne};
  const VerificateurDEnvoyeur verificateur = application.verifier_envoyeur();
  auto ouverture = ouvrir_enveloppe_seule(contexte, std::move(pousse), verificateur);
  auto ouverte = co_await std::move(ouverture);
  if (ephemere) {
    // Nothing of it is kept: it is applied now or never.
    if (ouverte && *ouverte) (void)application.appliquer(std::nullopt, **ouverte);
    co_return;
  }
  // Durable once opened: applied first, so that the user sees it without
  // waiting for the relay, then acknowledged.
  if (contexte.releve_en_cours) {
    (void)co_await appliquer_le_rang(contexte, application, rang);
  } else {
    co_await appliquer_donnees_recues(contexte, application);
  }
  (void)co_await accuser_rangs(contexte);
  if (ouverte && !*ouverte) co_await reprendre_enveloppes_de_cote(contexte, application);
}

boost::asio::awaitable<void> recevoir_en_direct(ContexteDeReception& contexte, ApplicationDeReception& application,
                                                fil::CanalAsync<relais::EvenementDirect>::Recepteur evenements) {
  co_await relever_et_appliquer(contexte, application);
  while (auto evenement = co_await evenements.recevoir()) {
    if (std::holds_alternative<relais::EvenementDirect::Releve>(evenement->valeur)) {
      co_await relever_et_appliquer(contexte, application);
    } else if (auto* courrier = std::get_if<relais::EvenementDirect::Courrier>(&evenement->valeur)) {
      co_await recevoir_courrier(contexte, application, std::move(*courrier));
    }
  }
}

}  // namespace orvath::coeur::messagerie
