// "documents.json": documents and their page references, the sorted-key
// text of the file, and the refusals of the readers.

#include "coeur/app/domaines/document.hpp"

#include <limits>

#include <gtest/gtest.h>

#include "coeur/app/commun/tests/outils_codecs.hpp"
#include "donnees/foundation_json/types.hpp"

namespace orvath::coeur::domaines {
namespace {

using essais::json;
using essais::uuid;
constexpr auto ms = donnees::StrategieDate::MillisecondesDepuis1970;

Document document(std::uint8_t id) {
  Document d;
  d.id = uuid(id);
  d.space = uuid(0x5E);
  d.title = "Facture";
  d.kind = "facture";
  d.text = "";
  d.scanned = 725760000;  // 2024-01-01 00:00 UTC
  d.updated = 725760000;
  return d;
}

// The file's list read back with the document reader.
std::expected<Documents, donnees::ErreurJson> relire(std::string_view texte) {
  return donnees::lire_dictionnaire_plat(
      json(texte), ms,
      [](donnees::Valeur v, donnees::StrategieDate s) { return donnees::uuid_de_valeur(std::move(v), s); },
      lire_document);
}

TEST(Documents, FichierAClesTrieesQuiSeRelit) {
  Document complet = document(1);
  complet.title = "Facture électricité 03/2023";
  complet.issuer = "EDF";
  complet.date = 725760000;
  complet.amount = 84.5;
  complet.text = "Montant dû";
  ReferenceDePiece page;
  page.id = "piece-1";
  page.parts = 3;
  page.size = 120000;
  page.width = 1240;
  page.height = 1754;
  page.key = std::vector<std::uint8_t>{1, 2};
  page.digest = std::vector<std::uint8_t>{0xFF};
  complet.pages = {page};
  const Documents documents = {{uuid(1), complet}, {uuid(2), document(2)}};
  const std::string texte = texte_du_fichier_documents(documents).value();
  EXPECT_EQ(texte,
            R"(["01010101-0101-0101-0101-010101010101",{"amount":84.5,"date":1704067200000,)"
            R"("id":"01010101-0101-0101-0101-010101010101","issuer":"EDF","kind":"facture",)"
            R"("pages":[{"digest":"\/w==","height":1754,"id":"piece-1","key":"AQI=","parts":3,)"
            R"("size":120000,"width":1240}],"scanned":1704067200000,)"
            R"("space":"5E5E5E5E-5E5E-5E5E-5E5E-5E5E5E5E5E5E","text":"Montant dû",)"
            R"("title":"Facture électricité 03\/2023","updated":1704067200000},)"
            R"("02020202-0202-0202-0202-020202020202",{"id":"02020202-0202-0202-0202-020202020202",)"
            R"("kind":"facture","pages":[],"scanned":1704067200000,)"
            R"("space":"5E5E5E5E-5E5E-5E5E-5E5E-5E5E5E5E5E5E","text":"","title":"Facture",)"
            R"("updated":1704067200000}])");
  auto lus = relire(texte);
  ASSERT_TRUE(lus) << lus.error().affichage();
  EXPECT_EQ(*lus, documents);
  EXPECT_EQ(texte_du_fichier_documents({}).value(), "[]");
}

TEST(Documents, EcritureParLeMagasin) {
  essais::DossierDEssai dossier;
  ecrire_fichier_documents(*dossier.magasin(), {{uuid(2), document(2)}}, dossier / "documents.json");
  EXPECT_EQ(relire(dossier.lire("documents.json")).value().size(), 1u);

  Document mauvais = document(3);
  mauvais.amount = std::numeric_limits<double>::quiet_NaN();
  ecrire_fichier_documents(*dossier.magasin(), {{uuid(2), document(2)}, {uuid(3), mauvais}},
                           dossier / "documents.json");
  EXPECT_EQ(relire(dossier.lire("documents.json")).value().size(), 1u);  // the previous file
  const auto journal = dossier.magasin()->journal();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0], "documents.json n'a pas pu être encodé : nombre invalide (NaN ou infini)");
}

TEST(Documents, Lectures) {
  auto page = lire_reference_de_piece(
      json(R"({"id":"p","parts":1,"size":2,"width":10.0,"height":3,"key":null,"note":"x"})"));
  ASSERT_TRUE(page) << page.error().affichage();
  EXPECT_EQ(page->width, 10u);
  EXPECT_FALSE(page->key);

  const std::string base =
      R"("id":"01010101-0101-0101-0101-010101010101","space":"5E5E5E5E-5E5E-5E5E-5E5E-5E5E5E5E5E5E",)"
      R"("title":"T","kind":"k","text":"","scanned":0,"updated":0)";
  auto d = lire_document(json("{" + base + R"(,"pages":[],"note":"en plus","amount":3,"issuer":null})"), ms);
  ASSERT_TRUE(d) << d.error().affichage();
  EXPECT_EQ(d->amount, 3.0);
  EXPECT_FALSE(d->issuer);

  const std::pair<std::string, std::string_view> cas[] = {
      {"{" + base + "}", "missing field `pages`"},
      {"{" + base + R"(,"pages":{}})", "une liste attendu, un objet trouvé"},
      {"{" + base + R"(,"pages":[{"id":"p","parts":-1,"size":0,"width":0,"height":0}]})",
       "Entier(-1) n'est pas un entier positif"},
      {"{" + base + R"(,"pages":[{"id":"p","parts":1.5,"size":0,"width":0,"height":0}]})",
       "Reel(1.5) n'est pas un entier positif"},
      {"{" + base + R"(,"pages":[{"id":"p","parts":1,"size":0,"width":0}]})", "missing field `height`"},
      {"{" + base + R"(,"pages":[{"id":"p","parts":1,"size":0,"width":0,"height":0,"token":"a"}]})",
       "base64 invalide : a"},
      {"{" + base + R"(,"pages":[],"date":"2024"})", "une date : un nombre attendu"},
      {"{" + base + R"(,"pages":[],"amount":"12"})", "un nombre attendu, un texte trouvé"},
      {R"({"id":"01010101-0101-0101-0101-01010101010"})",
       "UUID invalide : 01010101-0101-0101-0101-01010101010"},
      {R"({"title":"T"})", "missing field `id`"},
      {"7", "un objet attendu, un nombre trouvé"},
  };
  for (const auto& [texte, erreur] : cas) {
    auto r = lire_document(json(texte), ms);
    ASSERT_FALSE(r) << texte;
    EXPECT_EQ(r.error().message(), erreur) << texte;
  }
}

}  // namespace
}  // namespace orvath::coeur::domaines
