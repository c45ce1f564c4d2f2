// The state document and the history list that the screens read.

#include "coeur/app/claude_code/documents_claude.hpp"

#include <gtest/gtest.h>

#include "coeur/app/claude_code/tests/service_d_essai.hpp"

namespace orvath::coeur::claude_code {
namespace {

TEST(DocumentsClaude, LibellesDOutils) {
  const std::pair<std::string_view, std::string_view> cas[] = {
      {"Bash", "Commande"},
      {"NotebookRead", "Lecture de fichier"},
      {"LS", "Recherche dans les fichiers"},
      {"mcp__fichiers__lire", "Outil externe · fichiers"},
      {"mcp____fichiers", "Outil externe · fichiers"},
      {"mcp__", "Outil externe · ?"},
      {"Bash2", "Bash2"},
  };
  for (const auto& [outil, libelle] : cas) EXPECT_EQ(libelle_d_outil(outil), libelle) << outil;
}

TEST(DocumentsClaude, EtatVide) {
  EtatClaude etat;
  EXPECT_EQ(document_d_etat(etat, false, 1000), R"({"sessions":[],"son":false})");
}

TEST(DocumentsClaude, EtatComplet) {
  EtatClaude etat;
  const double t = 1'700'000'000;
  etat.sessions["a"] = SessionClaude{"a", "/p/alpha", Hote{12, "/usr/bin/kitty", "kitty"}, "Bash : ls", t, EtatDeSession::Echec};
  etat.sessions["b"] = SessionClaude{"b", "", std::nullopt, std::nullopt, t, EtatDeSession::Attend};
  etat.sessions["c"] = SessionClaude{"c", "/", std::nullopt, std::nullopt, t + 1, EtatDeSession::Pause};
  DemandeDAutorisation d;
  d.session = "b";
  d.cwd = "/p/beta";
  d.outil = "mcp__git__status";
  d.resume = "r";
  d.detail = "l1\nl2\n";
  d.id = essais::id_numero(3);
  d.echeance = t + 60;
  etat.demandes = {d, d, d};
  etat.verdicts_en_attente[d.id] = VerdictDeRisque{"commande inconnue", true};
  etat.suggestions[d.id] = donnees::Valeur::nouvelle_liste();
  etat.automatique_jusqua = t + 600 - decalage_2001;
  etat.notifications.alerte = Alerte{"bonjour", 4};
  auto doc = document_d_etat(etat, true, t);
  ASSERT_TRUE(doc) << doc.error();
  EXPECT_EQ(*doc,
            R"({"sessions":[)"
            R"({"id":"c","cwd":"\/","dossier":"\/","etat":"pause","activite":1700000001000},)"
            R"({"id":"b","cwd":"","dossier":"session","etat":"attend","activite":1700000000000},)"
            R"({"id":"a","cwd":"\/p\/alpha","dossier":"alpha","etat":"echec","outil":"Bash : ls","activite":1700000000000,)"
            R"("hote":{"pid":12,"nom":"kitty","chemin":"\/usr\/bin\/kitty"}}],)"
            R"("demande":{"id":"00000000-0000-4000-8000-000000000003","session":"b","cwd":"\/p\/beta","dossier":"beta",)"
            R"("outil":"mcp__git__status","libelle":"Outil externe · git","resume":"r","detail":"l1\nl2\n","lignes":3,)"
            R"("echeance":1700000060000,"risque":"commande inconnue","dangereux":true,"demandeeMalgre":false,)"
            R"("toujours":true,"position":1,"total":3},)"
            R"("automatiqueJusqua":1700000600000,"activite":"attend","alerte":{"numero":4,"texte":"bonjour"},"son":true})");

  // An approval ending more than a day ahead, or already ended, is not shown.
  etat.automatique_jusqua = t + 2 * 86400 - decalage_2001;
  EXPECT_EQ(document_d_etat(etat, true, t)->find("automatiqueJusqua"), std::string::npos);
  etat.automatique_jusqua = t - 1 - decalage_2001;
  EXPECT_EQ(document_d_etat(etat, true, t)->find("automatiqueJusqua"), std::string::npos);
}

TEST(DocumentsClaude, ActiviteSelonLesSessions) {
  EtatClaude etat;
  etat.sessions["a"] = SessionClaude{"a", "", std::nullopt, std::nullopt, 1, EtatDeSession::Echec};
  EXPECT_EQ(document_d_etat(etat, false, 1)->find("\"activite\":\""), std::string::npos);
  etat.sessions["b"] = SessionClaude{"b", "", std::nullopt, std::nullopt, 1, EtatDeSession::Travaille};
  EXPECT_NE(document_d_etat(etat, false, 1)->find(R"("activite":"travaille")"), std::string::npos);
}

TEST(DocumentsClaude, HistoriqueLePlusRecentDabord) {
  EtatClaude etat;
  EntreeHistorique e;
  e.id = essais::id_numero(1);
  e.date = 0;
  e.session = "s";
  e.cwd = "";
  e.outil = "Read";
  e.detail = "f";
  e.issue = IssueDeDemande::Returned;
  etat.historique.push_back(e);
  e.id = essais::id_numero(2);
  e.issue = IssueDeDemande::AutoAllowed;
  e.hote = "kitty";
  e.raison = "pourquoi";
  etat.historique.push_back(e);
  EXPECT_EQ(*document_d_historique(etat),
            R"([{"id":"00000000-0000-4000-8000-000000000002","date":978307200000,"session":"s","cwd":"","dossier":"session",)"
            R"("hote":"kitty","outil":"Read","detail":"f","issue":"autoAllowed","libelle":"Autorisé automatiquement","raison":"pourquoi"},)"
            R"({"id":"00000000-0000-4000-8000-000000000001","date":978307200000,"session":"s","cwd":"","dossier":"session",)"
            R"("outil":"Read","detail":"f","issue":"returned","libelle":"Sans réponse : renvoyé à Claude Code"}])");
}

}  // namespace
}  // namespace orvath::coeur::claude_code
