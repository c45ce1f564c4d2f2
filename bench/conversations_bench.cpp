// 1,000 conversations holding 100,000 messages: the conversation list
// answered to "messages.conversations", and the messaging view rebuilt
// whole (every message as a display item), beside a bare copy of the
// 100,000 stored records, the floor that the view pays, in the same run.
// Each figure carries the machine's load.

#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "coeur/app/messagerie/index_des_identites.hpp"
#include "coeur/app/messagerie/liste_des_conversations.hpp"
#include "coeur/app/messagerie/vue_messagerie.hpp"
#include "coeur/messagerie/tests/hote_de_test.hpp"
#include "tests/soutien/dossier_temporaire.hpp"
#include "protocole/identite.hpp"

namespace {

using namespace orvath::coeur::messagerie;

constexpr std::size_t conversations = 1'000;
constexpr std::size_t par_conversation = 100;

// The one-minute load average, as /proc/loadavg gives it.
double charge() {
  std::ifstream f("/proc/loadavg");
  double c = 0;
  f >> c;
  return c;
}

struct Banc {
  orvath::essais::DossierTemporaire dossier;
  std::shared_ptr<ContexteMessagerie> c;
  TableParId<Poignee> poignees;
  ServicesDeLaVue services;
  VueMessagerie tenue;

  Banc() {
    auto disque = std::make_shared<DisqueMessagerie>(dossier.chemin(), std::make_shared<orvath::donnees::Magasin>(),
                                                     std::make_shared<essais::HoteDeTest>());
    Octets moi(orvath::protocole::taille_blob_public, 0xEE);
    c = ContexteMessagerie::creer({moi, Octets(16, 0x11), disque, nullptr, {}, {}, {}, {}});
    c->etat.historique_charge = true;
    // The contacts' keys: distinct bytes (nothing here verifies them).
    for (std::size_t k = 0; k < conversations; ++k) {
      Contact contact;
      contact.identity.assign(orvath::protocole::taille_blob_public, static_cast<std::uint8_t>(k));
      contact.identity[0] = static_cast<std::uint8_t>(k >> 8);
      contact.name = "Contact " + std::to_string(k);
      c->etat.annuaire.contacts.push_back(std::move(contact));
    }
    const IndexDesIdentites index = index_des_identites(c->etat);
    const Identifiant16 mon_auteur = index.mon_auteur;
    std::size_t n = 0;
    for (const Contact& contact : c->etat.annuaire.contacts) {
      const Octets empreinte = empreinte_identite(contact.identity);
      const Identifiant16 conversation = identifiant_conversation(index, empreinte);
      const Identifiant16 auteur = identifiant_auteur(index, empreinte);
      for (std::size_t i = 0; i < par_conversation; ++i, ++n) {
        MessageStocke m;
        for (int o = 0; o < 8; ++o) m.id[static_cast<std::size_t>(o)] = static_cast<std::uint8_t>((n * 2654435761u) >> (o * 4));
        m.id[15] = static_cast<std::uint8_t>(n);
        m.id[14] = static_cast<std::uint8_t>(n >> 8);
        m.id[13] = static_cast<std::uint8_t>(n >> 16);
        m.conversation = conversation;
        m.author = i % 3 == 0 ? mon_auteur : auteur;
        m.text = "Message " + std::to_string(i) + " : on se retrouve à la gare vers 18 h, d'accord ?";
        m.sent_at = 800'000'000.0 + static_cast<double>(n) * 37.5;
        if (i % 10 == 0) {
          m.mentions = std::vector<Mention>{{orvath::coeur::communautes::MentionDeTous{}, 0, 2}};
        }
        c->etat.historique.enregistrer_message(m);
        if (i % 4 == 0) c->etat.historique.appliquer_reaction("👍", m.id, auteur);
      }
      c->etat.historique.noter_date_par_personne(conversation, mon_auteur, 800'000'000.0 + static_cast<double>(n - 30) * 37.5, 0);
    }
    services.poignee = [this](const Identifiant16& id) { return poignees.try_emplace(id, poignees.size() + 1).first->second; };
    services.image = [](std::string_view cle, std::span<const std::uint8_t> source) {
      return std::make_shared<const ImageDuBureau>(ImageDuBureau{std::string(cle), Octets(source.begin(), source.end())});
    };
    services.decalage = 3600;
    tenue = vue_messagerie(*c, services);
  }
};

Banc& banc() {
  static Banc b;
  return b;
}

void liste(benchmark::State& etat) {
  Banc& b = banc();
  std::size_t octets = 0;
  for (auto _ : etat) {
    const std::string document = document_des_conversations(liste_conversations(*b.c, 3600));
    octets = document.size();
    benchmark::DoNotOptimize(document.data());
  }
  etat.counters["octets"] = static_cast<double>(octets);
  etat.counters["charge"] = charge();
}
BENCHMARK(liste)->Name("conversations/messages.conversations-1000-100000/orvath")->Unit(benchmark::kMillisecond);

void vue(benchmark::State& etat) {
  Banc& b = banc();
  std::size_t elements = 0;
  for (auto _ : etat) {
    VueMessagerie v = vue_messagerie(*b.c, b.services, &b.tenue);
    elements = 0;
    for (const auto& [poignee, detail] : v.details) elements += detail.messages.size();
    benchmark::DoNotOptimize(v.total_non_lus);
  }
  etat.counters["elements"] = static_cast<double>(elements);
  etat.counters["charge"] = charge();
}
BENCHMARK(vue)->Name("conversations/vue-messagerie-1000-100000/orvath")->Unit(benchmark::kMillisecond);

// The floor: a copy of every stored record, in each conversation's order.
void copie(benchmark::State& etat) {
  Banc& b = banc();
  const HistoriqueDesMessages& h = b.c->etat.historique;
  std::size_t n = 0;
  for (auto _ : etat) {
    std::vector<MessageStocke> copies;
    copies.reserve(h.messages.size());
    for (const auto& [conversation, ids] : h.fils) {
      for (const Identifiant16& id : ids) copies.push_back(*h.trouver_message(id));
    }
    n = copies.size();
    benchmark::DoNotOptimize(copies.data());
  }
  etat.counters["messages"] = static_cast<double>(n);
  etat.counters["charge"] = charge();
}
BENCHMARK(copie)->Name("conversations/copie-des-100000/plancher")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
