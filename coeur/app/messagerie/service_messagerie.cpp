// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "coeur/app/messagerie/service_messagerie.hpp"

#include "coeur/app/messagerie/application_messagerie.hpp"
#include "coeur/app/messagerie/minuteries.hpp"
#include "coeur/app/messagerie/rattrapage_du_compte.hpp"
#include "coeur/app/messagerie/requetes_messagerie.hpp"
#include "coeur/etape_nouvelle.hpp"
#include "coeur/etat_du_maitre.hpp"
#include "coeur/fil/taches_locales.hpp"
#include "coeur/messagerie/rejeu.hpp"
#include "coeur/messagerie/releve_de_boite.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::coeur::messagerie {

namespace {

std::function<void(std::string_view)> signaleur(const ContexteDuMaitre& contexte) {
  return [flux = contexte.flux](std::string_view sujet) { flux.signaler(sujet); };
}

SurLeReseau sur_le_reseau(const ContexteDuMaitre& contexte) {
  return [reseau = contexte.reseau](boost::asio::awaitable<void> tache) { (void)reseau.lancer(std::move(tache)); };
}

// The start of an account: its tokens at the relay, then its catch-up.
boost::asio::awaitable<void> demarrer_le_compte(std::shared_ptr<PlaceDeLaMessagerie> place,
                                                std::shared_ptr<ContexteMessagerie> compte,
                                                std::function<void(std::string_view)> signaler) {
  {
    auto garde = co_await place->verrou.verrouiller();
    if (place->contexte != compte) co_return;
    co_await synchroniser_jetons_de_boite(*compte);
  }
  co_await rattrapage_du_compte(place, std::move(signaler));
}

}  // namespace

pont::TraitantDeFamille traitant_de_messagerie(std::shared_ptr<PlaceDeLaMessagerie> place) {
  return [place](ContexteDuMaitre, const pont::RequeteDePont& requete) -> boost::asio::awaitable<pont::ReponseDePont> {
    if (!place->contexte) co_return pont::ReponseDePont::suivant();
    auto garde = co_await place->verrou.verrouiller();
    // Held for the whole request: a later opening does not take it away.
    std::shared_ptr<ContexteMessagerie> contexte = place->contexte;
    if (!contexte) co_return pont::ReponseDePont::suivant();
    co_return co_await traiter_requete_messagerie(*contexte, requete.nom, requete.arguments, requete.decalage_horaire);
  };
}

pont::TraitantDeFamille traitant_des_annonces_de_messagerie(std::shared_ptr<PlaceDeLaMessagerie> place) {
  return [place](ContexteDuMaitre, const pont::RequeteDePont& requete) -> boost::asio::awaitable<pont::ReponseDePont> {
    if (requete.nom != "messages.directOuvert") co_return pont::ReponseDePont::suivant();
    const bool pret = place->contexte && place->minuteries && place->minuteries->direct_pret();
    co_return pont::ReponseDePont::reponse(pret ? R"({"pret":true})" : R"({"pret":false})");
  };
}

pont::TraitantDeFamille traitant_du_premier_plan(std::shared_ptr<PlaceDeLaMessagerie> place) {
  return [place](ContexteDuMaitre contexte,
                 const pont::RequeteDePont& requete) -> boost::asio::awaitable<pont::ReponseDePont> {
    const bool devant = requete.nom == "app.premierPlan";
    if (!devant && requete.nom != "app.arrierePlan") co_return pont::ReponseDePont::suivant();
    const auto arguments = donnees::lire_json_general(requete.arguments);
    if (!etape_nouvelle(*contexte.etat, arguments ? *arguments : donnees::ValeurRequete())) {
      co_return pont::ReponseDePont::reponse("{}");
    }
    contexte.etat->emprunter()->premier_plan = devant;
    if (place->minuteries) changer_premier_plan(*place->minuteries, devant, sur_le_reseau(contexte));
    {
      auto garde = co_await place->verrou.verrouiller();
      if (const std::shared_ptr<ContexteMessagerie> c = place->contexte) {
        c->premier_plan = devant;
        if (devant) {
          avancer_envois(*c);
        } else {
          enregistrer_en_attente(*c);
        }
      }
    }
    if (devant) co_await rattrapage_du_compte(place, signaleur(contexte));
    co_return pont::ReponseDePont::reponse("{}");
  };
}

void ouvrir_la_messagerie(std::shared_ptr<PlaceDeLaMessagerie> place, ContexteDuMaitre& contexte,
                          const compte::MessagerieDuCompte& compte) {
  auto disque = std::make_shared<DisqueMessagerie>(compte.dossier / "messagerie", compte.magasin, compte.hote);
  ContexteMessagerie::Parametres p;
  p.blob_propre = compte.identite;
  p.appareil = compte.appareil;
  p.disque = disque;
  p.moteur = compte.moteur;
  p.reserve = contexte.reserve;
  p.signaler = signaleur(contexte);
  p.horloge_ms = place->horloge_ms;
  p.monotone = [horloge = place->horloge] { return horloge->maintenant(); };
  auto c = ContexteMessagerie::creer(std::move(p));
  charger_compte(*c);
  charger_file_envoi(*c);

  auto r = std::make_shared<ReceptionDeLaMessagerie>(compte.moteur, c);
  r->contexte.reserve = contexte.reserve;
  r->contexte.journal = [hote = compte.hote](std::string ligne) { hote->journaliser(std::move(ligne)); };
  r->contexte.apres_enregistrement = place->apres_enregistrement;
  r->contexte.intervalle_des_avis = place->intervalle_des_avis;
  c->rejouer_de_cote = [faible = std::weak_ptr<ReceptionDeLaMessagerie>(r)]() -> boost::asio::awaitable<void> {
    if (auto reception = faible.lock()) co_await reprendre_enveloppes_de_cote(reception->contexte, reception->application);
  };
  place->contexte = c;
  place->reception = r;

  if (!place->minuteries) {
    ParametresDesMinuteries parametres;
    parametres.signaler = signaleur(contexte);
    parametres.reseau = sur_le_reseau(contexte);
    parametres.noter = [hote = compte.hote](std::string_view ligne) { hote->journaliser(std::string(ligne)); };
    auto minuteries = lancer_minuteries(place, std::move(parametres));
    auto etat = contexte.etat->emprunter();
    if (!etat->premier_plan) minuteries->premier_plan = false;
    etat->minuteries = minuteries;
    place->minuteries = std::move(minuteries);
  } else {
    place->minuteries->reveil.notifier();
  }
  lancer_sur_fil_maitre(demarrer_le_compte(place, c, signaleur(contexte)));
}

boost::asio::awaitable<void> relever_la_boite(PlaceDeLaMessagerie& place) {
  const std::shared_ptr<ContexteMessagerie> c = place.contexte;
  const std::shared_ptr<ReceptionDeLaMessagerie> r = place.reception;
  if (!c || !r || !r->premiere_releve_faite) co_return;
  ContexteDeReception& reception = r->contexte;
  auto permis = r->permis_de_releve.essayer();
  if (!permis) {
    // Another pass collects: what was received is applied.
    auto garde = co_await place.verrou.verrouiller();
    if (place.contexte != c) co_return;
    co_await appliquer_donnees_recues(reception, r->application);
    co_return;
  }
  VerificateurDEnvoyeur verificateur;
  {
    auto garde = co_await place.verrou.verrouiller();
    if (place.contexte != c) co_return;
    verificateur = r->application.verifier_envoyeur();
  }
  reception.releve_en_cours = true;
  auto releve = releve_de_boite(std::nullopt, reception, verificateur);
  const auto bilan = co_await std::move(releve);
  auto garde = co_await place.verrou.verrouiller();
  if (place.contexte != c) {
    reception.releve_en_cours = false;
    co_return;
  }
  co_await terminer_releve(reception, r->application);
  if (bilan && !bilan->echecs.empty()) co_await reprendre_enveloppes_de_cote(reception, r->application);
  co_await appliquer_element_synchro(*c);
  planifier_enregistrement(*c);
  if (r->application.prendre_changement() && c->signaler) c->signaler("messages");
}

}  // namespace orvath::coeur::messagerie
