// The engine's send against the local relay: envelopes sealed and
// deposited per second to one device and to ten devices (sessions already
// open, so each round is sealing, one registry transaction and the
// deposits through the gate); and the send-queue executor's pump over
// 1,000 queued entries.

#include <benchmark/benchmark.h>

#include <boost/asio/io_context.hpp>

#include "coeur/fil/taches_locales.hpp"
#include "coeur/messagerie/entretien_des_pre_cles.hpp"
#include "coeur/messagerie/executeur_d_envoi.hpp"
#include "coeur/messagerie/inscription_appareil.hpp"
#include "coeur/messagerie/moteur.hpp"
#include "coeur/messagerie/tests/appareil_inscrit.hpp"
#include "coeur/messagerie/tests/hote_de_test.hpp"
#include "coeur/messagerie/tests/outils_du_registre.hpp"
#include "coeur/messagerie/tests/reserve_simple.hpp"
#include "coeur/relais/routes.hpp"
#include "coeur/relais/tests/relais_local.hpp"
#include "protocole/accord_hybride.hpp"

namespace {

using namespace orvath::coeur::messagerie;
using orvath::donnees::ValeurRequete;
using orvath::protocole::Octets;
using orvath::coeur::relais::essais::RelaisLocal;
using essais::executer;

// A device registered at the relay with its pre-keys published and a
// deposit token set.
using Appareil = essais::AppareilInscrit;

struct Banc {
  RelaisLocal relais;
  essais::ReserveSimple reserve;
  std::vector<std::unique_ptr<orvath::essais::DossierTemporaire>> dossiers;
  std::vector<Appareil> appareils;  // the first one sends
  std::shared_ptr<Moteur> moteur;
  bool pret = false;

  Appareil inscrire(std::uint8_t octet) {
    dossiers.push_back(std::make_unique<orvath::essais::DossierTemporaire>());
    return essais::inscrire_appareil_d_essai(relais.client(), reserve.expediteur(), octet, dossiers.back()->chemin(),
                                             essais::midi_ms / 1000.0 - 978307200.0, "banc");
  }

  Banc() {
    if (!relais.pret()) return;
    relais.controler(ValeurRequete::objet({{"commande", "regler"}, {"difficulte", 2}}));
    relais.controler(ValeurRequete::objet({{"commande", "regler"}, {"capacite", 100000000}}));
    for (std::uint8_t i = 0; i <= 10; ++i) appareils.push_back(inscrire(static_cast<std::uint8_t>(0x10 + i)));
    const Appareil& a = appareils[0];
    dossiers.push_back(std::make_unique<orvath::essais::DossierTemporaire>());
    moteur = std::make_shared<Moteur>(IdentiteDuMoteur{a.identite, a.carte.numero, a.carte.boite, a.compte.acces},
                                      relais.client(),
                                      essais::registre_dans_boite(dossiers.back()->chemin(), a.carte.boite), a.accord);
    // Open every session once.
    std::vector<DestinataireAppareil> tous;
    for (std::size_t i = 1; i < appareils.size(); ++i) tous.push_back(appareils[i].destinataire());
    auto bilan = executer(envoyer_par_moteur(moteur, nouvel_envoi("texte", Octets(32, 1), Octets(64, 2)), tous, false, false));
    pret = bilan.deposes.size() == tous.size();
  }
};

Banc* banc() {
  static Banc* b = RelaisLocal::absent().empty() ? new Banc() : nullptr;
  return b && b->pret ? b : nullptr;
}

void depots(benchmark::State& etat, std::size_t appareils) {
  auto* b = banc();
  if (!b) {
    etat.SkipWithError("relais local indisponible");
    return;
  }
  std::vector<DestinataireAppareil> cibles;
  for (std::size_t i = 1; i <= appareils; ++i) cibles.push_back(b->appareils[i].destinataire());
  for (auto _ : etat) {
    auto bilan = executer(envoyer_par_moteur(b->moteur, nouvel_envoi("texte", Octets(32, 1), Octets(256, 3)), cibles,
                                             false, false));
    if (bilan.deposes.size() != appareils) etat.SkipWithError("dépôt refusé");
  }
  etat.SetItemsProcessed(etat.iterations() * static_cast<std::int64_t>(appareils));
}

void depots_un_appareil(benchmark::State& etat) { depots(etat, 1); }
BENCHMARK(depots_un_appareil)->Name("envoi/depots-un-appareil/orvath")->UseRealTime()->Unit(benchmark::kMillisecond);

void depots_dix_appareils(benchmark::State& etat) { depots(etat, 10); }
BENCHMARK(depots_dix_appareils)->Name("envoi/depots-dix-appareils/orvath")->UseRealTime()->Unit(benchmark::kMillisecond);

// One pump over 1,000 entries in 1,000 conversations, none due: the
// expiry scan, the due scan and the timer aimed at the earliest entry.
void pompe(benchmark::State& etat) {
  // The reserve outlives the runtime, whose timer task holds the executor.
  essais::ReserveSimple reserve;
  boost::asio::io_context contexte(1);
  orvath::coeur::InstallationDeTachesLocales installation(contexte);
  file_d_envoi::ContenuDeLaFile contenu;
  const Octets encode = encoder_envoi(nouvel_envoi("texte", Octets(32, 1), Octets(256, 3)));
  for (std::uint32_t i = 0; i < 1000; ++i) {
    file_d_envoi::EnvoiEnAttente e;
    e.contenu = encode;
    e.id[0] = static_cast<std::uint8_t>(i >> 8);
    e.id[1] = static_cast<std::uint8_t>(i);
    e.conversation = e.id;
    e.cree = 1000.0 + i;
    e.prochain = 5000.0 + i;
    contenu.entrees.push_back(std::move(e));
  }
  file_d_envoi::OperationsDeLExecuteur op;
  op.fournir_destinataires = [](const auto&) { return std::nullopt; };
  op.envoyer = [](Envoi, std::vector<DestinataireAppareil>, std::vector<DestinataireAppareil>,
                  bool) -> boost::asio::awaitable<BilanDEnvoi> { co_return BilanDEnvoi{}; };
  op.noter_parti = [](const auto&) {};
  op.noter_expire = [](const auto&) {};
  op.signaler = [] {};
  op.maintenant = [] { return 2000.0; };
  auto executeur = file_d_envoi::Executeur::creer(std::move(op), reserve.expediteur(), std::move(contenu));
  for (auto _ : etat) {
    executeur->reveiller();
    // The cancelled timer tasks end at once.
    contexte.restart();
    contexte.poll();
  }
  if (executeur->file().size() != 1000) etat.SkipWithError("la file a changé");
  etat.SetItemsProcessed(etat.iterations() * 1000);
  executeur.reset();
  contexte.restart();
  contexte.poll();
}
BENCHMARK(pompe)->Name("envoi/pompe-1000-entrees/orvath")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
