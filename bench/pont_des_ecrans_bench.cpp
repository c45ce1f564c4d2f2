// The screens' cached request: a `demander` answered from the cache (a 2 KB
// answer copied out), beside one bare round trip to the master thread (a
// job posted and awaited), which is what a request costs at the least.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "bureau/coeur/contexte_du_coeur.hpp"
#include "bureau/coeur/pont_des_ecrans.hpp"
#include "bureau/exemple/demarrer_exemple.hpp"
#include "coeur/relais/client_du_maitre.hpp"
#include "coeur/maitre.hpp"
#include "coeur/pont/pont.hpp"

namespace {

using namespace orvath;
using donnees::ValeurRequete;

double charge() {
  std::ifstream f("/proc/loadavg");
  double c = 0;
  f >> c;
  return c;
}

// About 2 KB of conversation rows, as a screen reads them.
std::string reponse_de_2_ko() {
  std::string t = "[";
  for (int i = 0; i < 16; ++i) {
    if (i) t += ",";
    t += R"({"id":"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8)" + std::to_string(10 + i) +
         R"(","nom":"Conversation numéro )" + std::to_string(i) + R"(","nonLus":)" + std::to_string(i) +
         R"(,"epingle":false,"date":1700000000000})";
  }
  return t + "]";
}

struct Coeur {
  Coeur() {
    auto pont = coeur::pont::Pont::creer();
    pont->inscrire_famille(coeur::pont::Famille::Messagerie,
                           [texte = reponse_de_2_ko()](coeur::ContexteDuMaitre, const coeur::pont::RequeteDePont&)
                               -> boost::asio::awaitable<coeur::pont::ReponseDePont> {
                             co_return coeur::pont::ReponseDePont::reponse(texte);
                           });
    coeur::BranchementsDuMaitre b;
    pont->brancher(b);
    coeur::Maitre::Parametres p;
    p.dossier = "/nulle-part";
    p.config_relais = [] {
      return std::make_shared<const coeur::ClientRelais>(coeur::relais::nouveau_client_relais({}, {}));
    };
    p.branchements = std::make_shared<const coeur::BranchementsDuMaitre>(std::move(b));
    maitre = coeur::Maitre::lancer(std::move(p));
    contexte = std::make_shared<bureau::ContexteDuCoeur>();
    contexte->maitre = maitre;
  }
  ~Coeur() {
    contexte->arret->annoncer();
    maitre->arreter_et_joindre();
  }
  std::shared_ptr<coeur::Maitre> maitre;
  std::shared_ptr<bureau::ContexteDuCoeur> contexte;
};

void demander_en_cache(benchmark::State& etat) {
  Coeur c;
  const auto args = ValeurRequete::objet({{"filtre", "tous"}});
  (void)bureau::demander_en_cache(c.contexte, "messages.conversations", args, {"messages"});
  while (c.contexte->cache->nombre_en_cours() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::size_t taille = 0;
  for (auto _ : etat) {
    ValeurRequete v = bureau::demander_en_cache(c.contexte, "messages.conversations", args, {"messages"});
    taille += v.taille();
    benchmark::DoNotOptimize(v);
  }
  if (taille != static_cast<std::size_t>(etat.iterations()) * 16) etat.SkipWithError("la réponse n'était pas en cache");
  etat.counters["charge"] = charge();
}
BENCHMARK(demander_en_cache)->Name("pont_des_ecrans/demander_2ko/orvath");

void aller_retour_au_maitre(benchmark::State& etat) {
  Coeur c;
  for (auto _ : etat) {
    const int r = coeur::attendre_sur_fil_maitre(
        *c.maitre, [](coeur::ContexteDuMaitre) -> boost::asio::awaitable<int> { co_return 1; });
    benchmark::DoNotOptimize(r);
  }
  etat.counters["charge"] = charge();
}
BENCHMARK(aller_retour_au_maitre)->Name("pont_des_ecrans/demander_2ko/aller_retour_au_maitre");

// The same read in the sample mode: the sample bridge answers at once from
// its own state, with no cache ("contacts.liste": six contacts copied).
void demander_a_l_exemple(benchmark::State& etat) {
  auto modeles = bureau::exemple::demarrer_exemple(std::make_shared<bureau::SujetsChanges>());
  if (!modeles) {
    etat.SkipWithError(modeles.error().c_str());
    return;
  }
  const auto args = ValeurRequete::objet();
  std::size_t taille = 0;
  for (auto _ : etat) {
    ValeurRequete v = modeles->pont->demander("contacts.liste", args, {"messages"});
    taille += v.taille();
    benchmark::DoNotOptimize(v);
  }
  if (taille != static_cast<std::size_t>(etat.iterations()) * 6) etat.SkipWithError("six contacts attendus");
  etat.counters["charge"] = charge();
}
BENCHMARK(demander_a_l_exemple)->Name("pont_des_ecrans/demander/exemple");

}  // namespace
BENCHMARK_MAIN();
