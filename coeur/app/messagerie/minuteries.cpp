// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "coeur/app/messagerie/minuteries.hpp"

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "coeur/app/messagerie/listes_verifiees.hpp"
#include "coeur/app/messagerie/rattrapage_du_compte.hpp"
#include "coeur/fil/erreur_fatale.hpp"
#include "coeur/fil/taches_locales.hpp"
#include "coeur/messagerie/accuses.hpp"
#include "coeur/messagerie/reception_d_enveloppes.hpp"
#include "coeur/messagerie/rejeu.hpp"

namespace orvath::coeur::messagerie {

namespace {

using Instant = std::chrono::steady_clock::time_point;
using Duree = std::chrono::steady_clock::duration;
using Canal = fil::CanalAsync<relais::EvenementDirect>;
using Signaleur = std::function<void(std::string_view)>;

// The main task's own state, kept across ticks.
struct EtatDeLaTache {
  Duree delai = delai_minimal;
  Instant derniere_presence;
  std::optional<Instant> derniere_verification;
  std::shared_ptr<SignalDeReveil> reveil_tenu;
  std::optional<std::uint64_t> generation_vue;
  // The account whose relay identity the held direct link uses.
  std::weak_ptr<ContexteMessagerie> compte_de_la_liaison;
};

void marquer(const Signaleur& signaler, std::string_view sujet) {
  if (signaler) signaler(sujet);
}

// The topics that other code asked for: "expressions"; "compte" then
// "messages".
void sujets_des_drapeaux(ContexteMessagerie& c, std::vector<std::string>& sujets) {
  if (std::exchange(c.expressions_modifiees, false)) sujets.emplace_back("expressions");
  if (std::exchange(c.compte_modifie, false)) {
    sujets.emplace_back("compte");
    sujets.emplace_back("messages");
  }
}

boost::asio::awaitable<void> demarrer_sur_le_reseau(relais::LiaisonDirecte liaison) {
  liaison.executeur = co_await boost::asio::this_coro::executor;
  relais::demarrer_liaison_directe(liaison);
}

boost::asio::awaitable<void> relancer_sur_le_reseau(relais::LiaisonDirecte liaison) {
  liaison.executeur = co_await boost::asio::this_coro::executor;
  relais::relancer_liaison_directe(liaison);
}

boost::asio::awaitable<void> couper_sur_le_reseau(std::shared_ptr<relais::EtatDeLiaison> etat) {
  relais::couper_liaison_directe(*etat);
  co_return;
}

void verifier_le_fil_de_la_file(const ContexteMessagerie& c) {
  if (c.proprietaire_de_la_file && *c.proprietaire_de_la_file != std::this_thread::get_id()) {
    erreur_fatale("la file d'envoi n'est touchée que du fil maître");
  }
}

// --- The main task ---------------------------------------------------------------------

// The lifecycle steps of a tick: false when the tick ends there (no
// account), with its own delay.
bool cycle_du_compte(PlaceDeLaMessagerie& place, Minuteries& m, EtatDeLaTache& t, const ParametresDesMinuteries& p,
                     const Canal::Envoyeur& canal) {
  const std::shared_ptr<ContexteMessagerie>& c = place.contexte;
  if (!c) {
    t.delai = delai_sans_compte;
    t.reveil_tenu.reset();
    return false;
  }
  // The account's wake signal (a new account has a new one). A link kept
  // for another account is cut: the new one gets its own.
  if (t.reveil_tenu != c->reveil_du_compte) {
    t.reveil_tenu = c->reveil_du_compte;
    t.generation_vue = c->generation;
    if (m.liaison && t.compte_de_la_liaison.lock() != c) {
      if (p.reseau) p.reseau(couper_sur_le_reseau(m.liaison->etat_partage));
      m.liaison.reset();
      m.liaison_connectee = false;
    }
  }
  // The first tick of the account: from now on saves are debounced, and
  // the queue's departures reach the tick.
  if (!c->minuterie_active) {
    c->minuterie_active = true;
    if (!m.premier_plan) c->premier_plan = false;
    if (c->file && c->proprietaire_de_la_file) {
      verifier_le_fil_de_la_file(*c);
      c->suivi->observateur = [faible = std::weak_ptr<SignalDeReveil>(c->reveil_du_compte)] {
        if (auto reveil = faible.lock()) reveil->notifier();
      };
    }
  }
  // The direct link of the account; built in the background, it waits for
  // the foreground switch.
  if (!m.liaison && c->moteur) {
    relais::LiaisonDirecte liaison;
    liaison.client = c->moteur->client();
    liaison.acces = c->moteur->identite().signataires;
    liaison.evenements = canal;
    liaison.noter = p.noter;
    liaison.reglages = p.reglages;
    if (m.premier_plan && p.reseau) p.reseau(demarrer_sur_le_reseau(liaison));
    m.liaison = std::move(liaison);
    t.compte_de_la_liaison = c;
  }
  return true;
}

// Stamps this device in the directory's activity list when the account's
// verified device list holds it and its stamp is 4 hours old or missing;
// a changed directory goes to my other devices. At most every 15 s, only
// in the foreground.
boost::asio::awaitable<void> verifier_mon_appareil(ContexteMessagerie& c, EtatDeLaTache& t, Instant maintenant,
                                                   const ParametresDesMinuteries& p) {
  if (t.derniere_verification && maintenant - *t.derniere_verification < periode_de_verification) co_return;
  t.derniere_verification = maintenant;
  if (!c.premier_plan) co_return;
  const std::int64_t ms = maintenant_ms(c.etat);
  const Octets& moi = c.etat.appareil_courant();
  auto& activite = c.etat.annuaire.activity;
  const auto tampon = std::ranges::find_if(activite, [&](const auto& e) { return e.first == moi; });
  if (tampon != activite.end() && ms - tampon->second < age_du_tampon_ms) co_return;
  const auto liste = appareils_verifies(c.etat.annuaire.devices, c.etat.blob_propre());
  if (!liste || std::ranges::none_of(liste->appareils, [&](const protocole::Appareil& a) {
        return std::ranges::equal(a.id, moi);
      })) {
    co_return;
  }
  const Annuaire avant = c.etat.annuaire;
  if (tampon != activite.end()) {
    tampon->second = ms;
  } else {
    activite.emplace_back(moi, ms);
  }
  if (c.etat.annuaire != avant) {
    if (c.etat.services_de_synchro) {
      c.etat.services_de_synchro->noter_changements_contacts(c.etat.annuaire, avant, c.maintenant());
    }
    c.etat.effets.emplace_back(effet::CompteModifie{});
  }
  co_await appliquer_element_synchro(c);
  enregistrer_annuaire(c);
  marquer(p.signaler, "compte");
}

// The periodic steps of a tick of an open account, then its next delay.
boost::asio::awaitable<void> entretien_du_compte(PlaceDeLaMessagerie& place, EtatDeLaTache& t,
                                                 const ParametresDesMinuteries& p) {
  const std::shared_ptr<ContexteMessagerie> c = place.contexte;
  const std::shared_ptr<ReceptionDeLaMessagerie> r = place.reception;
  const Instant maintenant = place.horloge->maintenant();
  std::vector<std::string> sujets;

  // A message left or expired: its state shows at once, its stamp goes
  // with the next save.
  if (!c->suivi->partis.empty() || !c->suivi->expires.empty()) {
    c->suivi->expires.clear();
    planifier_enregistrement(*c);
    sujets.emplace_back("messages");
  }

  // The debounced save, then the received ranks that it released (never
  // while a save is pending or after a failed write of the messages).
  if (c->echeance_d_enregistrement && maintenant >= *c->echeance_d_enregistrement) {
    enregistrer_messagerie(*c);
    if (r && !c->echeance_d_enregistrement && !r->contexte.rangs_appliques.empty() &&
        !c->ecriture_des_messages_echouee) {
      if (r->contexte.apres_enregistrement) r->contexte.apres_enregistrement();
      co_await enregistrer_recus(r->contexte);
    }
  }

  co_await verifier_mon_appareil(*c, t, maintenant, p);

  // The presence pass's clock (the pass itself comes with presence).
  if (maintenant - t.derniere_presence >= periode_de_presence) t.derniere_presence = maintenant;

  sujets_des_drapeaux(*c, sujets);
  if (!t.generation_vue || *t.generation_vue != c->generation) {
    t.generation_vue = c->generation;
    for (const char* s : {"messages", "profils", "stories", "reglages"}) sujets.emplace_back(s);
  }
  for (const std::string& s : sujets) marquer(p.signaler, s);

  t.delai = prochain_delai(*c, place.horloge->maintenant(), t.derniere_presence, t.derniere_verification);
}

boost::asio::awaitable<void> tache_minuterie(std::shared_ptr<PlaceDeLaMessagerie> place,
                                             std::shared_ptr<Minuteries> m, ParametresDesMinuteries p,
                                             Canal::Envoyeur canal) {
  const std::shared_ptr<HorlogeDesMinuteries> horloge = place->horloge;
  EtatDeLaTache t;
  t.derniere_presence = horloge->maintenant();
  boost::asio::steady_timer minuteur(co_await boost::asio::this_coro::executor);
  for (;;) {
    // The first of: the delay, the handle's wake-up, the account's.
    const bool deja = m->reveil.prendre() | (t.reveil_tenu && t.reveil_tenu->prendre());
    if (!deja) {
      horloge->armer(minuteur, horloge->maintenant() + t.delai);
      std::shared_ptr<SignalDeReveil> compte = t.reveil_tenu;
      m->reveil.suivre(&minuteur);
      if (compte) compte->suivre(&minuteur);
      boost::system::error_code erreur;
      co_await minuteur.async_wait(boost::asio::redirect_error(boost::asio::use_awaitable, erreur));
      m->reveil.suivre(nullptr);
      if (compte) compte->suivre(nullptr);
      horloge->desarmer(minuteur);
      (void)m->reveil.prendre();
      if (compte) (void)compte->prendre();
    }
    if (m->arret) co_return;

    auto garde = place->verrou.essayer();
    if (!garde) {
      t.delai = delai_minimal;
      continue;
    }
    t.delai = delai_minimal;
    if (cycle_du_compte(*place, *m, t, p, canal)) co_await entretien_du_compte(*place, t, p);
  }
}

// --- The direct link's event task ------------------------------------------------------

// After a pushed envelope: when a stored record was applied, the account
// messages it queued leave and the other effects run; the envelope is
// acknowledged unless ephemeral; a failed one is replayed from aside.
boost::asio::awaitable<void> suites_du_courrier(std::shared_ptr<PlaceDeLaMessagerie> place,
                                                std::shared_ptr<ContexteMessagerie> compte,
                                                std::shared_ptr<ReceptionDeLaMessagerie> reception, Signaleur signaler,
                                                bool applique, bool ephemere, bool rejouer) {
  ContexteDeReception& r = reception->contexte;
  if (!applique) {
    if (!ephemere) (void)co_await accuser_rangs(r);
    if (rejouer) {
      auto garde = co_await place->verrou.verrouiller();
      if (place->contexte != compte) co_return;
      co_await reprendre_enveloppes_de_cote(r, reception->application);
      co_await appliquer_element_synchro(*compte);
      if (reception->application.prendre_changement()) marquer(signaler, "messages");
    }
    co_return;
  }
  {
    boost::asio::steady_timer pause(co_await boost::asio::this_coro::executor, pause_du_rattrapage);
    boost::system::error_code erreur;
    co_await pause.async_wait(boost::asio::redirect_error(boost::asio::use_awaitable, erreur));
  }
  std::vector<effet::Envoyer> messages;
  std::vector<std::string> sujets;
  {
    auto garde = co_await place->verrou.verrouiller();
    if (place->contexte != compte) co_return;
    messages = extraire_messages_de_compte(*compte);
    co_await appliquer_element_synchro(*compte);
    planifier_enregistrement(*compte);
    sujets_des_drapeaux(*compte, sujets);
  }
  for (const std::string& s : sujets) marquer(signaler, s);
  marquer(signaler, "messages");
  if (!ephemere) (void)co_await accuser_rangs(r);
  co_await envoyer_messages_de_compte(place, compte, std::move(messages));
}

boost::asio::awaitable<void> courrier(std::shared_ptr<PlaceDeLaMessagerie> place, const Signaleur& signaler,
                                      relais::EvenementDirect::Courrier pousse) {
  std::shared_ptr<ContexteMessagerie> compte;
  std::shared_ptr<ReceptionDeLaMessagerie> reception;
  VerificateurDEnvoyeur verificateur;
  {
    auto garde = co_await place->verrou.verrouiller();
    if (!place->contexte || !place->reception) co_return;
    compte = place->contexte;
    reception = place->reception;
    verificateur = reception->application.verifier_envoyeur();
  }
  const bool ephemere = pousse.ephemere;
  const std::int64_t rang = pousse.rang;
  // Named first: g++ 12 destroys some temporaries of a co_await expression
  // twice.
  CourrierPousse envoi{std::move(pousse.enveloppe), rang, ephemere, pousse.sonne};
  auto ouverture = ouvrir_enveloppe_seule(reception->contexte, std::move(envoi), verificateur);
  auto ouverte = co_await std::move(ouverture);

  std::vector<std::string> sujets;
  bool applique = false;
  {
    auto garde = co_await place->verrou.verrouiller();
    if (place->contexte != compte) co_return;
    ContexteDeReception& r = reception->contexte;
    ApplicationMessagerie& application = reception->application;
    if (!ouverte || !*ouverte) {
      // Nothing came of it: the pending work of the account runs.
      co_await appliquer_element_synchro(*compte);
      sujets = {"messages"};
    } else if (ephemere) {
      (void)application.appliquer(std::nullopt, **ouverte);
      co_await appliquer_element_synchro(*compte);
      sujets = {"messages.direct", "presence"};
    } else {
      if (!r.releve_en_cours && compte->minuterie_active) {
        // Shown at once; the state is saved with the debounced save, and the
        // timers record the rank applied after it.
        co_await appliquer_sans_enregistrer(r, application);
        planifier_enregistrement(*compte);
      } else if (!r.releve_en_cours) {
        co_await appliquer_donnees_recues(r, application);
      } else {
        (void)co_await appliquer_le_rang(r, application, rang);
      }
      applique = true;
      sujets = {"messages", "messages.direct", "stories", "profils"};
    }
    (void)application.prendre_changement();
    sujets_des_drapeaux(*compte, sujets);
  }
  sujets.erase(std::unique(sujets.begin(), sujets.end()), sujets.end());
  for (const std::string& s : sujets) marquer(signaler, s);
  const bool rejouer = ouverte && !*ouverte;
  lancer_sur_fil_maitre(suites_du_courrier(place, compte, reception, signaler, applique, ephemere, rejouer));
}

boost::asio::awaitable<void> connecte_ou_releve(std::shared_ptr<PlaceDeLaMessagerie> place, Minuteries& m,
                                                const Signaleur& signaler, bool connecte, bool pret) {
  if (pret) co_await rattrapage_du_compte(place, signaler);
  std::vector<std::string> sujets;
  {
    auto garde = co_await place->verrou.verrouiller();
    if (const std::shared_ptr<ContexteMessagerie> c = place->contexte) {
      if (pret) {
        if (connecte) avancer_envois(*c);
        sujets = {"messages", "messages.direct", "presence", "stories", "profils"};
      }
      sujets_des_drapeaux(*c, sujets);
    }
  }
  for (const std::string& s : sujets) marquer(signaler, s);
  if (connecte && pret && m.contexte) m.contexte();
}

boost::asio::awaitable<void> tache_evenements_liaison(std::shared_ptr<PlaceDeLaMessagerie> place,
                                                      std::shared_ptr<Minuteries> m, Signaleur signaler,
                                                      Canal::Recepteur evenements) {
  while (auto evenement = co_await evenements.recevoir()) {
    auto* etat = std::get_if<relais::EvenementDirect::Etat>(&evenement->valeur);
    if (etat) m->liaison_connectee = etat->pret;
    m->reveil.notifier();
    if (etat) {
      co_await connecte_ou_releve(place, *m, signaler, true, etat->pret);
    } else if (std::holds_alternative<relais::EvenementDirect::Releve>(evenement->valeur)) {
      co_await connecte_ou_releve(place, *m, signaler, false, true);
    } else if (auto* pousse = std::get_if<relais::EvenementDirect::Courrier>(&evenement->valeur)) {
      co_await courrier(place, signaler, std::move(*pousse));
    }
    // A community event: dropped until the communities take them.
  }
}

}  // namespace

Duree prochain_delai(const ContexteMessagerie& c, Instant maintenant, Instant derniere_presence,
                     std::optional<Instant> derniere_verification) {
  Instant echeance = derniere_presence + periode_de_presence;
  if (c.echeance_d_enregistrement) echeance = std::min(echeance, *c.echeance_d_enregistrement);
  if (derniere_verification) echeance = std::min(echeance, *derniere_verification + periode_de_presence);
  const Duree reste = echeance > maintenant ? echeance - maintenant : Duree::zero();
  return std::clamp<Duree>(reste, delai_minimal, delai_maximal);
}

std::shared_ptr<Minuteries> lancer_minuteries(std::shared_ptr<PlaceDeLaMessagerie> place,
                                              ParametresDesMinuteries parametres) {
  auto m = std::make_shared<Minuteries>();
  auto [envoyeur, recepteur] = Canal::creer();
  lancer_sur_fil_maitre(tache_evenements_liaison(place, m, parametres.signaler, std::move(recepteur)));
  lancer_sur_fil_maitre(tache_minuterie(place, m, std::move(parametres), std::move(envoyeur)));
  return m;
}

void changer_premier_plan(Minuteries& m, bool premier_plan, const SurLeReseau& reseau) {
  m.premier_plan = premier_plan;
  if (!m.liaison || !reseau) return;
  if (premier_plan) {
    reseau(relancer_sur_le_reseau(*m.liaison));
  } else {
    reseau(couper_sur_le_reseau(m.liaison->etat_partage));
  }
}

}  // namespace orvath::coeur::messagerie
