#include "bureau/coeur/demarrage_du_coeur.hpp"

#include <optional>

#include "bureau/coeur/attente_du_maitre.hpp"
#include "bureau/coeur/etat_du_compte.hpp"
#include "bureau/coeur/vue_des_conversations.hpp"
#include "coeur/compte/etat_du_compte.hpp"
#include "coeur/contexte_app.hpp"
#include "coeur/etat_du_maitre.hpp"
#include "coeur/maitre.hpp"
#include "coeur/messagerie/hote_de_l_appareil.hpp"

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::bureau {

boost::asio::awaitable<std::expected<std::shared_ptr<ContexteDuCoeur>, std::string>> ouvrir_compte_du_coeur(
    CoeurDemarre pieces) {
  const auto arrete = [] { return std::unexpected(std::string(texte_coeur_arrete)); };

  // 1. The account state, asked first; its answer is not looked at.
  auto lecture = lire_etat_du_compte(*pieces.maitre, *pieces.arret);
  const LectureDeLEtat lu = co_await std::move(lecture);
  if (lu.arrete) co_return arrete();

  // 2. The account's services on the master thread: the application
  // context, only for an open account. The communities service joins it
  // once the communities are built.
  auto services = sur_fil_maitre_sauf_arret(
      *pieces.maitre, *pieces.arret,
      [suivi = pieces.suivi](coeur::ContexteDuMaitre contexte)
          -> boost::asio::awaitable<std::shared_ptr<coeur::AppPartagee>> {
        if (suivi->lire().phase != coeur::compte::PhaseDuCompte::pret) co_return nullptr;
        auto etat = contexte.etat->emprunter();
        co_return coeur::obtenir_app(*etat);
      });
  const std::optional<std::shared_ptr<coeur::AppPartagee>> app = co_await std::move(services);
  if (!app) co_return arrete();
  if (!*app) co_return std::unexpected(std::string(texte_compte_pas_pret));
  // 3. The local offset from UTC goes to the communities service's context:
  // waits for the communities service.

  // 4. The context, offered to the registration slot.
  auto hote = std::make_shared<ContexteDuCoeur>();
  hote->maitre = pieces.maitre;
  hote->arret = pieces.arret;
  hote->app = *app;
  hote->compte = pieces.compte;
  hote->dossiers = pieces.dossiers;
  if (pieces.recepteur) {
    hote->cache = pieces.recepteur->cache();
    hote->sujets = pieces.recepteur->sujets();
  }
  hote->messagerie = pieces.messagerie;
  pieces.maitre->inscrire_hote(std::weak_ptr<const void>(hote));
  // The change feed's "messages" republishes the view from now on.
  installer_le_suivi_de_la_vue(hote);
  if (pieces.recepteur) pieces.recepteur->inscrire_le_hote(std::weak_ptr<VueDuHote>(hote->vue));

  // 5. The first message view, and its typing refresh.
  auto publication = publier_sur_le_maitre(hote);
  const std::optional<bool> publie = co_await std::move(publication);
  if (!publie) co_return arrete();
  if (*publie) prevoir_le_rafraichissement(hote);
  // 6. The calls' media engine and event loop: wait for the calls service.

  // 7-8.
  hote->journaliser(std::string(texte_coeur_ouvert));
  co_return hote;
}

}  // namespace orvath::bureau
