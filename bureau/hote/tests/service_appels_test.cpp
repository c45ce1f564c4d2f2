// The call service on the real bridge: the call state read from
// "appels.etat" (phases, participants, connection stamp), the devices, the
// notice, the conversation's call, and the actions with their arguments
// and their effect on the local media switches.

#include "bureau/hote/service_appels.hpp"

#include <gtest/gtest.h>

#include "bureau/coeur/tests/coeur_d_essai.hpp"
#include "coeur/pont/table_des_methodes.hpp"

namespace orvath::bureau {
namespace {

using donnees::ValeurRequete;
using essai::CoeurDEssai;

ValeurRequete json(std::string_view t) { return *donnees::lire_json_general(t); }

TEST(EtatDAppel, LectureDuDocument) {
  struct Cas {
    std::string document;
    std::optional<EtatDAppel> etat;
  };
  const auto etat = [](PhaseDAppel phase, std::optional<std::int64_t> connecte, std::vector<std::string> presents) {
    EtatDAppel e;
    e.phase = phase;
    e.connecte_le = connecte;
    e.presents = std::move(presents);
    return e;
  };
  const Cas cas[] = {
      {R"({"appel":{"phase":"en-cours"}})", etat(PhaseDAppel::en_cours, std::nullopt, {})},
      {R"({"appel":{"phase":"sonne-entrant"}})", etat(PhaseDAppel::sonne_entrant, std::nullopt, {})},
      {R"({"appel":{"phase":"En-cours"}})", etat(PhaseDAppel::autre, std::nullopt, {})},
      {R"({"appel":{"phase":3}})", etat(PhaseDAppel::autre, std::nullopt, {})},
      {R"({"appel":{"connecteLe":-5}})", etat(PhaseDAppel::autre, -5, {})},
      {R"({"appel":{"connecteLe":0}})", etat(PhaseDAppel::autre, 0, {})},
      {R"({"appel":{"connecteLe":12.5}})", etat(PhaseDAppel::autre, std::nullopt, {})},
      {R"({"appel":{"connecteLe":9223372036854775808}})", etat(PhaseDAppel::autre, std::nullopt, {})},
      {R"({"appel":{"connecteLe":9223372036854775807}})", etat(PhaseDAppel::autre, INT64_MAX, {})},
      {R"({"appel":{"presents":["A",3,"B"],"noms":{"A":"Alice"}}})",
       etat(PhaseDAppel::autre, std::nullopt, {"Alice", "B"})},
      {R"({"appel":{"presents":["A"],"noms":{"A":7}}})", etat(PhaseDAppel::autre, std::nullopt, {"A"})},
      {R"({"appel":[]})", std::nullopt},
      {R"({"erreur":"pas d'appel"})", std::nullopt},
      {R"(null)", std::nullopt},
  };
  for (const Cas& c : cas) {
    TableDesIdentifiants table;
    EXPECT_EQ(lire_etat_d_appel(json(c.document), table), c.etat) << c.document;
  }
  TableDesIdentifiants table;
  const auto plein = lire_etat_d_appel(
      json(R"({"appel":{"conversation":"0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9","titre":"Léa","texte":"sonne",)"
           R"("groupe":true,"video":"oui","atteint":true}})"),
      table);
  ASSERT_TRUE(plein);
  EXPECT_EQ(plein->titre, "Léa");
  EXPECT_EQ(plein->texte, "sonne");
  EXPECT_TRUE(plein->groupe);
  EXPECT_FALSE(plein->video);
  EXPECT_TRUE(plein->atteint);
  EXPECT_EQ(table.texte_d_identifiant(1), "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9") << "interned";
}

class ServiceAppelsReel : public ::testing::Test {
 protected:
  CoeurDEssai c{{coeur::pont::Famille::Appels}};
  EtatMediaLocal media;
  std::shared_ptr<ServiceAppels> s = service_appels(c.contexte, media);
  Poignee conversation = *c.contexte->identifiants->identifiant_de_texte("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9");
  Poignee longue = c.contexte->identifiants->identifiant_en_poignee(std::string(32, 'k'));
};

TEST_F(ServiceAppelsReel, LecturesEnCache) {
  EXPECT_FALSE(s->sonnerie_coupee());
  c.repondre("appels.etat", R"({"appel":{"phase":"connexion","titre":"Paul"},"avis":"Micro introuvable"})");
  c.repondre("appels.peripheriques", R"({"micros":[{"id":"m1","nom":"USB"},{"id":2},"x"],"sorties":{}})");
  c.repondre("appels.encours", R"({"rejoindre":true})");
  c.retenir();
  EXPECT_EQ(s->etat(), std::nullopt) << "before the first answer";
  EXPECT_EQ(s->avis(), std::nullopt);
  c.relacher();
  const auto etat = c.lu([&] { return s->etat(); });
  ASSERT_TRUE(etat);
  EXPECT_EQ(etat->phase, PhaseDAppel::connexion);
  EXPECT_EQ(s->avis(), "Micro introuvable");
  EXPECT_EQ(c.appels_de("appels.etat"), 1u) << "etat and avis share one entry";

  const Peripheriques p = c.lu([&] { return s->peripheriques(); });
  EXPECT_EQ(p.micros, (std::vector<Peripherique>{{"m1", "USB"}, {"", ""}, {"", ""}}));
  EXPECT_TRUE(p.sorties.empty());

  EXPECT_TRUE(c.lu([&] { return s->en_cours(conversation); }));
  EXPECT_FALSE(s->en_cours(longue));
  EXPECT_FALSE(s->en_cours(999));
  EXPECT_EQ(c.appels_de("appels.encours"), 1u);
  EXPECT_EQ(c.appels()[c.appels().size() - 1].arguments, R"({"conversation":"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"})");
}

TEST_F(ServiceAppelsReel, ActionsEtInterrupteursLocaux) {
  for (const char* nom : {"appels.lancer", "appels.rejoindre", "appels.repondre", "appels.refuser", "appels.raccrocher",
                          "appels.fermer", "appels.micro", "appels.camera", "appels.choisirMicro",
                          "appels.choisirSortie"}) {
    c.repondre(nom, "{}");
  }
  s->couper_micro(true);
  EXPECT_EQ(s->etat_local(), std::pair(true, false));
  s->lancer(conversation, true);
  EXPECT_EQ(s->etat_local(), std::pair(false, true)) << "starting a call unmutes";
  s->allumer_camera(false);
  s->couper_micro(true);
  s->rejoindre(longue);  // a 32-byte identifier: nothing sent, nothing changed
  s->lancer(12345, true);
  EXPECT_EQ(s->etat_local(), std::pair(true, false));
  s->rejoindre(conversation);
  EXPECT_EQ(s->etat_local(), std::pair(false, false));
  s->repondre(true);
  EXPECT_EQ(s->etat_local(), std::pair(false, true));
  s->refuser();
  s->raccrocher();
  s->fermer();
  s->choisir_micro("");
  s->choisir_sortie("hp");
  EXPECT_EQ(s->etat_local(), std::pair(false, true));
  c.attendre_appels("appels.choisirSortie", 1);
  essai::attendre_que([&] { return c.appels().size() == 11; });
  // The tasks run side by side: compare as a set of lines.
  auto envois = c.envois();
  std::sort(envois.begin(), envois.end());
  std::vector<std::string> attendus = {
      R"(appels.micro {"coupe":true})",
      R"(appels.lancer {"conversation":"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9","video":true})",
      R"(appels.camera {"allumee":false})",
      R"(appels.micro {"coupe":true})",
      R"(appels.rejoindre {"conversation":"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"})",
      R"(appels.repondre {"camera":true})",
      "appels.refuser {}",
      "appels.raccrocher {}",
      "appels.fermer {}",
      R"(appels.choisirMicro {"id":""})",
      R"(appels.choisirSortie {"id":"hp"})",
  };
  std::sort(attendus.begin(), attendus.end());
  EXPECT_EQ(envois, attendus);
  const auto marques = c.contexte->sujets->prendre();
  EXPECT_EQ(marques.size(), 1u);
  EXPECT_EQ(marques.count("appels"), 1u);
}

TEST(EtatMediaLocal, UnSeulPourLeProcessus) {
  EXPECT_EQ(&etat_media_local(), &etat_media_local());
}

}  // namespace
}  // namespace orvath::bureau
