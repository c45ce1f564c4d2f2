// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "coeur/app/messagerie/service_messagerie.hpp"

#include <boost/asio/this_coro.hpp>

#include "coeur/app/messagerie/application_messagerie.hpp"
#include "coeur/app/messagerie/requetes_messagerie.hpp"
#include "coeur/fil/taches_locales.hpp"
#include "coeur/messagerie/reception_en_direct.hpp"
#include "coeur/messagerie/rejeu.hpp"
#include "coeur/relais/liaison_directe.hpp"

namespace orvath::coeur::messagerie {

struct ReceptionDeLaMessagerie {
  ReceptionDeLaMessagerie(std::shared_ptr<Moteur> moteur, std::shared_ptr<ContexteMessagerie> messagerie)
      : contexte(std::move(moteur), "orvath"), application(std::move(messagerie)) {}
  ContexteDeReception contexte;
  ApplicationMessagerie application;
  // The direct link's last reported state.
  bool direct_pret = false;
  // Set once the reception's own first collection (after the mailbox
  // tokens' registration) is over.
  bool premiere_releve_faite = false;
};

namespace {

// After every reception step: the effects it queued (the receipts), and
// the topic when something changed.
boost::asio::awaitable<void> apres_reception(ContexteMessagerie& c, ReceptionDeLaMessagerie& r) {
  co_await appliquer_element_synchro(c);
  if (r.application.prendre_changement() && c.signaler) c.signaler("messages");
}

boost::asio::awaitable<void> recevoir(std::shared_ptr<ContexteMessagerie> c, std::shared_ptr<ReceptionDeLaMessagerie> r,
                                      fil::CanalAsync<relais::EvenementDirect>::Recepteur evenements) {
  co_await synchroniser_jetons_de_boite(*c);
  co_await relever_et_appliquer(r->contexte, r->application);
  r->premiere_releve_faite = true;
  co_await apres_reception(*c, *r);
  while (auto evenement = co_await evenements.recevoir()) {
    if (std::holds_alternative<relais::EvenementDirect::Releve>(evenement->valeur)) {
      co_await relever_et_appliquer(r->contexte, r->application);
    } else if (auto* courrier = std::get_if<relais::EvenementDirect::Courrier>(&evenement->valeur)) {
      co_await recevoir_courrier(r->contexte, r->application, std::move(*courrier));
    } else if (auto* etat = std::get_if<relais::EvenementDirect::Etat>(&evenement->valeur)) {
      r->direct_pret = etat->pret;
      if (!etat->pret) continue;
      // Connected again: what arrived meanwhile is collected.
      co_await relever_et_appliquer(r->contexte, r->application);
    } else {
      continue;
    }
    co_await apres_reception(*c, *r);
  }
}

boost::asio::awaitable<void> demarrer_la_liaison(relais::LiaisonDirecte liaison) {
  liaison.executeur = co_await boost::asio::this_coro::executor;
  relais::demarrer_liaison_directe(liaison);
}

}  // namespace

pont::TraitantDeFamille traitant_de_messagerie(std::shared_ptr<PlaceDeLaMessagerie> place) {
  return [place](ContexteDuMaitre, const pont::RequeteDePont& requete) -> boost::asio::awaitable<pont::ReponseDePont> {
    // Held for the whole request: a later opening does not take it away.
    std::shared_ptr<ContexteMessagerie> contexte = place->contexte;
    if (!contexte) co_return pont::ReponseDePont::suivant();
    co_return co_await traiter_requete_messagerie(*contexte, requete.nom, requete.arguments, requete.decalage_horaire);
  };
}

pont::TraitantDeFamille traitant_des_annonces_de_messagerie(std::shared_ptr<PlaceDeLaMessagerie> place) {
  return [place](ContexteDuMaitre, const pont::RequeteDePont& requete) -> boost::asio::awaitable<pont::ReponseDePont> {
    if (requete.nom != "messages.directOuvert") co_return pont::ReponseDePont::suivant();
    const bool pret = place->contexte && place->reception && place->reception->direct_pret;
    co_return pont::ReponseDePont::reponse(pret ? R"({"pret":true})" : R"({"pret":false})");
  };
}

void ouvrir_la_messagerie(PlaceDeLaMessagerie& place, ContexteDuMaitre& contexte,
                          const compte::MessagerieDuCompte& compte) {
  auto disque = std::make_shared<DisqueMessagerie>(compte.dossier / "messagerie", compte.magasin, compte.hote);
  ContexteMessagerie::Parametres p;
  p.blob_propre = compte.identite;
  p.appareil = compte.appareil;
  p.disque = disque;
  p.moteur = compte.moteur;
  p.reserve = contexte.reserve;
  p.signaler = [flux = contexte.flux](std::string_view sujet) { flux.signaler(sujet); };
  p.horloge_ms = place.horloge_ms;
  auto c = ContexteMessagerie::creer(std::move(p));
  charger_compte(*c);
  charger_file_envoi(*c);

  auto r = std::make_shared<ReceptionDeLaMessagerie>(compte.moteur, c);
  r->contexte.reserve = contexte.reserve;
  r->contexte.journal = [hote = compte.hote](std::string ligne) { hote->journaliser(std::move(ligne)); };
  r->contexte.apres_enregistrement = place.apres_enregistrement;
  c->rejouer_de_cote = [faible = std::weak_ptr<ReceptionDeLaMessagerie>(r)]() -> boost::asio::awaitable<void> {
    if (auto reception = faible.lock()) co_await reprendre_enveloppes_de_cote(reception->contexte, reception->application);
  };
  place.contexte = c;
  place.reception = r;

  auto [envoyeur, recepteur] = fil::CanalAsync<relais::EvenementDirect>::creer();
  relais::LiaisonDirecte liaison;
  liaison.client = compte.moteur->client();
  liaison.acces = compte.moteur->identite().signataires;
  liaison.evenements = std::move(envoyeur);
  liaison.noter = [hote = compte.hote](std::string_view ligne) { hote->journaliser(std::string(ligne)); };

  lancer_sur_fil_maitre(minuterie_de_la_messagerie(c));
  lancer_sur_fil_maitre(recevoir(c, r, std::move(recepteur)));
  contexte.reseau.lancer(demarrer_la_liaison(std::move(liaison)));
}

boost::asio::awaitable<void> relever_la_boite(PlaceDeLaMessagerie& place) {
  const std::shared_ptr<ContexteMessagerie> c = place.contexte;
  const std::shared_ptr<ReceptionDeLaMessagerie> r = place.reception;
  // Before the reception's own first collection there is nothing to add:
  // it registers the mailbox tokens and collects first.
  if (!c || !r || !r->premiere_releve_faite) co_return;
  co_await relever_et_appliquer(r->contexte, r->application);
  co_await apres_reception(*c, *r);
}

}  // namespace orvath::coeur::messagerie
