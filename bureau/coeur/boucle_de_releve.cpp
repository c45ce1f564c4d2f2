#include "bureau/coeur/boucle_de_releve.hpp"

#include "bureau/coeur/attente_du_maitre.hpp"
#include "bureau/coeur/contexte_du_coeur.hpp"
#include "bureau/coeur/etat_des_sources.hpp"
#include "bureau/coeur/routage_des_requetes.hpp"
#include "bureau/coeur/service_des_communautes.hpp"
#include "bureau/coeur/vue_des_conversations.hpp"
#include "coeur/app/messagerie/service_messagerie.hpp"
#include "coeur/etat_du_maitre.hpp"
#include "coeur/horloge.hpp"
#include "coeur/fil/erreur_fatale.hpp"
#include "coeur/maitre.hpp"

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::bureau {

namespace {

bool ecoule(const std::optional<HorlogeDuHote::Instant>& depuis, HorlogeDuHote::Instant maintenant) {
  return !depuis || (maintenant >= *depuis && maintenant - *depuis >= intervalle_long);
}

// The cycle's master job: the mailbox when asked, then the view. Nothing
// when the core stops.
boost::asio::awaitable<std::optional<bool>> relever_et_publier(std::shared_ptr<const ContexteDuCoeur> contexte,
                                                              bool relever) {
  auto travail = sur_fil_maitre_sauf_arret(
      *contexte->maitre, *contexte->arret,
      [contexte, relever](coeur::ContexteDuMaitre maitre) -> boost::asio::awaitable<bool> {
        auto place = contexte->messagerie;
        if (!place || !place->contexte) co_return false;
        if (relever) co_await coeur::messagerie::relever_la_boite(*place);
        std::int64_t decalage = 0;
        {
          auto etat = maitre.etat->emprunter();
          if (etat->horloge) decalage = etat->horloge->decalage_horaire();
        }
        publier_la_vue(*contexte, *place->contexte, decalage);
        co_return true;
      });
  std::optional<bool> fait = co_await std::move(travail);
  co_return fait;
}

// The open room or member thread, fetched again; "communautes.fil" marked.
boost::asio::awaitable<void> relever_le_fil_ouvert(std::shared_ptr<const ContexteDuCoeur> contexte) {
  const auto service = contexte->service_communautes;
  if (!service) co_return;
  const FilOuvert fil = contexte->fils_ouverts->fil_ouvert();
  IssueCommunautaire issue;
  if (const auto* salon = std::get_if<SalonOuvert>(&fil)) {
    auto releve = service->relever_salon(salon->communaute, salon->salon);
    issue = co_await std::move(releve);
  } else if (const auto* membre = std::get_if<Octets>(&fil); membre && membre->size() == 32) {
    CleMembre cle;
    std::copy(membre->begin(), membre->end(), cle.begin());
    auto releve = service->relever_fil_prive(std::nullopt, cle);
    issue = co_await std::move(releve);
  } else {
    co_return;
  }
  if (!issue) contexte->journaliser("relevé du salon : " + issue.error());
  service->signaler_sujet("communautes.fil");
}

}  // namespace

std::atomic<bool>& fenetre_suit_un_fil() noexcept {
  static std::atomic<bool> suit{false};
  return suit;
}

CycleDeReleve decider_du_cycle(const EtatDeReleve& etat, bool pret, bool fil, HorlogeDuHote::Instant maintenant) {
  CycleDeReleve c;
  c.relever = !pret || ecoule(etat.dernier_releve, maintenant);
  c.tournee = ecoule(etat.derniere_tournee, maintenant);
  c.sommeil = pret && !fil ? HorlogeDuHote::Duree(intervalle_long) : HorlogeDuHote::Duree(intervalle_court);
  return c;
}

bool direct_pret(const donnees::ValeurRequete& reponse) {
  if (!reponse.est_objet()) return false;
  const donnees::ValeurRequete* pret = reponse.trouver("pret");
  return pret && pret->est_booleen() && pret->booleen();
}

boost::asio::awaitable<void> boucle_de_releve(std::weak_ptr<const ContexteDuCoeur> faible) {
  EtatDeReleve etat;
  for (;;) {
    std::shared_ptr<const HorlogeDuHote> horloge;
    HorlogeDuHote::Duree sommeil{};
    {
      auto contexte = faible.lock();
      if (!contexte || !contexte->maitre) co_return;
      horloge = contexte->horloge;
      auto question = requete_sauf_arret(*contexte->maitre, *contexte->arret, "messages.directOuvert", "{}");
      const std::optional<std::string> reponse = co_await std::move(question);
      if (!reponse) co_return;  // the core stops
      const bool pret = direct_pret(lire_la_reponse(*reponse));
      const bool fil = fenetre_suit_un_fil().load() &&
                       !std::holds_alternative<std::monostate>(contexte->fils_ouverts->fil_ouvert());
      const HorlogeDuHote::Instant maintenant = horloge->maintenant();
      const CycleDeReleve cycle = decider_du_cycle(etat, pret, fil, maintenant);
      auto publication = relever_et_publier(contexte, cycle.relever);
      if (!co_await std::move(publication)) co_return;
      if (fil) {
        auto releve = relever_le_fil_ouvert(contexte);
        co_await std::move(releve);
      }
      if (cycle.tournee) {
        if (const auto service = contexte->service_communautes) {
          auto tournee = service->relever_les_communautes(intervalle_long);
          co_await std::move(tournee);
        }
      }
      if (cycle.relever) etat.dernier_releve = maintenant;
      if (cycle.tournee) etat.derniere_tournee = maintenant;
      sommeil = cycle.sommeil;
    }
    auto attente = horloge->dormir(sommeil);
    co_await std::move(attente);
  }
}

}  // namespace orvath::bureau
