// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "coeur/messagerie/envois_directs.hpp"

#include "coeur/fil/tous.hpp"

namespace orvath::coeur::messagerie {

namespace {

boost::asio::awaitable<void> envoyer(VueDeMessagerie& etat, Envoi envoi, std::vector<DestinataireAppareil> cibles,
                                     bool ephemere) {
  if (etat.envoyer) {
    auto operation = etat.envoyer(std::move(envoi), std::move(cibles), ephemere, false);
    co_await std::move(operation);
  } else {
    auto operation = envoyer_par_moteur(etat.moteur, std::move(envoi), std::move(cibles), ephemere, false);
    co_await std::move(operation);
  }
}

}  // namespace

boost::asio::awaitable<void> envoyer_ecrit(VueDeMessagerie& etat, protocole::Identifiant16 conversation) {
  const auto maintenant = etat.monotone ? etat.monotone() : std::chrono::steady_clock::now();
  if (auto dernier = etat.derniers_ecrits.find(conversation); dernier != etat.derniers_ecrits.end()) {
    // An instant ahead of now holds back as well.
    if (dernier->second > maintenant || maintenant - dernier->second < intervalle_des_ecrits) co_return;
  }
  etat.derniers_ecrits[conversation] = maintenant;
  auto pair = etat.pair_de_conversation(conversation);
  if (!pair) co_return;
  auto cibles = etat.destinataires_de_conversation(*pair);
  if (cibles.empty()) co_return;
  auto envoi = nouvel_envoi("ecrit", *pair, {});
  auto operation = envoyer(etat, std::move(envoi), std::move(cibles), true);
  co_await std::move(operation);
}

boost::asio::awaitable<void> envoyer_verification(VueDeMessagerie& etat, protocole::Octets identite,
                                                  std::optional<protocole::Octets> appareil) {
  auto contact = etat.contact_par_identite(identite);
  if (!contact || !contact->secret_de_controle || contact->verifie) co_return;
  const protocole::Octets secret = *contact->secret_de_controle;
  auto cibles = etat.session_pour_appareil(identite, appareil);
  // The device named must be one of the contact's.
  if (appareil) std::erase_if(cibles, [&](const DestinataireAppareil& c) { return c.appareil != *appareil; });
  if (cibles.empty()) co_return;
  auto envoi = nouvel_envoi("verification", identite, secret);
  auto operation = envoyer(etat, std::move(envoi), std::move(cibles), false);
  co_await std::move(operation);
}

boost::asio::awaitable<void> envoyer_plusieurs(std::shared_ptr<Moteur> moteur,
                                               std::vector<std::pair<Envoi, std::vector<DestinataireAppareil>>> envois) {
  std::vector<boost::asio::awaitable<BilanDEnvoi>> operations;
  operations.reserve(envois.size());
  for (auto& [envoi, cibles] : envois) {
    operations.push_back(envoyer_par_moteur(moteur, std::move(envoi), std::move(cibles), false, false));
  }
  if (operations.empty()) co_return;
  auto toutes = fil::tous(std::move(operations));
  co_await std::move(toutes);
}

}  // namespace orvath::coeur::messagerie
