// The journal of proactive additions: loading, merging, bounds, the file's
// exact form, undecodable and unreadable files.
#include <gtest/gtest.h>

#include <fstream>

#include <fmt/format.h>

#include "coeur/app/veyla/journal_proactif.hpp"
#include "tests/soutien/dossier_temporaire.hpp"

namespace orvath::coeur::veyla {
namespace {

using orvath::essais::DossierTemporaire;

std::string lire(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

void ecrire(const std::filesystem::path& p, std::string_view texte) {
  std::ofstream(p, std::ios::binary) << texte;
}

ActionProactive action(std::uint8_t n, std::optional<double> date = std::nullopt) {
  ActionProactive a;
  a.id.fill(n);
  a.kind = date ? GenreDAction::Event : GenreDAction::Fact;
  a.title = "titre/" + std::to_string(n);
  a.date = date;
  a.source = "s";
  a.reference = "r";
  a.created = 10.5;
  return a;
}

std::string texte_action(int n) {
  const std::string id = fmt::format("{:08x}-0000-0000-0000-{:012x}", n, n);
  return std::string(R"({"id":")") + id +
         R"(","kind":"fact","title":"t","source":"s","reference":"r","created":1,"undone":false})";
}

TEST(JournalProactif, SansFichierPuisPremiereEcriture) {
  DossierTemporaire d;
  JournalProactif j(d / "proactif.json", std::make_shared<donnees::Magasin>());
  ASSERT_TRUE(charger_journal_actions(j).has_value());
  EXPECT_TRUE(j.charge);
  EXPECT_TRUE(j.actions.empty());
  ASSERT_TRUE(ecrire_journal_actions(j).has_value());
  EXPECT_EQ(lire(d / "proactif.json"), R"({"actions":[],"seen":[]})");

  ASSERT_TRUE(ajouter_action_proactive(j, action(0xab)).has_value());
  ASSERT_TRUE(ajouter_action_proactive(j, action(0x01, 700000000.25)).has_value());
  j.vus = {"k1"};
  ASSERT_TRUE(ecrire_journal_actions(j).has_value());
  EXPECT_EQ(lire(d / "proactif.json"),
            R"({"actions":[{"id":"01010101-0101-0101-0101-010101010101","kind":"event",)"
            R"("title":"titre\/1","date":700000000.25,"source":"s","reference":"r",)"
            R"("created":10.5,"undone":false},{"id":"ABABABAB-ABAB-ABAB-ABAB-ABABABABABAB",)"
            R"("kind":"fact","title":"titre\/171","source":"s","reference":"r","created":10.5,)"
            R"("undone":false}],"seen":["k1"]})");
  JournalProactif relu(d / "proactif.json", std::make_shared<donnees::Magasin>());
  ASSERT_TRUE(charger_journal_actions(relu).has_value());
  EXPECT_EQ(relu.actions, j.actions);
  EXPECT_FALSE(relu.actions[1].date.has_value());
  EXPECT_EQ(relu.vus, j.vus);
}

TEST(JournalProactif, FusionEtBornes) {
  DossierTemporaire d;
  std::string actions;
  for (int i = 0; i < 250; ++i) actions += (i ? "," : "") + texte_action(i);
  std::string vus;
  for (int i = 0; i < 4500; ++i) vus += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
  ecrire(d / "proactif.json", R"({"extra":1,"actions":[)" + actions + R"(],"seen":[)" + vus + "]}");

  JournalProactif j(d / "proactif.json", std::make_shared<donnees::Magasin>());
  // Added while not loaded: stays first, and the file's copy is not doubled.
  auto memoire = action(0);
  memoire.id = *donnees::lire_uuid("00000005-0000-0000-0000-000000000005");
  j.actions.push_back(memoire);
  j.vus = {"4499", "neuf"};
  ASSERT_TRUE(charger_journal_actions(j).has_value());
  ASSERT_EQ(j.actions.size(), 200u);
  EXPECT_EQ(j.actions[0], memoire);
  EXPECT_EQ(donnees::uuid_en_texte(j.actions[1].id), "00000000-0000-0000-0000-000000000000");
  EXPECT_EQ(donnees::uuid_en_texte(j.actions[6].id), "00000006-0000-0000-0000-000000000006");
  ASSERT_EQ(j.vus.size(), 4000u);
  EXPECT_EQ(j.vus.front(), "501");
  EXPECT_EQ(j.vus[3997], "4498");
  EXPECT_EQ(j.vus[3998], "4499");
  EXPECT_EQ(j.vus[3999], "neuf");
  // Lower-case identifiers read; written back in upper case, extras dropped.
  ecrire(d / "autre.json", R"({"actions":[{"id":"abcdefab-0000-0000-0000-000000000000","kind":)"
                           R"("reminder","title":"t","date":null,"source":"s","reference":"r",)"
                           R"("created":1,"undone":true,"x":[]}],"seen":[]})");
  JournalProactif autre(d / "autre.json", std::make_shared<donnees::Magasin>());
  ASSERT_TRUE(ecrire_journal_actions(autre).has_value());
  EXPECT_EQ(lire(d / "autre.json"),
            R"({"actions":[{"id":"ABCDEFAB-0000-0000-0000-000000000000","kind":"reminder",)"
            R"("title":"t","source":"s","reference":"r","created":1,"undone":true}],"seen":[]})");
}

TEST(JournalProactif, FichiersIndecodablesMisALEcart) {
  const char* const mauvais[] = {
      R"({"actions":[]})",
      R"({"actions":[{"id":"00000000-0000-0000-0000-000000000000","kind":"task","title":"t",)"
      R"("source":"s","reference":"r","created":1,"undone":false}],"seen":[]})",
      R"([])",
      R"({"actions":[{"id":"x","kind":"fact"}],"seen":[]})",
  };
  for (const char* texte : mauvais) {
    DossierTemporaire d;
    ecrire(d / "proactif.json", texte);
    auto magasin = std::make_shared<donnees::Magasin>();
    JournalProactif j(d / "proactif.json", magasin);
    j.actions.push_back(action(3));
    ASSERT_TRUE(charger_journal_actions(j).has_value()) << texte;
    EXPECT_TRUE(j.charge);
    EXPECT_EQ(j.actions.size(), 1u);
    EXPECT_EQ(d.noms(), std::vector<std::string>{"proactif.json.illisible"}) << texte;
    EXPECT_EQ(lire(d / "proactif.json.illisible"), texte);
  }
}

TEST(JournalProactif, UnFichierIlisibleNEstJamaisRemplace) {
  DossierTemporaire d;
  // Something that lies at the path but cannot be read as a file.
  std::filesystem::create_directory(d / "proactif.json");
  ecrire(d / "proactif.json" / "garde", "garde");
  JournalProactif j(d / "proactif.json", std::make_shared<donnees::Magasin>());
  EXPECT_FALSE(charger_journal_actions(j).has_value());
  EXPECT_FALSE(j.charge);
  ASSERT_TRUE(ajouter_action_proactive(j, action(1)).has_value());
  EXPECT_FALSE(j.charge);
  EXPECT_EQ(j.actions.size(), 1u);
  EXPECT_TRUE(std::filesystem::is_directory(d / "proactif.json"));
  EXPECT_EQ(lire(d / "proactif.json" / "garde"), "garde");
  EXPECT_EQ(d.noms(), std::vector<std::string>{"proactif.json"});
}

}  // namespace
}  // namespace orvath::coeur::veyla
