// The application of received texts into the messaging state: 5,000 opened
// texts from a contact, waiting in the reception journal, applied (stored,
// their receipts queued), the state saved and their ranks recorded, with
// the number of disk synchronisations it costs. bench/application.mjs
// times @signalapp/libsignal-client decrypting 5,000 messages beside it.
// Each figure carries the machine's load.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <fstream>

#include "bench/charge.hpp"
#include "bench/synchronisations.hpp"
#include "coeur/app/messagerie/application_messagerie.hpp"
#include "coeur/app/messagerie/tests/comptes_d_essai.hpp"
#include "coeur/messagerie/reception_d_enveloppes.hpp"
#include "coeur/messagerie/tests/hote_de_test.hpp"
#include "coeur/messagerie/tests/outils_du_registre.hpp"
#include "coeur/messagerie/tests/reserve_simple.hpp"

namespace {

using namespace orvath::coeur::messagerie;
using orvath::protocole::Octets;

constexpr std::size_t nombre = 5000;

struct Banc {
  essais::DossierTemporaire dossier;
  essais::ReserveSimple reserve;
  essais::CompteDEssai moi{1}, elle{2};
  std::shared_ptr<RegistreDeReception> registre;
  std::unique_ptr<ContexteDeReception> reception;
  std::shared_ptr<ContexteMessagerie> messagerie;
  std::unique_ptr<ApplicationMessagerie> application;
  std::int64_t prochain_rang = 1;

  Banc() {
    registre = essais::registre_dans(dossier.chemin() / "Zerval");
    auto client = orvath::coeur::relais::nouveau_client_relais("http://127.0.0.1:9", Octets(1600, 1));
    auto moteur = std::make_shared<Moteur>(IdentiteDuMoteur{moi.empreinte, Octets(16, 0x11), {}, {}}, client, registre,
                                           nullptr);
    reception = std::make_unique<ContexteDeReception>(moteur, "banc");
    reception->reserve = reserve.expediteur();
    auto disque = std::make_shared<DisqueMessagerie>(dossier.chemin() / "Zerval" / "messagerie",
                                                     std::make_shared<orvath::donnees::Magasin>(),
                                                     std::make_shared<essais::HoteDeTest>());
    messagerie = ContexteMessagerie::creer({moi.blob, Octets(16, 0x11), disque, nullptr, reserve.expediteur(), {}, {}, {}});
    messagerie->etat.annuaire.contacts.push_back(
        elle.contact({essais::CompteDEssai::appareil(0x21)}, Octets(32, 1), Octets(32, 2), "Zoé"));
    charger_compte(*messagerie);
    application = std::make_unique<ApplicationMessagerie>(messagerie);
  }

  // 5,000 opened texts in the journal, as the collection leaves them.
  bool recevoir() {
    const double date = essais::midi_ms / 1000.0 - 978307200.0;
    const std::int64_t premier = prochain_rang;
    for (std::size_t i = 0; i < nombre; ++i) {
      EnveloppeOuverte e{elle.empreinte, Octets(16, 0x21), Octets(16, 7), {}};
      e.contenu.genre = "texte";
      e.contenu.id.resize(16);
      orvath::protocole::tirer_octets(e.contenu.id);
      e.contenu.destination = moi.empreinte;
      e.contenu.creation = static_cast<std::uint64_t>(essais::midi_ms) + i;
      const std::string texte = "Message reçu numéro " + std::to_string(prochain_rang);
      e.contenu.corps.assign(texte.begin(), texte.end());
      if (!ecrire_enveloppe_recue(*registre, prochain_rang++, e, date)) return false;
    }
    return static_cast<bool>(essais::executer(avec_registre_de_reception<int>(registre, [&](EtatDeReception& r) {
      for (std::int64_t rang = premier; rang < prochain_rang; ++rang) {
        EntreeTraitee t;
        t.date = date;
        t.journal = true;
        r.traitees.emplace_back(rang, t);
      }
      return 0;
    })));
  }
};

void application(benchmark::State& etat) {
  Banc b;
  std::uint64_t syncs = 0;
  for (auto _ : etat) {
    etat.PauseTiming();
    if (!b.recevoir()) {
      etat.SkipWithError("journal non écrit");
      return;
    }
    const std::size_t avant = b.messagerie->etat.historique.messages.size();
    const auto s0 = synchronisations.load();
    etat.ResumeTiming();
    essais::executer(appliquer_donnees_recues(*b.reception, *b.application));
    etat.PauseTiming();
    syncs += synchronisations.load() - s0;
    if (b.messagerie->etat.historique.messages.size() != avant + nombre) etat.SkipWithError("messages manquants");
    if (!b.reception->rangs_appliques.empty()) etat.SkipWithError("rangs non enregistrés");
    b.messagerie->etat.effets.clear();
    etat.ResumeTiming();
  }
  etat.SetItemsProcessed(static_cast<std::int64_t>(etat.iterations() * nombre));
  etat.counters["fsync"] = static_cast<double>(syncs) / static_cast<double>(etat.iterations());
  etat.counters["charge"] = charge();
}
BENCHMARK(application)->Name("application/textes-5000/orvath")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
