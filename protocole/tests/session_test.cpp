// The session record in the dialect and the session table.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "protocole/session.hpp"

namespace orvath::protocole {
namespace {

using donnees::Valeur;

EtatCliquet etat_frais(std::uint8_t id = 1) {
  return nouvel_etat_cliquet(Octets(16, id), Octets(32, 2), Octets(16, 3), Octets(32, 4),
                             700000000.5);
}

std::string texte_de(const EtatCliquet& etat) {
  return *donnees::ecrire_valeur_texte(*ecrire_etat_cliquet(etat));
}

std::expected<EtatCliquet, donnees::ErreurJson> lire_texte(std::string_view texte) {
  auto v = donnees::lire_valeur_octets(texte);
  EXPECT_TRUE(v.has_value()) << texte;
  return lire_etat_cliquet(std::move(*v));
}

TEST(EtatCliquet, EtatFraisEcritEtRelu) {
  const EtatCliquet etat = etat_frais();
  const std::string texte = texte_de(etat);
  EXPECT_EQ(texte,
            R"({"id":"AQEBAQEBAQEBAQEBAQEBAQ==","remoteIdentity":"AgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgI=",)"
            R"("remoteDevice":"AwMDAwMDAwMDAwMDAwMDAw==","rootKey":"BAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQ=",)"
            R"("ownKEMCiphertext":"","sendNumber":0,"previousNumber":0,"receiveNumber":0,)"
            R"("needTurn":false,"skipped":[],"lastUsed":700000000.5})");
  EXPECT_EQ(*lire_texte(texte), etat);
}

TEST(EtatCliquet, EtatCompletRelu) {
  EtatCliquet etat = etat_frais();
  etat.ownRatchet = OctetsSecrets(32, 5);
  etat.ownKEM = OctetsSecrets(64, 6);
  etat.ownKEMCiphertext.assign(1568, 7);
  etat.sendChain = OctetsSecrets(32, 8);
  etat.sendNumber = 12;
  etat.previousNumber = 3;
  etat.theirRatchet = Octets(32, 9);
  etat.theirKEM = Octets(1568, 10);
  etat.receiveChain = OctetsSecrets(32, 11);
  etat.receiveNumber = 40;
  etat.needTurn = true;
  etat.pendingInit = Octets(50, 12);
  etat.skipped.push_back({Octets(32, 13), 38, OctetsSecrets(32, 14), 699999999.25});
  etat.previousRatchets = std::vector<Octets>{Octets(32, 15), Octets(32, 16)};
  EXPECT_EQ(*lire_texte(texte_de(etat)), etat);
}

TEST(EtatCliquet, LectureTableDeCas) {
  const std::string base = texte_de(etat_frais());
  // `base` without its closing brace, to append members.
  const std::string ouvert = base.substr(0, base.size() - 1);
  const auto sans = [&base](std::string_view membre) {
    std::string t = base;
    const auto debut = t.find(std::string("\"") + std::string(membre) + "\"");
    const auto fin = t.find(',', debut);
    t.erase(debut, fin - debut + 1);
    return t;
  };
  const auto remplace = [&base](std::string_view avant, std::string_view apres) {
    std::string t = base;
    t.replace(t.find(avant), avant.size(), apres);
    return t;
  };
  struct Cas {
    const char* nom;
    std::string texte;
    std::string erreur;  // empty: reads
  };
  const Cas cas[] = {
      {"sans ownKEMCiphertext", sans("ownKEMCiphertext"), "missing field `ownKEMCiphertext`"},
      {"theirKEM null", ouvert + R"(,"theirKEM":null})", ""},
      {"rootKey null", remplace(R"("rootKey":"BAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQ=")",
                                R"("rootKey":null)"),
       "un texte attendu, null trouvé"},
      {"sans remplissage", remplace("AQEBAQEBAQEBAQEBAQEBAQ==", "AQEBAQEBAQEBAQEBAQEBAQ"), "base64"},
      {"bits non nuls", remplace("AQEBAQEBAQEBAQEBAQEBAQ==", "AQEBAQEBAQEBAQEBAQEBAR=="),
       "base64"},
      {"membre inconnu", ouvert + R"(,"extra":1})", ""},
      {"needTurn texte", remplace(R"("needTurn":false)", R"("needTurn":"non")"),
       "un booléen attendu, un texte trouvé"},
      {"skipped objet", remplace(R"("skipped":[])", R"("skipped":{})"),
       "une liste attendu, un objet trouvé"},
      {"clé sautée incomplète",
       remplace(R"("skipped":[])", R"("skipped":[{"ratchet":"","number":1,"key":""}])"),
       "missing field `date`"},
      {"ancien cliquet mal codé", ouvert + R"(,"previousRatchets":["A"]})", "base64"},
  };
  for (const Cas& c : cas) {
    auto lu = lire_texte(c.texte);
    if (c.erreur.empty()) {
      EXPECT_TRUE(lu.has_value()) << c.nom << ": " << lu.error().message();
    } else {
      ASSERT_FALSE(lu.has_value()) << c.nom;
      EXPECT_EQ(lu.error().message(), c.erreur) << c.nom;
    }
  }
}

TEST(EtatCliquet, ValeursParticulieres) {
  const std::string base = texte_de(etat_frais());
  std::string entier = base;
  entier.replace(entier.find("700000000.5"), 11, "700000000");
  EXPECT_EQ(lire_texte(entier)->lastUsed, 700000000.0);
  std::string double_cle = base.substr(0, base.size() - 1) + R"(,"sendNumber":4})";
  double_cle.replace(double_cle.find(R"("sendNumber":0)"), 14, R"("sendNumber":3)");
  EXPECT_EQ(lire_texte(double_cle)->sendNumber, 3);
  auto absent = lire_texte(base);
  EXPECT_FALSE(absent->ownRatchet);
  EtatCliquet infini = etat_frais();
  infini.lastUsed = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(ecrire_etat_cliquet(infini).has_value());
  EtatCliquet cle_nan = etat_frais();
  cle_nan.skipped.push_back({Octets(32, 1), 0, OctetsSecrets(32, 1), std::nan("")});
  auto e = ecrire_etat_cliquet(cle_nan);
  ASSERT_FALSE(e.has_value());
  EXPECT_EQ(e.error().genre(), donnees::ErreurJson::Genre::NombreInvalide);
}

TEST(TableDeSessions, RangerQuatreParAppareil) {
  TableDeSessions table;
  for (std::uint8_t i = 1; i <= 5; ++i) ranger_session(etat_frais(i), true, table);
  ASSERT_EQ(table.size(), 1u);
  const auto ids = [&table] {
    std::vector<std::uint8_t> v;
    for (const EtatCliquet& e : table.front().second) v.push_back(e.id[0]);
    return v;
  };
  EXPECT_EQ(ids(), (std::vector<std::uint8_t>{5, 4, 3, 2}));
  EtatCliquet trois = etat_frais(3);
  trois.sendNumber = 9;
  ranger_session(trois, false, table);
  EXPECT_EQ(ids(), (std::vector<std::uint8_t>{5, 4, 3, 2}));
  EXPECT_EQ(table.front().second[2].sendNumber, 9);
  // A duplicate id (as an engine bug could leave) disappears when moved.
  table.front().second.push_back(etat_frais(2));
  ranger_session(etat_frais(2), true, table);
  EXPECT_EQ(ids(), (std::vector<std::uint8_t>{2, 5, 4, 3}));
  // Another device gets its own pair at the end.
  EtatCliquet autre = etat_frais(7);
  autre.remoteDevice.assign(16, 0xFF);
  ranger_session(autre, true, table);
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table.back().second.front().id[0], 7);
}

}  // namespace
}  // namespace orvath::protocole
