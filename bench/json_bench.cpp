// Reading and writing throughput of the JSON dialect on a 10 MB state
// document, beside nlohmann::json and simdjson (DOM) on the same bytes.
//
// The document is what a state file of the messaging state looks like:
// conversations holding records of messages with UUID texts, texts with
// accents and slashes, integers, dates as reals with every digit, positions,
// reaction counts and nested lists.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <simdjson.h>

#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "donnees/foundation_json/uuid.hpp"
#include "donnees/foundation_json/valeur.hpp"

namespace {

using orvath::donnees::EntreeObjet;
using orvath::donnees::Valeur;

class Generateur {
 public:
  explicit Generateur(std::uint64_t graine) : alea_(graine) {}

  Valeur uuid() {
    orvath::donnees::OctetsUuid u;
    for (auto& o : u) o = static_cast<std::uint8_t>(alea_());
    return Valeur(orvath::donnees::uuid_en_texte(u));
  }

  Valeur texte(std::size_t min, std::size_t max) {
    static const char* const mots[] = {
        "bonjour", "à", "demain", "réunion", "https://exemple.org/chemin", "le", "café",
        "était", "très", "bon", "on", "se", "voit", "où", "\"vraiment\"", "déjà", "fête",
        "ok", "merci", "l'équipe", "12/05", "ça", "marche", "photo", "envoyée"};
    std::string s;
    const std::size_t cible = min + alea_() % (max - min + 1);
    while (s.size() < cible) {
      if (!s.empty()) s += ' ';
      s += mots[alea_() % std::size(mots)];
    }
    return Valeur(std::move(s));
  }

  // A real with every digit: a date in seconds since 2001 with its
  // sub-millisecond fraction, or a coordinate.
  double date() {
    return 6.0e8 + static_cast<double>(alea_() % 200'000'000) +
           static_cast<double>(alea_() >> 11) / 9007199254740992.0;
  }
  double coordonnee() {
    return -90.0 + 180.0 * (static_cast<double>(alea_() >> 11) / 9007199254740992.0);
  }

  Valeur message() {
    Valeur::Objet m;
    m.reserve(10);
    m.push_back({"id", uuid()});
    m.push_back({"auteur", uuid()});
    m.push_back({"date", Valeur::reel(date())});
    m.push_back({"corps", texte(10, 160)});
    m.push_back({"lu", Valeur(alea_() % 3 != 0)});
    m.push_back({"taille", Valeur::entier(static_cast<std::int64_t>(alea_() % 5'000'000))});
    if (alea_() % 4 == 0) {
      Valeur::Objet reactions;
      reactions.push_back({"\xF0\x9F\x91\x8D", Valeur::entier(static_cast<std::int64_t>(alea_() % 9))});
      reactions.push_back({"\xE2\x9D\xA4", Valeur::entier(static_cast<std::int64_t>(alea_() % 9))});
      m.push_back({"reactions", Valeur(std::move(reactions))});
    }
    if (alea_() % 5 == 0) {
      m.push_back({"position", Valeur(Valeur::Liste{Valeur::reel(coordonnee()),
                                                    Valeur::reel(coordonnee())})});
    }
    if (alea_() % 6 == 0) {
      Valeur::Liste pieces;
      for (auto n = 1 + alea_() % 3; n > 0; --n) {
        Valeur::Objet p;
        p.push_back({"nom", texte(5, 20)});
        p.push_back({"octets", Valeur::entier(static_cast<std::int64_t>(alea_() % 50'000'000))});
        p.push_back({"duree", Valeur::reel(static_cast<double>(alea_() % 100000) / 1000.0)});
        pieces.emplace_back(std::move(p));
      }
      m.push_back({"pieces", Valeur(std::move(pieces))});
    }
    return Valeur(std::move(m));
  }

  Valeur conversation() {
    Valeur::Objet c;
    c.push_back({"id", uuid()});
    c.push_back({"titre", texte(5, 40)});
    Valeur::Liste participants;
    for (auto n = 2 + alea_() % 6; n > 0; --n) participants.push_back(uuid());
    c.push_back({"participants", Valeur(std::move(participants))});
    c.push_back({"epingle", Valeur(alea_() % 10 == 0)});
    c.push_back({"non_lus", Valeur::entier(static_cast<std::int64_t>(alea_() % 40))});
    c.push_back({"cree_le", Valeur::reel(date())});
    Valeur::Liste messages;
    for (auto n = 20 + alea_() % 60; n > 0; --n) messages.push_back(message());
    c.push_back({"messages", Valeur(std::move(messages))});
    return Valeur(std::move(c));
  }

 private:
  std::mt19937_64 alea_;
};

struct Document {
  std::string octets;
  simdjson::padded_string rembourre;
};

const Document& document() {
  static const Document d = [] {
    Generateur g(20240607);
    Valeur::Liste conversations;
    Valeur::Objet etat;
    etat.push_back({"version", Valeur::entier(7)});
    etat.push_back({"compte", g.uuid()});
    // Conversations are added until their texts reach 10 MB; the whole
    // document is then written once.
    std::size_t taille = 0;
    while (taille < 10'000'000) {
      Valeur c = g.conversation();
      taille += orvath::donnees::ecrire_valeur_texte(c).value().size() + 1;
      conversations.push_back(std::move(c));
    }
    etat.push_back({"conversations", Valeur(std::move(conversations))});
    const std::string texte = orvath::donnees::ecrire_valeur_texte(Valeur(std::move(etat))).value();
    Document doc{texte, simdjson::padded_string(texte)};
    // Our bytes are stable through a read and a write.
    auto relu = orvath::donnees::lire_valeur_octets(doc.octets);
    if (!relu || orvath::donnees::ecrire_valeur_texte(*relu).value_or("") != doc.octets) {
      std::abort();
    }
    return doc;
  }();
  return d;
}

void analyse_orvath(benchmark::State& etat) {
  const auto& doc = document();
  for (auto _ : etat) {
    auto v = orvath::donnees::lire_valeur_octets(doc.octets);
    if (!v) etat.SkipWithError("lecture refusée");
    benchmark::DoNotOptimize(v);
  }
  etat.SetBytesProcessed(static_cast<std::int64_t>(etat.iterations() * doc.octets.size()));
}

void analyse_nlohmann(benchmark::State& etat) {
  const auto& doc = document();
  for (auto _ : etat) {
    auto v = nlohmann::json::parse(doc.octets);
    benchmark::DoNotOptimize(v);
  }
  etat.SetBytesProcessed(static_cast<std::int64_t>(etat.iterations() * doc.octets.size()));
}

void analyse_simdjson(benchmark::State& etat) {
  const auto& doc = document();
  simdjson::dom::parser lecteur;
  for (auto _ : etat) {
    simdjson::dom::element v;
    if (lecteur.parse(doc.rembourre).get(v) != simdjson::SUCCESS) etat.SkipWithError("refus");
    benchmark::DoNotOptimize(v);
  }
  etat.SetBytesProcessed(static_cast<std::int64_t>(etat.iterations() * doc.octets.size()));
}

void ecriture_orvath(benchmark::State& etat) {
  const auto& doc = document();
  const Valeur v = orvath::donnees::lire_valeur_octets(doc.octets).value();
  for (auto _ : etat) {
    auto octets = orvath::donnees::ecrire_valeur_octets(v);
    benchmark::DoNotOptimize(octets);
  }
  etat.SetBytesProcessed(static_cast<std::int64_t>(etat.iterations() * doc.octets.size()));
}

void ecriture_nlohmann(benchmark::State& etat) {
  const auto& doc = document();
  const auto v = nlohmann::json::parse(doc.octets);
  for (auto _ : etat) {
    auto texte = v.dump();
    benchmark::DoNotOptimize(texte);
  }
  etat.SetBytesProcessed(static_cast<std::int64_t>(etat.iterations() * doc.octets.size()));
}

BENCHMARK(analyse_orvath)->Name("json/analyse/orvath")->Unit(benchmark::kMillisecond);
BENCHMARK(analyse_nlohmann)->Name("json/analyse/nlohmann")->Unit(benchmark::kMillisecond);
BENCHMARK(analyse_simdjson)->Name("json/analyse/simdjson")->Unit(benchmark::kMillisecond);
BENCHMARK(ecriture_orvath)->Name("json/ecriture/orvath")->Unit(benchmark::kMillisecond);
BENCHMARK(ecriture_nlohmann)->Name("json/ecriture/nlohmann")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
