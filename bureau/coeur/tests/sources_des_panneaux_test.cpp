// The home page's sources on the real bridge: the assistant's messages and
// the answer being written, spaces and notes (dates, space names), the
// day's overview, the coding agent's projects (git state) and request, and
// the actions with their arguments, unknown handles sending nothing.

#include "bureau/coeur/sources_des_panneaux.hpp"

#include <gtest/gtest.h>

#include "bureau/coeur/tests/coeur_d_essai.hpp"
#include "coeur/pont/table_des_methodes.hpp"

namespace orvath::bureau {
namespace {

using donnees::ValeurRequete;
using essai::CoeurDEssai;

ValeurRequete json(std::string_view t) { return *donnees::lire_json_general(t); }

std::vector<coeur::pont::Famille> toutes() {
  auto t = coeur::pont::toutes_les_familles();
  return {t.begin(), t.end()};
}

TEST(SourcesDesPanneaux, AssistantEtNotes) {
  CoeurDEssai c(toutes());
  c.repondre("assistant.etat",
             R"({"messages":[{"texte":"Bonjour"},{"texte":"Salut !","deVeyla":true},{"deVeyla":"oui"}],)"
             R"("enCours":"Je cherche…"})");
  c.repondre("espaces.liste", R"({"espaces":[{"id":"e1","nom":"Maison","noms":["a",2,"b"]},{"nom":"Sans id"}]})");
  c.repondre("notes.liste", R"([{"id":"n1","texte":"lait","date":1500,"espace":"e1"},)"
                            R"({"id":"n2","date":-1500,"espace":"inconnu"},{"date":1.7e12},{"date":"hier"}])");
  auto assistant = source_assistant(c.contexte);
  const std::vector<MessageAssistant> attendus = {
      {"Bonjour", true, false}, {"Salut !", false, false}, {"", true, false}, {"Je cherche…", false, true}};
  EXPECT_EQ(c.lu([&] { return assistant->messages(); }), attendus);
  EXPECT_EQ(assistant->message_en_cours(), "Je cherche…");

  auto notes = source_notes(c.contexte);
  const auto espaces = c.lu([&] { return notes->espaces(); });
  ASSERT_EQ(espaces.size(), 2u);
  EXPECT_EQ(espaces[0].nom, "Maison");
  EXPECT_EQ(espaces[0].noms, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(c.contexte->identifiants->identifiant_en_texte(espaces[0].poignee),
            std::vector<std::uint8_t>({'e', '1'}));
  EXPECT_EQ(c.contexte->identifiants->identifiant_en_texte(espaces[1].poignee), std::vector<std::uint8_t>{});
  const auto liste = c.lu([&] { return notes->notes(); });
  ASSERT_EQ(liste.size(), 4u);
  EXPECT_EQ(liste[0].texte, "lait");
  EXPECT_EQ(liste[0].date, 1);
  EXPECT_EQ(liste[0].espace, "Maison");
  EXPECT_EQ(liste[1].date, -1) << "toward zero";
  EXPECT_EQ(liste[1].espace, std::nullopt);
  EXPECT_EQ(liste[2].date, 1'700'000'000);
  EXPECT_EQ(liste[3].date, 0);

  // An error answer reads as empty.
  CoeurDEssai erreur(toutes());
  erreur.repondre("assistant.etat", R"({"erreur":"modèle absent"})");
  auto vide = source_assistant(erreur.contexte);
  EXPECT_TRUE(erreur.lu([&] { return vide->messages(); }).empty());
  EXPECT_EQ(vide->message_en_cours(), std::nullopt);
}

TEST(SourcesDesPanneaux, JourEtClaude) {
  CoeurDEssai c(toutes());
  c.repondre("jour.apercu", R"({"sansDate":[{"id":"s","titre":"Trier"}],"aVenir":[{"id":"v","titre":"Dentiste",)"
                            R"("echeance":"demain","espace":"Maison"}],"rappels":[{"id":"r","titre":"Pain","fait":true}],)"
                            R"("autre":[{"id":"x"}]})");
  c.repondre("claude.projets",
             R"([{"nom":"orvath","chemin":"/src/orvath","branche":"main","avance":2,"retard":0,"nonSuivis":3,)"
             R"("dateCommit":1700000000999},{"chemin":"/b","modifies":-1,"avance":1.0},"pas un objet"])");
  c.repondre("claude.etat", R"({"demande":{"id":"d-1","dossier":"/src","libelle":"Bash","resume":"ls"}})");
  auto jour = source_jour(c.contexte);
  const auto lignes = c.lu([&] { return jour->apercu(); });
  ASSERT_EQ(lignes.size(), 3u);
  EXPECT_EQ(lignes[0].titre, "Pain");
  EXPECT_TRUE(lignes[0].fait);
  EXPECT_EQ(lignes[1].sous_titre, "demain · Maison");
  EXPECT_EQ(lignes[2].titre, "Trier");
  ASSERT_GE(c.appels().size(), 1u);
  EXPECT_EQ(c.appels()[0].arguments, R"({"evenements":[]})");

  auto claude = source_claude(c.contexte);
  const auto projets = c.lu([&] { return claude->projets(); });
  ASSERT_EQ(projets.size(), 3u);
  EXPECT_EQ(projets[0].etat_git, "+2 · 3 non suivis");
  EXPECT_EQ(projets[0].date_commit, 1'700'000'000);
  EXPECT_EQ(projets[0].branche, "main");
  EXPECT_EQ(projets[1].etat_git, "à jour");
  EXPECT_EQ(projets[2].etat_git, "à jour");
  EXPECT_EQ(etat_git_du_projet(json(R"({"retard":4,"modifies":9223372036854775807,"nonSuivis":9223372036854775808})")),
            "\u22124 · 9223372036854775807 modifiés");
  const auto demande = c.lu([&] { return claude->demande(); });
  ASSERT_TRUE(demande);
  EXPECT_EQ(demande->libelle, "Bash");

  // Actions: handles of the texts the core sent; an unknown handle or one
  // that is not UTF-8 sends nothing.
  for (const char* nom : {"courses.basculer", "rappels.basculer", "claude.decider", "rappels.ajouter",
                          "notes.ajouter", "assistant.envoyer"}) {
    c.repondre(nom, "{}");
  }
  const std::size_t avant = c.appels().size();
  const Poignee binaire = c.contexte->identifiants->identifiant_en_poignee(std::string("\xff\xfe"));
  jour->basculer(lignes[0].poignee, false);
  jour->basculer(lignes[2].poignee, true);
  jour->basculer(binaire, true);
  jour->basculer(9999, true);
  claude->decider(demande->poignee, true);
  claude->decider(binaire, false);
  jour->ajouter_rappel("Appeler Léa");
  source_notes(c.contexte)->ajouter_note("");
  source_assistant(c.contexte)->envoyer("bonjour");
  essai::attendre_que([&] { return c.appels().size() == avant + 6; });
  auto envois = c.envois();
  envois.erase(envois.begin(), envois.begin() + static_cast<std::ptrdiff_t>(avant));
  std::sort(envois.begin(), envois.end());
  std::vector<std::string> attendus = {
      R"(rappels.basculer {"id":"r"})",  R"(courses.basculer {"id":"s"})",
      R"(claude.decider {"id":"d-1","decision":"autoriser"})", R"(rappels.ajouter {"texte":"Appeler Léa"})",
      R"(notes.ajouter {"texte":""})",   R"(assistant.envoyer {"texte":"bonjour"})"};
  std::sort(attendus.begin(), attendus.end());
  EXPECT_EQ(envois, attendus);
}

TEST(SourcesDesPanneaux, SecondesDepuisMillisecondes) {
  struct Cas {
    ValeurRequete v;
    std::int64_t s;
  };
  const Cas cas[] = {{1500, 1},        {-1500, -1},         {999, 0},    {1.7e12, 1'700'000'000},
                     {1e30, INT64_MAX}, {-1e30, INT64_MIN}, {"x", 0},    {nullptr, 0},
                     {18446744073709551615u, 18446744073709551}};
  for (const Cas& c : cas) EXPECT_EQ(secondes_depuis_ms(&c.v), c.s) << donnees::ecrire_json_compact(c.v);
  EXPECT_EQ(secondes_depuis_ms(nullptr), 0);
}

}  // namespace
}  // namespace orvath::bureau
