// The account identity record: its exact bytes as written, and the reader's
// rules and error texts.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "coeur/compte/identite_compte.hpp"

namespace orvath::coeur::compte {
namespace {

std::span<const std::uint8_t> octets(std::string_view texte) {
  return {reinterpret_cast<const std::uint8_t*>(texte.data()), texte.size()};
}

IdentiteCompte exemple() {
  IdentiteCompte r;
  r.cle_de_fichier = protocole::OctetsSecrets(32, 0xff);
  r.identite = {0xfb, 0xff, 0x01};
  r.appareil.numero = protocole::Octets(16, 0x11);
  r.appareil.signature = {0x04, 0x05};
  r.appareil.accord = {0x06};
  r.appareil.boite = {0xfc};
  r.appareil.nom = "Bureau / maison";
  r.accord = protocole::OctetsSecrets(3, 0x07);
  r.relais = "http://127.0.0.1:8080/";
  r.cle_du_relais = {0x00, 0x01};
  r.blob_signature = protocole::OctetsSecrets{0x08};
  r.blob_quantique = protocole::OctetsSecrets{0x09};
  return r;
}

// The record above, byte for byte: keys in declaration order, "/" escaped,
// no "previousAgreement" key at all.
constexpr std::string_view texte_exemple =
    R"({"fileKey":"\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/8=",)"
    R"("identity":"+\/8B","device":{"number":"EREREREREREREREREREREQ==","signing":"BAU=","agreement":"Bg==",)"
    R"("mailbox":"\/A==","name":"Bureau \/ maison"},"agreement":"BwcH","relay":"http:\/\/127.0.0.1:8080\/",)"
    R"("relayKey":"AAE=","signingBlob":"CA==","quantumBlob":"CQ=="})";

TEST(IdentiteCompte, EcritureExacteEtRelecture) {
  const IdentiteCompte r = exemple();
  auto ecrit = ecrire_identite_compte(r);
  ASSERT_TRUE(ecrit);
  EXPECT_EQ(std::string(ecrit->begin(), ecrit->end()), texte_exemple);
  auto relu = lire_identite_compte(*ecrit);
  ASSERT_TRUE(relu) << relu.error().affichage();
  EXPECT_EQ(*relu, r);

  // The optional fields in place, after "relayKey" and in their order.
  IdentiteCompte complet = r;
  complet.accord_precedent = protocole::OctetsSecrets{0x0a};
  auto texte = ecrire_identite_compte(complet);
  ASSERT_TRUE(texte);
  const std::string t(texte->begin(), texte->end());
  EXPECT_NE(t.find(R"("relayKey":"AAE=","previousAgreement":"Cg==","signingBlob":"CA==","quantumBlob":"CQ=="})"),
            std::string::npos)
      << t;
  EXPECT_EQ(*lire_identite_compte(*texte), complet);

  // Without the blobs (older records), nothing is written for them.
  IdentiteCompte sans_blobs = r;
  sans_blobs.blob_signature.reset();
  sans_blobs.blob_quantique.reset();
  auto court = ecrire_identite_compte(sans_blobs);
  const std::string c(court->begin(), court->end());
  EXPECT_TRUE(c.ends_with(R"("relayKey":"AAE="})")) << c;
  EXPECT_EQ(*lire_identite_compte(*court), sans_blobs);
}

TEST(IdentiteCompte, LectureTolerante) {
  // Keys in another order, an unknown key, null optional fields, and a
  // repeated key of which only the first counts.
  const std::string texte =
      R"({"relayKey":"AAE=","inconnu":[1,{"a":2}],"relay":"r","relay":5,"agreement":"BwcH","previousAgreement":null,)"
      R"("signingBlob":null,"device":{"name":"n","mailbox":"\/A==","x":1,"agreement":"Bg==","signing":"BAU=",)"
      R"("number":"AA=="},"identity":"AQ==","fileKey":"AAAA"})";
  auto lu = lire_identite_compte(octets(texte));
  ASSERT_TRUE(lu) << lu.error().affichage();
  EXPECT_EQ(lu->relais, "r");
  EXPECT_EQ(lu->cle_de_fichier, protocole::OctetsSecrets(3, 0));
  EXPECT_EQ(lu->appareil.nom, "n");
  EXPECT_EQ(lu->appareil.numero, protocole::Octets{0});
  EXPECT_FALSE(lu->accord_precedent);
  EXPECT_FALSE(lu->blob_signature);
  EXPECT_FALSE(lu->blob_quantique);
}

TEST(IdentiteCompte, ErreursDeLecture) {
  const std::string carte = R"({"number":"AA==","signing":"AA==","agreement":"AA==","mailbox":"AA==","name":"n"})";
  const std::string reste = R"("agreement":"AA==","relay":"r","relayKey":"AA==")";
  struct Cas {
    std::string texte;
    std::string erreur;
  };
  const Cas cas[] = {
      {"{}", "lecture JSON : missing field `fileKey`"},
      // Required fields are checked in declaration order, after the last key.
      {R"({"relayKey":"AA==","fileKey":"AA=="})", "lecture JSON : missing field `identity`"},
      {R"({"fileKey":"AA==","identity":"AA==",)" + reste + "}", "lecture JSON : missing field `device`"},
      {R"({"fileKey":"AA==","identity":"AA==","device":{"number":"AA=="},)" + reste + "}",
       "lecture JSON : missing field `signing`"},
      {R"({"fileKey":"AA==","identity":"AA==","device":[],)" + reste + "}",
       "lecture JSON : un objet attendu, une liste trouvé"},
      {R"({"fileKey":"AA==","identity":"AA==","device":)" + carte + R"(,"agreement":"AA==","relay":3,"relayKey":"AA=="})",
       "lecture JSON : un texte attendu, un nombre trouvé"},
      {R"({"fileKey":null,"identity":"AA==","device":)" + carte + "," + reste + "}",
       "lecture JSON : un texte attendu, null trouvé"},
      {R"({"fileKey":"AA==","identity":"AA==","device":)" + carte + "," + reste + R"(,"quantumBlob":"A"})",
       "lecture JSON : base64 invalide : A"},
      {"[]", "lecture JSON : un objet attendu, une liste trouvé"},
  };
  for (const Cas& c : cas) {
    auto lu = lire_identite_compte(octets(c.texte));
    ASSERT_FALSE(lu) << c.texte;
    EXPECT_EQ(lu.error().affichage(), c.erreur) << c.texte;
  }
  // Truncated text: a dialect error, never a partial record.
  EXPECT_FALSE(lire_identite_compte(octets(texte_exemple.substr(0, 40))));
}

}  // namespace
}  // namespace orvath::coeur::compte
