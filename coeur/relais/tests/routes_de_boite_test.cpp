// The mailbox routes against the local relay, and the reading of fetch
// answers.

#include <gtest/gtest.h>

#include "coeur/relais/routes.hpp"
#include "coeur/relais/tests/appareils_contre_relais.hpp"

namespace orvath::coeur::relais {
namespace {

using donnees::ValeurRequete;
using enum GenreErreurDuRelais;
using essais::executer;

TEST(LireReleve, ElementsMalformesEtMembresFacultatifs) {
  auto lire = [](std::string_view texte) { return lire_releve(*donnees::lire_json_general(texte)); };
  auto vide = lire(R"({"enveloppes":[]})");
  ASSERT_TRUE(vide);
  EXPECT_TRUE(vide->enveloppes.empty());
  EXPECT_FALSE(vide->encore);
  EXPECT_EQ(vide->perdues, 0);

  auto plein = lire(R"({"enveloppes":[{"rang":7,"enveloppe":"AQI=","depose_le":1.7e12,"sonne":"oui"},)"
                    R"({"rang":8,"enveloppe":"","depose_le":-12.9,"sonne":true}],"encore":true,"perdues":3})");
  ASSERT_TRUE(plein);
  ASSERT_EQ(plein->enveloppes.size(), 2u);
  EXPECT_EQ(plein->enveloppes[0], (EntreeDeBoite{{1, 2}, 7, 1700000000000, false}));
  EXPECT_EQ(plein->enveloppes[1], (EntreeDeBoite{{}, 8, -12, true}));
  EXPECT_TRUE(plein->encore);
  EXPECT_EQ(plein->perdues, 3);

  auto sature = lire(R"({"enveloppes":[{"rang":1,"enveloppe":"","depose_le":1e30}],"encore":1,"perdues":1.5})");
  ASSERT_TRUE(sature);
  EXPECT_EQ(sature->enveloppes[0].depose_le, std::numeric_limits<std::int64_t>::max());
  EXPECT_FALSE(sature->encore);
  EXPECT_EQ(sature->perdues, 0);

  for (const char* texte : {
           R"({})",
           R"({"enveloppes":{}})",
           R"([])",
           R"({"enveloppes":[{"rang":1,"enveloppe":"AA=="}]})",
           R"({"enveloppes":[{"rang":1.5,"enveloppe":"AA==","depose_le":0}]})",
           R"({"enveloppes":[{"rang":9223372036854775808,"enveloppe":"AA==","depose_le":0}]})",
           R"({"enveloppes":[{"rang":1,"enveloppe":"AA","depose_le":0}]})",
           R"({"enveloppes":[{"rang":1,"enveloppe":"AA==","depose_le":"0"}]})",
           R"({"enveloppes":[{"rang":1,"enveloppe":"AA==","depose_le":0},3]})",
       }) {
    EXPECT_FALSE(lire(texte)) << texte;
  }
}

class RoutesDeBoiteContreRelais : public essais::AppareilsContreRelais {
 protected:
  RoutesDeBoiteContreRelais() : AppareilsContreRelais(2) {}
};

TEST_F(RoutesDeBoiteContreRelais, JetonsDepotReleveEtAccuse) {
  const protocole::Octets jeton(32, 0x11);
  const protocole::Octets autre(32, 0x22);
  const protocole::Octets jetons[] = {jeton, autre};
  auto nombre = executer(regler_jetons_de_boite(*client, jetons, {}, bob->acces));
  ASSERT_TRUE(nombre) << forme_de_journal(nombre.error());
  EXPECT_EQ(*nombre, 2);
  nombre = executer(regler_jetons_de_boite(*client, {}, std::span(jetons).subspan(1), bob->acces));
  ASSERT_TRUE(nombre);
  EXPECT_EQ(*nombre, 1);
  nombre = executer(regler_jetons_de_boite(*client, {}, {}, bob->acces));
  ASSERT_TRUE(nombre);
  EXPECT_EQ(*nombre, 1);

  // Deposits: kept, refused for a token the mailbox does not hold or an
  // unknown mailbox, thrown away when ephemeral with nobody connected.
  for (std::uint8_t i = 1; i <= 3; ++i) {
    auto garde = executer(deposer_enveloppe(*client, bob->acces.boite, jeton, protocole::Octets(10, i),
                                            {.ephemere = false, .silencieux = false, .appel = i == 3}));
    ASSERT_TRUE(garde) << forme_de_journal(garde.error());
    EXPECT_TRUE(*garde);
  }
  auto jetee = executer(deposer_enveloppe(*client, bob->acces.boite, jeton, protocole::Octets(4, 9), {.ephemere = true}));
  ASSERT_TRUE(jetee);
  EXPECT_FALSE(*jetee);
  EXPECT_EQ(executer(deposer_enveloppe(*client, bob->acces.boite, autre, protocole::Octets(4, 9), {})).error(),
            ErreurDuRelais::de(Refuse));
  EXPECT_EQ(executer(deposer_enveloppe(*client, protocole::Octets(32, 0), jeton, protocole::Octets(4, 9), {})).error(),
            ErreurDuRelais::de(Introuvable));

  auto releve = executer(relever_boite(*client, std::nullopt, 2, std::nullopt, bob->acces));
  ASSERT_TRUE(releve) << forme_de_journal(releve.error());
  ASSERT_EQ(releve->enveloppes.size(), 2u);
  EXPECT_TRUE(releve->encore);
  EXPECT_EQ(releve->enveloppes[0].enveloppe, protocole::Octets(10, 1));
  const auto dernier = releve->enveloppes[1].rang;
  EXPECT_LT(releve->enveloppes[0].rang, dernier);
  EXPECT_GT(releve->enveloppes[0].depose_le, 1600000000000);

  auto suite = executer(relever_boite(*client, dernier, 500, std::chrono::milliseconds(5000), bob->acces));
  ASSERT_TRUE(suite);
  ASSERT_EQ(suite->enveloppes.size(), 1u);
  EXPECT_EQ(suite->enveloppes[0].enveloppe, protocole::Octets(10, 3));
  EXPECT_FALSE(suite->encore);

  // Acknowledged envelopes go; an empty list makes no request; a rank
  // never handed out is refused by the relay.
  relais->journal();
  const std::int64_t rangs[] = {releve->enveloppes[0].rang, dernier, dernier};
  ASSERT_TRUE(executer(accuser_boite(*client, rangs, bob->acces)));
  ASSERT_TRUE(executer(accuser_boite(*client, {}, bob->acces)));
  EXPECT_EQ(relais->journal().size(), 1u);
  const std::int64_t jamais[] = {1000};
  EXPECT_EQ(executer(accuser_boite(*client, jamais, bob->acces)).error().genre, Invalide);
  auto reste = executer(relever_boite(*client, std::nullopt, 10, std::nullopt, bob->acces));
  ASSERT_TRUE(reste);
  ASSERT_EQ(reste->enveloppes.size(), 1u);
  EXPECT_EQ(reste->enveloppes[0].enveloppe, protocole::Octets(10, 3));

  // Lost envelopes are reported once.
  relais->controler(ValeurRequete::objet(
      {{"commande", "perdre"}, {"boite", donnees::encoder_base64(bob->acces.boite)}, {"nombre", 1}}));
  auto apres_perte = executer(relever_boite(*client, std::nullopt, 10, std::nullopt, bob->acces));
  ASSERT_TRUE(apres_perte);
  EXPECT_TRUE(apres_perte->enveloppes.empty());
  EXPECT_EQ(apres_perte->perdues, 1);
}

TEST_F(RoutesDeBoiteContreRelais, UneBoitePleineEtUnAppareilInconnu) {
  const protocole::Octets jeton(32, 0x33);
  const protocole::Octets jetons[] = {jeton};
  ASSERT_TRUE(executer(regler_jetons_de_boite(*client, jetons, {}, alice->acces)));
  relais->controler(ValeurRequete::objet({{"commande", "regler"}, {"capacite", 1}}));
  EXPECT_TRUE(executer(deposer_enveloppe(*client, alice->acces.boite, jeton, protocole::Octets(3, 1), {})));
  auto pleine = executer(deposer_enveloppe(*client, alice->acces.boite, jeton, protocole::Octets(3, 2), {}));
  ASSERT_FALSE(pleine);
  EXPECT_EQ(pleine.error(), ErreurDuRelais::de(BoitePleine));
  EXPECT_EQ(texte_erreur_relais(pleine.error()), "La boîte de cet appareil est pleine : réessai plus tard.");

  // Signed with a mailbox the relay does not know: a sealed 401.
  AccesBoite inconnu = alice->acces;
  inconnu.boite.assign(32, 0x77);
  EXPECT_EQ(executer(relever_boite(*client, std::nullopt, 10, std::nullopt, inconnu)).error(),
            ErreurDuRelais::de(NonReconnu));
  // Signed by another device's keys: refused as well.
  AccesBoite usurpe = bob->acces;
  usurpe.boite = alice->acces.boite;
  EXPECT_EQ(executer(regler_jetons_de_boite(*client, {}, {}, usurpe)).error(), ErreurDuRelais::de(NonReconnu));
}

TEST_F(RoutesDeBoiteContreRelais, UneReponseSansLesMembresAttendusEstIllisible) {
  // The relay runs the route and answers what it has, sealed for another
  // route's status: the fetch cannot trust it.
  relais->controler(ValeurRequete::objet(
      {{"commande", "injecter"}, {"genre", "statut"}, {"statut", 200}, {"corps", ValeurRequete::objet()}}));
  EXPECT_EQ(executer(relever_boite(*client, 0, 10, std::nullopt, alice->acces)).error(),
            ErreurDuRelais::de(Illisible));
  relais->controler(ValeurRequete::objet(
      {{"commande", "injecter"}, {"genre", "statut"}, {"statut", 200}, {"corps", ValeurRequete::objet({{"jetons", 1.5}})}}));
  EXPECT_EQ(executer(regler_jetons_de_boite(*client, {}, {}, alice->acces)).error(), ErreurDuRelais::de(Illisible));
  relais->controler(ValeurRequete::objet(
      {{"commande", "injecter"}, {"genre", "statut"}, {"statut", 200}, {"corps", ValeurRequete::objet()}}));
  EXPECT_EQ(executer(deposer_enveloppe(*client, alice->acces.boite, protocole::Octets(32, 1), protocole::Octets(3, 1), {})),
            (std::expected<bool, ErreurDuRelais>(true)));
}

}  // namespace
}  // namespace orvath::coeur::relais
