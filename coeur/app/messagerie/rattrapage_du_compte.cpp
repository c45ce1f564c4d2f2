// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "coeur/app/messagerie/rattrapage_du_compte.hpp"

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "coeur/fil/tous.hpp"
#include "coeur/messagerie/envoi_par_moteur.hpp"
#include "coeur/messagerie/rejeu.hpp"
#include "coeur/messagerie/releve_de_boite.hpp"

namespace orvath::coeur::messagerie {

namespace {

bool reste_en_file(const effet::Envoyer& envoi) {
  return (envoi.contenu.genre == "groupe" || envoi.contenu.genre == "groupe-invitation") &&
         envoi.contenu.donnees.size() > taille_maximale_de_groupe_en_rattrapage;
}

boost::asio::awaitable<void> attendre(std::chrono::steady_clock::duration duree) {
  boost::asio::steady_timer minuteur(co_await boost::asio::this_coro::executor, duree);
  boost::system::error_code erreur;
  co_await minuteur.async_wait(boost::asio::redirect_error(boost::asio::use_awaitable, erreur));
}

}  // namespace

std::vector<effet::Envoyer> extraire_messages_de_compte(ContexteMessagerie& c) {
  std::vector<effet::Envoyer> pris = std::exchange(c.etat.envois_a_reprendre, {});
  std::vector<Effet> gardes;
  for (Effet& e : std::exchange(c.etat.effets, {})) {
    auto* envoi = std::get_if<effet::Envoyer>(&e);
    if (envoi && !reste_en_file(*envoi)) {
      pris.push_back(std::move(*envoi));
    } else {
      gardes.push_back(std::move(e));
    }
  }
  c.etat.effets = std::move(gardes);
  if (!pris.empty()) {
    enregistrer_annuaire(c);
    recalculer_file_envoi(c);
    planifier_enregistrement(c);
  }
  return pris;
}

boost::asio::awaitable<void> envoyer_messages_de_compte(std::shared_ptr<PlaceDeLaMessagerie> place,
                                                        std::shared_ptr<ContexteMessagerie> compte,
                                                        std::vector<effet::Envoyer> messages) {
  if (messages.empty() || !compte->moteur) co_return;
  // All at once: each send waits on the relay, not on the others.
  std::erase_if(messages, [](const effet::Envoyer& m) { return m.destinataires.empty(); });
  std::vector<boost::asio::awaitable<BilanDEnvoi>> envois;
  envois.reserve(messages.size());
  for (const effet::Envoyer& m : messages) {
    envois.push_back(envoyer_par_moteur(compte->moteur, m.contenu, vers_les_appareils(m.destinataires), false, false));
  }
  auto ensemble = fil::tous(std::move(envois));
  const std::vector<BilanDEnvoi> bilans = co_await std::move(ensemble);
  std::vector<effet::Envoyer> a_reprendre;
  for (std::size_t i = 0; i < bilans.size(); ++i) {
    if (relais_injoignable(bilans[i])) a_reprendre.push_back(std::move(messages[i]));
  }
  if (a_reprendre.empty()) co_return;
  auto garde = co_await place->verrou.verrouiller();
  if (place->contexte != compte) co_return;
  for (effet::Envoyer& m : a_reprendre) compte->etat.envois_a_reprendre.push_back(std::move(m));
}

boost::asio::awaitable<void> rattrapage_du_compte(std::shared_ptr<PlaceDeLaMessagerie> place,
                                                  std::function<void(std::string_view)> signaler) {
  std::shared_ptr<ReceptionDeLaMessagerie> reception;
  {
    auto garde = co_await place->verrou.verrouiller();
    if (!place->contexte || !place->reception) co_return;
    reception = place->reception;
  }
  auto operation = co_await reception->operation.verrouiller();

  std::shared_ptr<ContexteMessagerie> compte;
  VerificateurDEnvoyeur verificateur;
  {
    auto garde = co_await place->verrou.verrouiller();
    if (!place->contexte || place->reception != reception) co_return;
    compte = place->contexte;
    compte->rattrapage_commence = true;
    verificateur = reception->application.verifier_envoyeur();
  }

  // The collection, without the state's lock: requests and pushed
  // envelopes go on meanwhile (these apply only their own rank).
  ContexteDeReception& r = reception->contexte;
  // One collection at a time: the host's passes only try the permit.
  auto permis = co_await reception->permis_de_releve.verrouiller();
  r.releve_en_cours = true;
  auto releve = releve_de_boite(std::nullopt, r, verificateur);
  const auto bilan = co_await std::move(releve);

  {
    auto garde = co_await place->verrou.verrouiller();
    if (place->contexte != compte) {
      r.releve_en_cours = false;
      co_return;
    }
    co_await terminer_releve(r, reception->application);
    reception->premiere_releve_faite = true;
    if (bilan && !bilan->echecs.empty()) co_await reprendre_enveloppes_de_cote(r, reception->application);
    (void)reception->application.prendre_changement();
  }
  if (signaler) signaler("messages");

  co_await attendre(pause_du_rattrapage);

  std::vector<effet::Envoyer> messages;
  {
    auto garde = co_await place->verrou.verrouiller();
    if (place->contexte != compte) co_return;
    messages = extraire_messages_de_compte(*compte);
    // The other effects: the lost-session answers and the follow-ups.
    co_await appliquer_element_synchro(*compte);
    if (reception->application.prendre_changement() && signaler) signaler("messages");
  }
  co_await envoyer_messages_de_compte(place, compte, std::move(messages));
}

}  // namespace orvath::coeur::messagerie
