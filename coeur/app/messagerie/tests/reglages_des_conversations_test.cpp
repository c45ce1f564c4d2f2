// Conversation settings: the record's forms under both date strategies, the
// settings file (exact bytes, reading rules and errors, set-aside), and the
// synced domain "conversation-setting" (export order, import rules,
// readiness, a file that cannot be read).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "coeur/app/messagerie/reglages_des_conversations.hpp"
#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "tests/soutien/dossier_temporaire.hpp"

namespace orvath::coeur::messagerie {
namespace {

using donnees::OctetsUuid;
using donnees::StrategieDate;
using orvath::essais::lire_fichier;
using orvath::essais::DossierTemporaire;
using orvath::essais::octets_de;
using orvath::essais::ecrire_fichier;

OctetsUuid id(std::uint8_t n) {
  OctetsUuid u;
  u.fill(n);
  return u;
}

std::string texte_id(std::uint8_t n) { return donnees::uuid_en_texte(id(n)); }

struct Fixture {
  DossierTemporaire d;
  std::shared_ptr<donnees::Magasin> magasin = std::make_shared<donnees::Magasin>();
  std::shared_ptr<ReglagesDesConversations> reglages =
      std::make_shared<ReglagesDesConversations>(d / nom_fichier_reglages_conversations, magasin);
  std::filesystem::path chemin() const { return d / nom_fichier_reglages_conversations; }
};

std::string ecrire(const ReglagesConversation& r, StrategieDate s) {
  auto v = ecrire_reglages_conversation(r, s);
  EXPECT_TRUE(v.has_value());
  auto t = donnees::ecrire_valeur_texte(*v, {.cles_triees = true});
  EXPECT_TRUE(t.has_value());
  return *t;
}

ReglagesConversation lire(std::string_view texte, StrategieDate s) {
  auto v = donnees::lire_valeur_octets(texte);
  EXPECT_TRUE(v.has_value());
  auto r = lire_reglages_conversation(std::move(*v), s);
  EXPECT_TRUE(r.has_value()) << r.error().message();
  return r.value_or(ReglagesConversation{});
}

TEST(ReglagesConversation, FormesSelonLaStrategieDeDate) {
  const ReglagesConversation tout{0.5, sourdine_sans_fin, true};
  EXPECT_EQ(ecrire(tout, StrategieDate::SecondesDepuis2001),
            R"({"muteMentions":true,"mutedUntil":31525372800,"pinned":0.5})");
  EXPECT_EQ(ecrire(tout, StrategieDate::MillisecondesDepuis1970),
            R"({"muteMentions":true,"mutedUntil":32503680000000,"pinned":978307200500})");
  EXPECT_EQ(lire(ecrire(tout, StrategieDate::MillisecondesDepuis1970),
                 StrategieDate::MillisecondesDepuis1970),
            tout);
  EXPECT_EQ(ecrire({}, StrategieDate::SecondesDepuis2001), "{}");
}

TEST(ReglagesConversation, LectureDesFormesAnciennesEtDesNuls) {
  const StrategieDate s = StrategieDate::SecondesDepuis2001;
  EXPECT_EQ(lire(R"({"muted":true})", s), (ReglagesConversation{std::nullopt, sourdine_sans_fin, false}));
  EXPECT_EQ(lire(R"({"muted":false})", s), ReglagesConversation{});
  EXPECT_EQ(lire(R"({"muted":true,"mutedUntil":5})", s), (ReglagesConversation{std::nullopt, 5.0, false}));
  EXPECT_EQ(lire(R"({"muted":false,"mutedUntil":5})", s), (ReglagesConversation{std::nullopt, 5.0, false}));
  EXPECT_EQ(lire(R"({"pinned":null,"muteMentions":null,"x":1})", s), ReglagesConversation{});
  EXPECT_EQ(lire(R"({"muteMentions":false,"pinned":7})", s), (ReglagesConversation{7.0, std::nullopt, false}));
}

TEST(FichierReglagesConversations, OctetsExactsEtRelecture) {
  Fixture f;
  const ListeDeReglages liste = {{id(0xcd), {std::nullopt, std::nullopt, true}},
                                 {id(0x0a), {700000000.25, 800000000.0, false}}};
  ASSERT_TRUE(enregistrer_reglages_conversations(*f.magasin, f.chemin(), liste).has_value());
  const std::string attendu = "[\"" + texte_id(0xcd) + R"(",{"muteMentions":true},")" +
                              texte_id(0x0a) +
                              R"(",{"mutedUntil":800000000,"pinned":700000000.25}])";
  EXPECT_EQ(lire_fichier(f.chemin()), attendu);
  auto relu = charger_reglages_conversations(*f.magasin, f.chemin());
  ASSERT_TRUE(relu.has_value() && relu->has_value());
  EXPECT_EQ(**relu, liste);
}

TEST(FichierReglagesConversations, CleRepeteeGardeSaPlaceEtLesDerniersReglages) {
  const std::string a = "aaaaaaaa-aaaa-aaaa-aaaa-aaaaaaaaaaaa";  // lower case is read
  auto l = decoder_reglages_conversations(octets_de(
      "[\"" + a + R"(",{"pinned":1},")" + texte_id(2) + R"(",{"pinned":2},")" + a +
      R"(",{"pinned":3}])"));
  ASSERT_TRUE(l.has_value());
  ASSERT_EQ(l->size(), 2u);
  EXPECT_EQ((*l)[0].first, id(0xaa));
  EXPECT_EQ((*l)[0].second.epingle, 3.0);
  EXPECT_EQ((*l)[1].first, id(2));
}

TEST(FichierReglagesConversations, ErreursDeLecture) {
  struct Cas {
    std::string texte;
    std::string erreur;
  };
  const Cas cas[] = {
      {"{}", "une liste attendu, un objet trouvé"},
      {"[\"" + texte_id(1) + "\"]", "dictionnaire à plat : une clé sans valeur"},
      {"[\"" + texte_id(1) + R"(",{},"pas-un-uuid",{}])", "UUID invalide : pas-un-uuid"},
      {R"([3,{}])", "un texte attendu, un nombre trouvé"},
      {"[\"" + texte_id(1) + R"(",[]])", "un objet attendu, une liste trouvé"},
      {"[\"" + texte_id(1) + R"(",{"muted":1}])", "un booléen attendu, un nombre trouvé"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.texte);
    auto l = decoder_reglages_conversations(octets_de(c.texte));
    ASSERT_FALSE(l.has_value());
    EXPECT_EQ(l.error().message(), c.erreur);
  }
}

TEST(FichierReglagesConversations, FichierIndecodableMisDeCoteCompteVide) {
  Fixture f;
  ecrire_fichier(f.chemin(), "[\"" + texte_id(1) + R"(",{},"x"])");
  auto l = charger_reglages_conversations(*f.magasin, f.chemin());
  ASSERT_TRUE(l.has_value() && l->has_value());
  EXPECT_TRUE((*l)->empty());
  EXPECT_EQ(f.magasin->journal().back(),
            "conversations-reglages.json n'a pas pu être décodé : UUID invalide : x");
  EXPECT_TRUE(std::filesystem::exists(f.d / "conversations-reglages.json.illisible"));
  EXPECT_FALSE(std::filesystem::exists(f.chemin()));
}

TEST(DomaineReglagesConversations, ExportEnOrdreDesClesSansChargerLEtat) {
  Fixture f;
  ASSERT_TRUE(enregistrer_reglages_conversations(
                  *f.magasin, f.chemin(),
                  {{id(0xf0), {1.0, std::nullopt, false}}, {id(0x0f), {std::nullopt, std::nullopt, true}}})
                  .has_value());
  DomaineReglagesConversations domaine(f.reglages);
  EXPECT_EQ(domaine.nom(), "conversation-setting");
  auto entrees = domaine.exporter();
  ASSERT_EQ(entrees.size(), 2u);
  auto it = entrees.begin();
  EXPECT_EQ(it->first, texte_id(0x0f));
  EXPECT_EQ(orvath::essais::texte_de(it->second), R"({"muteMentions":true})");
  ++it;
  EXPECT_EQ(it->first, texte_id(0xf0));
  EXPECT_EQ(orvath::essais::texte_de(it->second), R"({"pinned":978307201000})");
  EXPECT_FALSE(f.reglages->liste.has_value());
  EXPECT_TRUE(domaine.pret());
  EXPECT_FALSE(f.reglages->liste.has_value());
}

TEST(DomaineReglagesConversations, ImportRemplaceAjouteRetireEtEcritToujours) {
  Fixture f;
  f.reglages->liste = ListeDeReglages{{id(1), {1.0, std::nullopt, false}},
                                      {id(2), {2.0, std::nullopt, false}},
                                      {id(3), {3.0, std::nullopt, false}}};
  DomaineReglagesConversations domaine(f.reglages);
  pont::ChangementsRecus c;
  c.contenus[texte_id(1)] = octets_de(R"({"muteMentions":true})");  // replaces in place
  c.contenus["02020202-0202-0202-0202-020202020202"] = octets_de("{}");  // nothing set: removed
  c.contenus["04040404-0404-0404-0404-04040404040a"] = octets_de(R"({"pinned":978307205000})");
  c.contenus["pas-un-uuid"] = octets_de(R"({"pinned":1})");
  c.contenus[texte_id(5)] = octets_de(R"({"pinned":"hier"})");
  c.supprimes = {texte_id(3), "n'importe"};
  domaine.appliquer(c);
  OctetsUuid quatre = id(4);
  quatre[15] = 0x0a;
  const ListeDeReglages attendu = {{id(1), {std::nullopt, std::nullopt, true}},
                                   {quatre, {5.0, std::nullopt, false}}};
  EXPECT_EQ(*f.reglages->liste, attendu);
  auto relu = charger_reglages_conversations(*f.magasin, f.chemin());
  ASSERT_TRUE(relu.has_value() && relu->has_value());
  EXPECT_EQ(**relu, attendu);

  // Nothing received: the file is written all the same.
  std::filesystem::remove(f.chemin());
  domaine.appliquer({});
  EXPECT_TRUE(std::filesystem::exists(f.chemin()));
}

TEST(DomaineReglagesConversations, ImportSansFichierChargeUneListeVide) {
  Fixture f;
  DomaineReglagesConversations domaine(f.reglages);
  pont::ChangementsRecus c;
  c.contenus[texte_id(7)] = octets_de(R"({"mutedUntil":978307210000})");
  domaine.appliquer(c);
  ASSERT_TRUE(f.reglages->liste.has_value());
  EXPECT_EQ(lire_fichier(f.chemin()), "[\"" + texte_id(7) + R"(",{"mutedUntil":10}])");
}

TEST(DomaineReglagesConversations, FichierIllisiblePasPretEtJamaisRemplace) {
  Fixture f;
  std::filesystem::create_directory(f.chemin());
  DomaineReglagesConversations domaine(f.reglages);
  EXPECT_FALSE(domaine.pret());
  EXPECT_TRUE(domaine.exporter().empty());
  pont::ChangementsRecus c;
  c.contenus[texte_id(7)] = octets_de(R"({"pinned":1})");
  domaine.appliquer(c);
  EXPECT_FALSE(f.reglages->liste.has_value());
  EXPECT_TRUE(std::filesystem::is_directory(f.chemin()));
}

}  // namespace
}  // namespace orvath::coeur::messagerie
