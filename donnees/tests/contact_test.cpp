// The stored contact record and the public keys record in the dialect.
#include <gtest/gtest.h>

#include "donnees/contact.hpp"
#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/lecture.hpp"

namespace orvath::donnees {
namespace {

Contact complet() {
  Contact c;
  c.identity = {1, 2, 3};
  c.devices = {{4, 5}, {6}, {7, 8, 9}};
  c.name = "Zoé";
  c.company = "Atelier";
  c.nickname = "Zozo";
  c.tokenToThem = {10};
  c.tokenFromThem = {11};
  c.verified = true;
  c.checkCode = "1234";
  c.checkExchange = std::vector<std::uint8_t>{12};
  c.checkSecret = std::vector<std::uint8_t>{13};
  c.myConfirmation = "ajout:1234";
  c.theirConfirmation = "ajout:1234";
  c.added = 700000000.25;
  c.legacyUser = std::vector<std::uint8_t>(16, 14);
  c.legacyConversation = std::vector<std::uint8_t>(16, 15);
  c.communityPerson = std::vector<std::uint8_t>(32, 16);
  c.hidesMyName = false;
  return c;
}

Contact minimal() {
  Contact c;
  c.identity = {1};
  c.name = "";
  c.added = 1;
  return c;
}

std::string texte(const Contact& c) { return *ecrire_valeur_texte(*ecrire_contact(c)); }

TEST(Contact, AllerRetour) {
  for (const Contact& c : {complet(), minimal()}) {
    auto lu = lire_contact(*lire_valeur_octets(texte(c)));
    ASSERT_TRUE(lu.has_value()) << lu.error().message();
    EXPECT_EQ(*lu, c);
  }
  EXPECT_EQ(texte(minimal()),
            R"({"identity":"AQ==","devices":{"list":"","classical":"","quantum":""},"name":"",)"
            R"("tokenToThem":"","tokenFromThem":"","verified":false,"added":1})");
}

// The identifiers kept from an older account are UUID texts, as the
// account's other devices write them.
TEST(Contact, IdentifiantsAnciensEnUuid) {
  const std::string t = texte(complet());
  EXPECT_NE(t.find(R"("legacyUser":"0E0E0E0E-0E0E-0E0E-0E0E-0E0E0E0E0E0E")"), std::string::npos) << t;
  EXPECT_NE(t.find(R"("legacyConversation":"0F0F0F0F-0F0F-0F0F-0F0F-0F0F0F0F0F0F")"), std::string::npos) << t;
  auto lu = lire_contact(*lire_valeur_octets(std::string_view(
      R"({"identity":"AQ==","devices":{"list":"","classical":"","quantum":""},"name":"","tokenToThem":"",)"
      R"("tokenFromThem":"","verified":false,"added":1,"legacyUser":"DQ=="})")));
  ASSERT_FALSE(lu.has_value());
  EXPECT_EQ(lu.error().message(), "UUID invalide : DQ==");
}

TEST(Contact, LectureTableDeCas) {
  struct Cas {
    const char* texte;
    const char* erreur;  // empty: reads
  };
  const Cas cas[] = {
      {R"({"identity":"AQ==","devices":{"list":"","classical":"","quantum":""},"name":"",)"
       R"("tokenToThem":"","tokenFromThem":"","verified":false})",
       "missing field `added`"},
      {R"({"identity":"AQ==","devices":{"list":"","classical":""},"name":"",)"
       R"("tokenToThem":"","tokenFromThem":"","verified":false,"added":1})",
       "missing field `quantum`"},
      {R"({"identity":"AQ==","devices":{"list":"","classical":"","quantum":""},"name":"",)"
       R"("nickname":null,"checkSecret":null,"extra":[1],)"
       R"("tokenToThem":"","tokenFromThem":"","verified":false,"added":1})",
       ""},
  };
  for (const Cas& c : cas) {
    auto lu = lire_contact(*lire_valeur_octets(std::string_view(c.texte)));
    if (*c.erreur == '\0') {
      ASSERT_TRUE(lu.has_value()) << c.texte;
      EXPECT_FALSE(lu->nickname || lu->checkSecret);
    } else {
      ASSERT_FALSE(lu.has_value()) << c.texte;
      EXPECT_EQ(lu.error().message(), c.erreur);
    }
  }
}

}  // namespace
}  // namespace orvath::donnees
