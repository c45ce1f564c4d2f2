// The send queue's file "envois.json": the exact layout written, and the
// reading back that a restart relies on.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "coeur/messagerie/file_d_envoi.hpp"

namespace orvath::coeur::messagerie::file_d_envoi {
namespace {

std::string texte(const std::vector<std::uint8_t>& o) { return std::string(o.begin(), o.end()); }

EnvoiEnAttente simple() {
  EnvoiEnAttente e;
  e.contenu = {0xFF, 0x00, 0x41};
  e.id.fill(0);
  e.conversation.fill(0xAB);
  e.prochain = 12.5;
  e.cree = -3.0;
  return e;
}

TEST(FichierDEnvois, DispositionEcrite) {
  struct Cas {
    const char* nom;
    std::vector<EnvoiEnAttente> entrees;
    std::optional<PleinesDepuis> pleines;
    const char* attendu;
  };
  EnvoiEnAttente complete = simple();
  complete.message = protocole::Identifiant16{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                                              0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  complete.miens_seulement = true;
  complete.atteints = {{1}, {2, 3}};
  complete.abandonnes = {{}};
  complete.remis = true;
  complete.tentatives = ~std::uint64_t{0};
  complete.attend_boite_pleine = true;
  const Cas cas[] = {
      {"file vide", {}, std::nullopt, R"({"entries":[]})"},
      {"onze clés",
       {simple()},
       std::nullopt,
       R"({"entries":[{"id":"00000000-0000-0000-0000-000000000000","conversation":"ABABABAB-ABAB-ABAB-ABAB-ABABABABABAB",)"
       R"("content":"\/wBB","ownOnly":false,"silent":false,"reached":[],"dropped":[],"delivered":false,)"
       R"("attempts":0,"next":12.5,"created":-3}]})"},
      {"toutes les clés et deux pleines",
       {complete},
       PleinesDepuis{{{1}, 7.25}, {{2}, 8.0}},
       R"({"entries":[{"id":"00000000-0000-0000-0000-000000000000","message":"01234567-89AB-CDEF-0123-456789ABCDEF",)"
       R"("conversation":"ABABABAB-ABAB-ABAB-ABAB-ABABABABABAB","content":"\/wBB","ownOnly":true,"silent":false,)"
       R"("reached":["AQ==","AgM="],"dropped":[""],"delivered":true,"attempts":-1,"next":12.5,"created":-3,)"
       R"("waitsOnFullMailbox":true}],"fullSince":["AQ==",7.25,"Ag==",8]})"},
      {"liste des pleines vide", {}, PleinesDepuis{}, R"({"entries":[],"fullSince":[]})"},
  };
  for (const Cas& c : cas) {
    auto octets = encoder_file_d_envoi(c.entrees, c.pleines);
    ASSERT_TRUE(octets) << c.nom;
    EXPECT_EQ(texte(*octets), c.attendu) << c.nom;
    // And back, field for field.
    auto relu = lire_file_d_envoi(*octets);
    ASSERT_TRUE(relu) << c.nom << " : " << relu.error().affichage();
    EXPECT_EQ(relu->entrees, c.entrees) << c.nom;
    EXPECT_EQ(relu->pleines_depuis, c.pleines) << c.nom;
  }
}

TEST(FichierDEnvois, DateNonFinieRefusee) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EnvoiEnAttente prochain = simple();
  prochain.prochain = nan;
  EnvoiEnAttente cree = simple();
  cree.cree = inf;
  EXPECT_FALSE(encoder_file_d_envoi(std::vector{prochain}, std::nullopt));
  EXPECT_FALSE(encoder_file_d_envoi(std::vector{cree}, std::nullopt));
  EXPECT_FALSE(encoder_file_d_envoi({}, PleinesDepuis{{{1}, nan}}));
}

TEST(FichierDEnvois, Lecture) {
  // Unknown keys ignored, a repeated key keeps its first value, null
  // message absent.
  const std::string ordre_libre =
      R"({"x":1,"entries":[{"created":1,"next":2,"attempts":3,"delivered":false,"dropped":[],"reached":[],)"
      R"("silent":true,"ownOnly":false,"content":"","conversation":"abababab-abab-abab-abab-abababababab",)"
      R"("id":"00000000-0000-0000-0000-000000000001","id":"00000000-0000-0000-0000-000000000002",)"
      R"("message":null,"autre":[1]}]})";
  auto lu = lire_file_d_envoi(std::span(reinterpret_cast<const std::uint8_t*>(ordre_libre.data()), ordre_libre.size()));
  ASSERT_TRUE(lu) << lu.error().affichage();
  ASSERT_EQ(lu->entrees.size(), 1u);
  EXPECT_EQ(lu->entrees[0].id[15], 1);
  EXPECT_TRUE(lu->entrees[0].silencieux);
  EXPECT_EQ(lu->entrees[0].tentatives, 3u);
  EXPECT_FALSE(lu->entrees[0].message);
  EXPECT_FALSE(lu->pleines_depuis);

  const std::pair<const char*, const char*> refus[] = {
      {R"({"entries":[{"id":"00000000-0000-0000-0000-000000000000"}]})", "missing field `conversation`"},
      {R"({})", "missing field `entries`"},
      {R"({"entries":[],"fullSince":["AQ=="]})", "dictionnaire à plat : une clé sans valeur"},
  };
  for (const auto& [texte_lu, erreur] : refus) {
    auto r = lire_file_d_envoi(std::span(reinterpret_cast<const std::uint8_t*>(texte_lu), std::strlen(texte_lu)));
    ASSERT_FALSE(r) << texte_lu;
    EXPECT_NE(r.error().affichage().find(erreur), std::string::npos) << r.error().affichage();
  }
}

}  // namespace
}  // namespace orvath::coeur::messagerie::file_d_envoi
