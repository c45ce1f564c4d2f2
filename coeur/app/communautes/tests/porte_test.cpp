// The worn community tag record and the reader of objects of byte strings.

#include "coeur/app/communautes/porte.hpp"

#include <gtest/gtest.h>

#include "coeur/app/commun/tests/outils_codecs.hpp"

namespace orvath::coeur::communautes {
namespace {

using essais::json;

std::expected<Porte, donnees::ErreurJson> lire(std::string_view texte) {
  auto acces = donnees::acces_objet(json(texte), donnees::StrategieDate{});
  if (!acces) return std::unexpected(acces.error());
  return lire_porte(*acces);
}

constexpr std::string_view porte_complete =
    R"({"community":"AAECAwQFBgcICQoLDA0ODw==","isPublic":true,"name":"Les \/ jardins",)"
    R"("definition":{"sigle":"JRD","icone":"iVBO","couleur":"#22aa66","sel":"c2Vs"},)"
    R"("number":12,"from":1700000000,"to":-1,)"
    R"("keys":[{"p256":"AQ==","mldsa":"Ag=="},{"p256":"","mldsa":"Aw=="}],)"
    R"("attestations":["YQ==","Yg=="],"signatures":["",""],"places":["a",null,"c"],)"
    R"("proofs":{"a":"AQ==","ab":"Ag==","b":"Aw=="},"requestedAt":1700000000123})";

TEST(Porte, SeRelitEtSeRecritOctetPourOctet) {
  auto p = lire(porte_complete);
  ASSERT_TRUE(p) << p.error().affichage();
  EXPECT_EQ(p->community.size(), 16u);
  EXPECT_EQ(p->name, "Les / jardins");
  EXPECT_EQ(p->definition.sigle, "JRD");
  EXPECT_EQ(p->to, 18446744073709551615u);
  ASSERT_EQ(p->keys.size(), 2u);
  EXPECT_TRUE(p->keys[1].p256.empty());
  EXPECT_EQ(p->places, (std::vector<std::optional<std::string>>{"a", std::nullopt, "c"}));
  EXPECT_EQ(p->proofs.size(), 3u);
  EXPECT_EQ(p->requested_at, 1700000000123u);
  EXPECT_EQ(essais::texte(ecrire_porte(*p)), porte_complete);
}

TEST(Porte, OrdreLibreClesInconnuesEtPremiereOccurrence) {
  auto p = lire(
      R"({"requestedAt":1,"proofs":{"z":"AQ==","a":"Ag==","z":"Aw=="},"places":[],"signatures":[],)"
      R"("attestations":[],"keys":[],"to":3,"from":2,"number":7,"number":8,"name":null,)"
      R"("definition":{"sel":"","couleur":"c","icone":"","sigle":"S","en_plus":[1]},)"
      R"("isPublic":false,"community":"","autre":{"x":1}})");
  ASSERT_TRUE(p) << p.error().affichage();
  EXPECT_EQ(p->number, 7u);
  EXPECT_FALSE(p->name);
  EXPECT_EQ(p->proofs.begin()->first, "a");
  EXPECT_EQ(p->proofs.at("z"), (Octets{1}));
  EXPECT_EQ(essais::texte(ecrire_porte(*p)),
            R"({"community":"","isPublic":false,"definition":{"sigle":"S","icone":"","couleur":"c","sel":""},)"
            R"("number":7,"from":2,"to":3,"keys":[],"attestations":[],"signatures":[],"places":[],)"
            R"("proofs":{"a":"Ag==","z":"AQ=="},"requestedAt":1})");
}

TEST(Porte, Erreurs) {
  const std::string base =
      R"("isPublic":true,"number":1,"from":1,"to":1,"attestations":[],"signatures":[],"places":[],"proofs":{},"requestedAt":1)";
  const std::string def = R"("definition":{"sigle":"s","icone":"","couleur":"c","sel":""})";
  const std::string cles = R"("keys":[])";
  auto doc = [&](std::string_view communaute, std::string_view d, std::string_view k,
                 std::string_view extra = "") {
    // The extra entry comes first, so that it wins over the base's own.
    std::string t = "{";
    if (!extra.empty()) t += std::string(extra) + ",";
    if (!communaute.empty()) t += std::string(communaute) + ",";
    return t + base + "," + std::string(d) + "," + std::string(k) + "}";
  };
  const std::string c = R"("community":"")";
  const std::pair<std::string, std::string_view> cas[] = {
      {doc(c, def, cles, R"("places":[1])"), "un texte attendu, un nombre trouvé"},
      {doc(c, R"("definition":{"sigle":"s","icone":"","sel":""})", cles), "missing field `couleur`"},
      {doc(c, R"("definition":{"icone":"","sel":""})", cles), "missing field `sigle`"},
      {doc(c, R"("definition":[])", cles), "un objet attendu, une liste trouvé"},
      {doc(c, def, R"("keys":[{"p256":"AQ=="}])"), "missing field `mldsa`"},
      {doc(c, def, R"("keys":[{"mldsa":"AQ=="}])"), "missing field `p256`"},
      {doc(c, def, R"("keys":{})"), "une liste attendu, un objet trouvé"},
      {doc(c, def, R"("keys":["x"])"), "un objet attendu, un texte trouvé"},
      {doc(R"("community":"pas du base64")", def, cles), "base64 invalide : pas du base64"},
      {doc("", def, cles), "missing field `community`"},
      {doc(c, def, cles, R"("proofs":[])"), "un objet attendu, une liste trouvé"},
      {doc(c, def, cles, R"("proofs":{"a":1})"), "un texte attendu, un nombre trouvé"},
      {doc(c, def, cles, R"("isPublic":"oui")"), "un booléen attendu, un texte trouvé"},
      {doc(c, def, cles, R"("attestations":[1])"), "un texte attendu, un nombre trouvé"},
      {R"({"community":"","isPublic":true,"definition":{"sigle":"s","icone":"","couleur":"c","sel":""},"from":1,"to":1,"attestations":[],"signatures":[],"places":[],"proofs":{},"requestedAt":1})",
       "missing field `number`"},
  };
  for (const auto& [texte, erreur] : cas) {
    auto r = lire(texte);
    ASSERT_FALSE(r) << texte;
    EXPECT_EQ(r.error().message(), erreur) << texte;
  }
}

TEST(Porte, EnregistrementDeMessagerie) {
  auto acces = donnees::acces_objet(json(R"({"records":{"b":"Ag==","a":"AQ==","":""}})"),
                                    donnees::StrategieDate{});
  ASSERT_TRUE(acces);
  acces->membre_suivant();
  auto carte = lire_enregistrement_messagerie(*acces);
  ASSERT_TRUE(carte);
  EXPECT_EQ(*carte, (EnregistrementMessagerie{{"", {}}, {"a", {1}}, {"b", {2}}}));
  EXPECT_EQ(lire_enregistrement_messagerie(*acces).error().message(), "valeur sans clé");
}

}  // namespace
}  // namespace orvath::coeur::communautes
