// The permission history: its file, byte for byte, its pruning, and its
// loading at the first start.

#include "coeur/app/claude_code/historique_claude.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "coeur/app/claude_code/tests/service_d_essai.hpp"
#include "donnees/foundation_json/uuid.hpp"
#include "tests/soutien/dossier_temporaire.hpp"

namespace orvath::coeur::claude_code {
namespace {

using orvath::essais::lire_fichier;

EntreeHistorique entree(double date, std::string session = "s") {
  EntreeHistorique e;
  e.id = essais::id_numero(9);
  e.date = date;
  e.session = std::move(session);
  e.cwd = "/p/q";
  e.outil = "Bash";
  e.detail = "ls /tmp";
  e.issue = IssueDeDemande::Denied;
  return e;
}

TEST(HistoriqueClaude, FichierOctetPourOctet) {
  EntreeHistorique e = entree(100.5);
  e.hote = "kitty";
  EntreeHistorique f = entree(101);
  f.issue = IssueDeDemande::SettledElsewhere;
  f.raison = "lecture d'un fichier sensible";
  const std::vector<EntreeHistorique> liste{e, f};
  auto texte = encoder_historique(liste);
  ASSERT_TRUE(texte);
  EXPECT_EQ(*texte,
            R"({"records":[{"id":"00000000-0000-4000-8000-000000000009","date":100.5,"sessionID":"s","cwd":"\/p\/q","host":"kitty","tool":"Bash","detail":"ls \/tmp","outcome":"denied"},)"
            R"({"id":"00000000-0000-4000-8000-000000000009","date":101,"sessionID":"s","cwd":"\/p\/q","tool":"Bash","detail":"ls \/tmp","outcome":"settledElsewhere","reason":"lecture d'un fichier sensible"}]})");
  auto relu = decoder_historique(std::span(reinterpret_cast<const std::uint8_t*>(texte->data()), texte->size()));
  ASSERT_TRUE(relu) << relu.error();
  EXPECT_EQ(*relu, liste);
}

TEST(HistoriqueClaude, FichiersRefuses) {
  const std::pair<std::string_view, std::string_view> cas[] = {
      {"pas du json", ""},
      {R"({"autre":[]})", "missing field `records`"},
      {R"({"records":[{"id":"x","date":1,"sessionID":"s","cwd":"c","tool":"t","detail":"d","outcome":"ran"}]})",
       "UUID invalide : x"},
      {R"({"records":[{"id":"00000000-0000-4000-8000-000000000009","date":1,"cwd":"c","tool":"t","detail":"d","outcome":"ran"}]})",
       "missing field `sessionID`"},
      {R"({"records":[{"id":"00000000-0000-4000-8000-000000000009","date":1,"sessionID":"s","cwd":"c","tool":"t","detail":"d","outcome":"ok"}]})",
       "unknown variant `ok`"},
  };
  for (const auto& [texte, message] : cas) {
    auto r = decoder_historique(std::span(reinterpret_cast<const std::uint8_t*>(texte.data()), texte.size()));
    ASSERT_FALSE(r) << texte;
    EXPECT_NE(r.error().find(message), std::string::npos) << r.error();
  }
  const std::string_view nul =
      R"({"records":[{"id":"00000000-0000-4000-8000-000000000009","date":1,"sessionID":"s","cwd":"c","host":null,"tool":"t","detail":"d","outcome":"ran","reason":null}]})";
  auto r = decoder_historique(std::span(reinterpret_cast<const std::uint8_t*>(nul.data()), nul.size()));
  ASSERT_TRUE(r) << r.error();
  EXPECT_FALSE((*r)[0].hote);
}

TEST(HistoriqueClaude, Elagage) {
  const double maintenant = 1'800'000'000.0;
  const double aujourd_hui = maintenant - decalage_2001;
  std::vector<EntreeHistorique> h{entree(aujourd_hui - age_maximal_de_l_historique - 1, "trop vieille"),
                                  entree(aujourd_hui - age_maximal_de_l_historique, "juste")};
  elaguer_historique(h, maintenant);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].session, "juste");

  std::vector<EntreeHistorique> beaucoup;
  for (int i = 0; i < 5002; ++i) beaucoup.push_back(entree(aujourd_hui, std::to_string(i)));
  elaguer_historique(beaucoup, maintenant);
  ASSERT_EQ(beaucoup.size(), 5000u);
  EXPECT_EQ(beaucoup.front().session, "2");
}

TEST(HistoriqueClaude, ChargeAuPremierDemarrageSeulementEtEcritAChaqueAjout) {
  essais::ServiceDEssai s;
  const auto fichier = s.service->dossier() / "claude-history.json";
  // A record made before the first start is kept with the stored ones.
  s.service->noter_execution(entree(s.temps - decalage_2001, "avant"));
  std::vector<EntreeHistorique> stockees{entree(s.temps - decalage_2001 - 10, "stockee"),
                                         entree(s.temps - decalage_2001 - 3'000'000, "perimee")};
  auto texte = encoder_historique(stockees);
  std::ofstream(fichier, std::ios::binary | std::ios::trunc) << *texte;
  s.service->lire_historique_claude(s.dossier / "maison", s.dossier / "orvath-hook");
  ASSERT_EQ(s.etat().historique.size(), 2u);
  EXPECT_EQ(s.etat().historique[0].session, "stockee");
  EXPECT_EQ(s.etat().historique[1].session, "avant");

  // A second start does not read the file again.
  std::ofstream(fichier, std::ios::binary | std::ios::trunc) << R"({"records":[]})";
  s.service->lire_historique_claude(s.dossier / "maison", s.dossier / "orvath-hook");
  EXPECT_EQ(s.etat().historique.size(), 2u);
  s.service->noter_execution(entree(s.temps - decalage_2001, "apres"));
  auto relu = encoder_historique(s.etat().historique);
  EXPECT_EQ(lire_fichier(fichier), *relu);
}

TEST(HistoriqueClaude, FichierIllisibleMisALEcart) {
  essais::ServiceDEssai s;
  const auto fichier = s.service->dossier() / "claude-history.json";
  std::ofstream(fichier, std::ios::binary) << "{ abîmé";
  s.service->lire_historique_claude(s.dossier / "maison", s.dossier / "orvath-hook");
  EXPECT_TRUE(s.etat().historique.empty());
  EXPECT_FALSE(std::filesystem::exists(fichier));
  EXPECT_EQ(lire_fichier(fichier.string() + ".illisible"), "{ abîmé");
  const auto journal = s.magasin->journal();
  ASSERT_FALSE(journal.empty());
  EXPECT_TRUE(journal.back().starts_with("claude-history.json n'a pas pu être décodé : ")) << journal.back();
}

}  // namespace
}  // namespace orvath::coeur::claude_code
