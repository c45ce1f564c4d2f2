// Display helpers of private messages: sizes, calls, positions, previews,
// actions, and the composer's mention rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coeur/app/messagerie/affichage_des_messages.hpp"
#include "coeur/app/messagerie/mention_au_curseur.hpp"

namespace orvath::coeur::messagerie {
namespace {

constexpr double depuis_1970 = 978307200.0;
// 2024-03-05 12:00:00 UTC, a Tuesday, in seconds since 2001.
constexpr double midi = 1709640000.0 - depuis_1970;
constexpr std::int64_t cet = 3600;

TEST(TailleLisible, UnitesEtDecimales) {
  const std::pair<std::uint64_t, const char*> cas[] = {
      {0, "0 octets"},         {999, "999 octets"},   {1000, "1,0 Ko"},      {1500, "1,5 Ko"},
      {15000, "15 Ko"},        {2'300'000, "2,3 Mo"}, {999'000'000, "999 Mo"}, {1'000'000'000, "1,0 Go"},
      {4'200'000'000'000, "4200 Go"},
  };
  for (const auto& [n, texte] : cas) EXPECT_EQ(taille_lisible(n), texte) << n;
}

TEST(BulleDAppel, IssuesDuMessageEtLigneDeDetails) {
  // The outcome names of the stored call and the issue codes are one list.
  struct Cas {
    IssueAppel issue;
    bool sortant;
    bool manque;
  };
  const Cas cas[] = {
      {IssueAppel::Manque, false, true},       {IssueAppel::SansReponse, false, true},
      {IssueAppel::Annule, false, true},       {IssueAppel::SansReponse, true, false},
      {IssueAppel::Refuse, false, false},      {IssueAppel::Termine, false, false},
  };
  for (const Cas& c : cas) {
    AppelStocke a;
    a.outcome = c.issue;
    a.outgoing = c.sortant;
    EXPECT_EQ(bulle_d_appel(a, cet, midi).manque, c.manque) << nom_d_issue_appel(c.issue);
  }
  AppelStocke a;
  a.video = true;
  a.duration = 185;
  const BulleDAppel b = bulle_d_appel(a, cet, midi);
  EXPECT_EQ(b.libelle, "Appel vidéo");
  EXPECT_EQ(b.details, "13:00 · 3 min");
  EXPECT_TRUE(b.video);
}

TEST(PartageDePosition, TextesDeFinEtDeFraicheur) {
  const double minuit_local = 1709679600.0 - depuis_1970;  // 2024-03-06 00:00 CET
  struct Cas {
    std::optional<double> fin;
    std::string texte;
  };
  const Cas fins[] = {
      {std::nullopt, "Sans limite de durée"},
      {minuit_local, "Jusqu'à minuit"},
      {minuit_local + 0.5, "Jusqu'à demain 0 h"},
      {minuit_local + 8 * 3600 + 30 * 60, "Jusqu'à demain 8 h 30"},
      {midi + 5 * 3600, "Jusqu'à 18 h"},
      {midi + 5 * 3600 + 5 * 60, "Jusqu'à 18 h 05"},
      {midi + 3 * 86400 - 6 * 3600, "Jusqu'au 8 mars 7 h"},
  };
  for (const Cas& c : fins) EXPECT_EQ(texte_jusqua(c.fin, cet, midi), c.texte);

  PartagePosition p;
  EXPECT_EQ(texte_de_partage_de_position(p, cet, midi), "En attente de la position · Sans limite de durée");
  const std::pair<double, const char*> ages[] = {
      {-10, "Mise à jour à l'instant"},     {59, "Mise à jour à l'instant"},
      {60, "Mise à jour il y a 1 min"},     {3599, "Mise à jour il y a 59 min"},
      {3600, "Mise à jour il y a 1 h"},     {21599, "Mise à jour il y a 5 h"},
      {21600 + 3600, "Mise à jour à 6 h"},  {86400, "Mise à jour hier à 13 h"},
      {5 * 86400, "Mise à jour le 29 février"},
  };
  for (const auto& [age, texte] : ages) {
    p.point = PointPosition{48.85, 2.35, 10, midi - age};
    EXPECT_EQ(texte_de_partage_de_position(p, cet, midi), std::string(texte) + " · Sans limite de durée") << age;
  }
  p.until = midi;  // run out by time: ended, even without "ended"
  EXPECT_EQ(texte_de_partage_de_position(p, cet, midi), "Partage terminé");
  MessageStocke m;
  m.location = p;
  EXPECT_FALSE(bulle_de_position(m, cet, midi).actif);
  EXPECT_FALSE(bulle_de_position(m, cet, midi).point);
  m.location->until = midi + 60;
  EXPECT_TRUE(bulle_de_position(m, cet, midi).actif);
  EXPECT_TRUE(bulle_de_position(m, cet, midi).point);
  m.deleted = true;
  EXPECT_FALSE(bulle_de_position(m, cet, midi).actif);
}

TEST(ApercuDeMessage, ParContenu) {
  const auto avec = [](auto changer) {
    MessageStocke m;
    changer(m);
    return m;
  };
  struct Cas {
    MessageStocke message;
    std::string apercu;
  };
  const Cas cas[] = {
      {avec([](MessageStocke& m) { m.deleted = true; m.text = "x"; }), "Message supprimé"},
      {avec([](MessageStocke& m) { m.text = "Bonjour"; m.photo = Octets{1}; }), "Bonjour"},
      {avec([](MessageStocke& m) { m.text = "<pose:miam/13r1129801006201>"; }), "😋 \tAvatar : Miam"},
      {avec([](MessageStocke& m) { m.photo = Octets{1}; }), "📷 Photo"},
      {avec([](MessageStocke& m) { m.photo = Octets{1}; m.animated = true; }), "🎞️ GIF"},
      {avec([](MessageStocke& m) { m.document = DescriptionDocument{"a/b/rapport.pdf", "application/pdf"}; }),
       "📎 rapport.pdf"},
      {avec([](MessageStocke& m) { m.document = DescriptionDocument{"dossier/", ""}; }), "📎 Fichier"},
      {avec([](MessageStocke& m) { m.video = DescriptionVideo{3}; }), "🎬 Vidéo"},
      {avec([](MessageStocke& m) { m.audio = DescriptionAudio{3, {}}; }), "🎤 Message audio"},
      {avec([](MessageStocke& m) { m.ephemeral = MediaEphemere{}; m.file = ReferenceDePiece{}; }), "Photo éphémère"},
      {avec([](MessageStocke& m) { m.location = PartagePosition{}; }), "📍 Position"},
      {avec([](MessageStocke& m) { m.call = AppelStocke{false, false, IssueAppel::Manque, {}, {}}; }),
       "📞 Appel manqué"},
      {avec([](MessageStocke& m) { m.call = AppelStocke{false, true, IssueAppel::Termine, 42.0, {}}; }),
       "📞 Appel audio · 42 s"},
  };
  for (const Cas& c : cas) EXPECT_EQ(apercu_message(c.message), c.apercu);
}

TEST(ActionsDuMessage, SelonLeContenuEtLAuteur) {
  const auto avec = [](auto changer) {
    MessageStocke m;
    changer(m);
    return m;
  };
  using V = std::vector<std::string_view>;
  struct Cas {
    MessageStocke message;
    bool mien, ouverte, modifiable;
    V actions;
  };
  const Cas cas[] = {
      {avec([](MessageStocke& m) { m.deleted = true; }), true, true, false, V{"details"}},
      {avec([](MessageStocke& m) { m.deleted = true; }), false, true, false, V{}},
      {avec([](MessageStocke&) {}), false, true, false, V{"repondre", "signaler"}},
      {avec([](MessageStocke& m) { m.text = "t"; }), true, true, true,
       V{"repondre", "copier", "transferer", "demanderVeyla", "modifier", "details", "supprimer"}},
      {avec([](MessageStocke& m) { m.text = "t"; }), true, false, false,
       V{"copier", "transferer", "demanderVeyla", "details", "supprimer"}},
      {avec([](MessageStocke& m) { m.file = ReferenceDePiece{}; m.gif = DescriptionGif{}; }), false, true, false,
       V{"repondre", "partager", "favori", "transferer", "signaler"}},
      {avec([](MessageStocke& m) { m.file = ReferenceDePiece{}; m.ephemeral = MediaEphemere{}; }), false, true,
       false, V{"repondre", "signaler"}},
      {avec([](MessageStocke& m) { m.text = "t"; m.location = PartagePosition{}; }), false, true, false,
       V{"repondre", "copier", "demanderVeyla", "signaler"}},
  };
  for (const Cas& c : cas) EXPECT_EQ(actions_du_message(c.message, c.mien, c.ouverte, c.modifiable), c.actions);
}

TEST(MeMentionne, MembreNommeEtMessageVivant) {
  const donnees::OctetsUuid moi{9, 9};
  MessageStocke m;
  m.text = "@Moi";
  EXPECT_FALSE(me_mentionne(m, moi));
  m.mentions = std::vector<Mention>{{communautes::MentionDeTous{}, 0, 4}};
  EXPECT_FALSE(me_mentionne(m, moi));
  m.mentions->push_back({communautes::MentionDeMembre{std::vector<std::uint8_t>(moi.begin(), moi.end())}, 0, 4});
  EXPECT_TRUE(me_mentionne(m, moi));
  m.deleted = true;
  EXPECT_FALSE(me_mentionne(m, moi));
}

// One rule for the mention under the cursor, whether the composer's side
// words it (start, white space, "(", no-break space; 33 units; no line
// break; no leading or doubled space) or the thread's ("after white space,
// punctuation or a no-break space").
TEST(MentionAuCurseur, UneSeuleRegleLesDeuxFormulations) {
  struct Cas {
    std::string texte;
    std::uint64_t curseur;
    std::optional<RequeteDeMention> attendu;
  };
  const Cas cas[] = {
      {"@Zo", 3, RequeteDeMention{"Zo", 0, 3}},
      {"Salut @Zo", 9, RequeteDeMention{"Zo", 6, 9}},
      {"(@Zo", 4, RequeteDeMention{"Zo", 1, 4}},
      {"a\u00A0@Zo", 5, RequeteDeMention{"Zo", 2, 5}},
      {"\t@", 2, RequeteDeMention{"", 1, 2}},
      {"a@Zo", 4, std::nullopt},             // inside a word
      {",@Zo", 4, std::nullopt},             // punctuation other than "(" does not open
      {"@Zo\nabc", 7, std::nullopt},         // a line break first
      {"@ Zo", 4, std::nullopt},             // leading space
      {"@Zo  e", 6, std::nullopt},           // two spaces
      {"@Zoé Dupont", 11, RequeteDeMention{"Zoé Dupont", 0, 11}},
      {"😀 @Zo", 6, RequeteDeMention{"Zo", 3, 6}},  // the emoji counts two units
      {"@" + std::string(32, 'a'), 33, RequeteDeMention{std::string(32, 'a'), 0, 33}},
      {"@" + std::string(33, 'a'), 34, std::nullopt},
  };
  for (const Cas& c : cas) EXPECT_EQ(mention_au_curseur(c.texte, c.curseur, {}), c.attendu) << c.texte;
  // Not inside a placed mention.
  EXPECT_FALSE(mention_au_curseur("@Zoé x", 6, {{std::string("id"), 0, 4}}));
}

TEST(InsererMention, RemplaceDecaleEtOrdonne) {
  const std::vector<MentionPlacee> placees = {{std::string("b"), 13, 3}, {std::string("a"), 0, 3}};
  const TexteAvecMention r = inserer_mention(std::string("z"), "Zoé\nDu", 4, 6, "@Al @Z suite @Bo", placees);
  EXPECT_EQ(r.texte, "@Al @Zoé Du suite @Bo");
  EXPECT_EQ(r.curseur, 12u);
  EXPECT_EQ(r.mentions, (std::vector<MentionPlacee>{{std::string("a"), 0, 3},
                                                     {std::string("z"), 4, 7},
                                                     {std::string("b"), 18, 3}}));
  const TexteAvecMention fin = inserer_mention(std::string("everyone"), "x", 0, 2, "@e", {});
  EXPECT_EQ(fin.texte, "@everyone ");
  EXPECT_EQ(fin.curseur, 10u);
  EXPECT_EQ(inserer_mention(std::string("here"), "x", 0, 2, "@h", {}).texte, "@here ");
}

}  // namespace
}  // namespace orvath::coeur::messagerie
