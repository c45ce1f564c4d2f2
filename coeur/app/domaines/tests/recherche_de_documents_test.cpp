// Search words, the relevance of a document and the two orderings of a
// listing.

#include "coeur/app/domaines/recherche_de_documents.hpp"

#include <gtest/gtest.h>

#include "coeur/app/commun/tests/outils_codecs.hpp"

namespace orvath::coeur::domaines {
namespace {

using essais::unix_utc;
constexpr double de_2001 = 978307200.0;

TEST(RechercheDeDocuments, NormalisationEtMots) {
  EXPECT_EQ(normaliser_pour_recherche("Œuvre d’ÉTÉ Æ"), "oeuvre d'ete æ");
  EXPECT_EQ(mots_de_la_recherche("  Factures\t2023  l’Avis "),
            (std::vector<std::string>{"factures\t2023", "l'avis"}));
  EXPECT_TRUE(mots_de_la_recherche("").empty());
  EXPECT_TRUE(mots_de_la_recherche("   ").empty());
}

TEST(RechercheDeDocuments, Pertinence) {
  const std::optional<double> mars_2023 = unix_utc(2023, 3, 15, 12) - de_2001;
  // 23:30 UTC on 31 March is April in UTC+2.
  const std::optional<double> fin_mars = unix_utc(2023, 3, 31, 23, 30) - de_2001;
  struct Cas {
    std::string_view recherche;
    std::string_view titre;
    std::string_view texte;
    std::optional<double> date;
    std::int64_t decalage;
    std::uint64_t score;
  };
  const Cas cas[] = {
      {"Factures 2023", "Facture électricité", "", mars_2023, 0, 4},
      {"Factures 2023", "Facture électricité", "", std::nullopt, 0, 0},
      {"mars", "Facture", "", mars_2023, 0, 2},
      {"mars", "Voyage sur Mars", "mars", std::nullopt, 0, 0},
      {"mars", "Facture", "", fin_mars, 0, 2},
      {"mars", "Facture", "", fin_mars, 7200, 0},
      {"avril", "Facture", "", fin_mars, 7200, 2},
      {"Février", "Facture", "", unix_utc(2024, 2, 29) - de_2001, 0, 2},
      {"1990", "Souvenirs de 1990", "", mars_2023, 0, 2},
      {"1990", "Souvenirs", "photos de 1990", mars_2023, 0, 1},
      {"2022 facture", "Facture", "", mars_2023, 0, 0},  // stops at the year
      {"facture 2022", "Facture", "", mars_2023, 0, 0},  // a later miss zeroes the score
      {"s", "Quelconque", "", std::nullopt, 0, 2},
      {"oeuvre", "Œuvre complète", "", std::nullopt, 0, 2},
      {"l'avis", "", "Voir l’avis", std::nullopt, 0, 1},
      {"eau", "Titre", "Facture d'eau", std::nullopt, 0, 1},
      {"gaz eau", "Eau", "gaz", std::nullopt, 0, 3},
      {"+2023", "T", "", mars_2023, 0, 2},
  };
  for (const auto& c : cas) {
    const auto mots = mots_de_la_recherche(c.recherche);
    EXPECT_EQ(pertinence_du_document(mots, c.titre, c.texte, c.date, c.decalage), c.score)
        << c.recherche << " / " << c.titre;
  }
}

Document doc(std::string titre, std::optional<double> date, double scanned) {
  Document d;
  d.title = std::move(titre);
  d.date = date;
  d.scanned = scanned;
  return d;
}

TEST(RechercheDeDocuments, OrdresStables) {
  std::vector<Document> par_date = {doc("a", 10, 0), doc("b", std::nullopt, 30), doc("c", 20, 99),
                                    doc("d", 10, 50), doc("e", std::nullopt, 10)};
  trier_documents_par_date(par_date);
  std::string ordre;
  for (const auto& d : par_date) ordre += d.title;
  EXPECT_EQ(ordre, "bcade");  // equal dates keep their order

  std::vector<std::pair<Document, std::uint64_t>> par_score = {
      {doc("a", 10, 0), 2}, {doc("b", 20, 0), 2}, {doc("c", 5, 0), 4}, {doc("d", 20, 0), 2}};
  trier_documents_par_pertinence(par_score);
  ordre.clear();
  for (const auto& [d, s] : par_score) ordre += d.title;
  EXPECT_EQ(ordre, "cbda");
}

TEST(RechercheDeDocuments, TextesOptionnels) {
  donnees::ObjetEnConstruction o(donnees::StrategieDate{}, std::nullopt, 2);
  std::vector<std::optional<std::string>> textes;
  textes.emplace_back("a/b");
  textes.emplace_back();
  textes.emplace_back("");
  ecrire_champ_textes_optionnels(o, "pages", textes);
  ecrire_champ_textes_optionnels(o, "fichiers", {});
  EXPECT_EQ(essais::texte(donnees::terminer_variante_structure(std::move(o))),
            R"({"pages":["a\/b",null,""],"fichiers":[]})");
}

}  // namespace
}  // namespace orvath::coeur::domaines
