// The send-queue executor under a clock the test moves: expiry, back-off,
// the per-conversation order, full mailboxes, completion, workers and the
// coalesced saves; and the insertion into the queue.

#include <gtest/gtest.h>

#include <thread>

#include "coeur/messagerie/tests/banc_de_l_executeur.hpp"

namespace orvath::coeur::messagerie {
namespace {

using essais::appareil;
using essais::BancDeLExecuteur;
using essais::id16;
using file_d_envoi::EnvoiEnAttente;
using protocole::Octets;

const protocole::Identifiant16 conv_a = id16(0xA1);
const protocole::Identifiant16 conv_b = id16(0xB1);

Envoi contenu(std::string_view genre = "texte") {
  return nouvel_envoi(genre, Octets(32, 9), protocole::Octets{1, 2, 3});
}

// An entry of `conversation` due at `date`, created then.
EnvoiEnAttente entree(std::uint8_t id, const protocole::Identifiant16& conversation, double date,
                      std::optional<std::uint8_t> message = std::nullopt) {
  EnvoiEnAttente e;
  e.contenu = encoder_envoi(contenu());
  e.id = id16(id);
  e.conversation = conversation;
  e.prochain = date;
  e.cree = date;
  if (message) e.message = id16(*message);
  return e;
}

BilanDEnvoi tout_depose(const essais::AppelDEnvoi& a) {
  BilanDEnvoi b;
  b.deposes = a.pairs;
  b.deposes.insert(b.deposes.end(), a.miens.begin(), a.miens.end());
  return b;
}

const EnvoiEnAttente* trouver(const BancDeLExecuteur& banc, std::uint8_t id) {
  for (const auto& e : banc.executeur->file()) {
    if (e.id == id16(id)) return &e;
  }
  return nullptr;
}

// Makes an entry due at the bench's clock, as the messaging state may.
void rendre_due(BancDeLExecuteur& banc, std::uint8_t id) {
  const_cast<EnvoiEnAttente*>(trouver(banc, id))->prochain = banc.horloge;
}

TEST(ExecuteurDEnvoi, ExpireStrictementApresTrenteJours) {
  const double t0 = 1000000.0;
  // Aimed far ahead: the pump only expires them.
  EnvoiEnAttente premiere = entree(1, conv_a, t0, 0x51);
  EnvoiEnAttente seconde = entree(2, conv_a, t0 + 10);
  premiere.prochain = seconde.prochain = t0 + 1e7;
  BancDeLExecuteur banc({{premiere, seconde}, {}});
  banc.horloge = t0 + 2592000.0;
  banc.executeur->reveiller();
  banc.tourner();
  EXPECT_EQ(banc.executeur->file().size(), 2u);
  EXPECT_TRUE(banc.expires.empty());
  EXPECT_TRUE(banc.ecrits().empty());

  banc.horloge = t0 + 2592001.0;
  banc.executeur->reveiller();
  banc.tourner();
  ASSERT_EQ(banc.executeur->file().size(), 1u);
  EXPECT_EQ(banc.executeur->file()[0].id, id16(2));
  EXPECT_EQ(banc.expires, std::vector<protocole::Identifiant16>{id16(0x51)});
  EXPECT_GE(banc.signaux, 1);
  ASSERT_EQ(banc.ecrits().size(), 1u);
  auto relu = file_d_envoi::lire_file_d_envoi(banc.ecrits()[0]);
  ASSERT_TRUE(relu);
  EXPECT_EQ(relu->entrees, banc.executeur->file());
}

TEST(ExecuteurDEnvoi, ReculApresChaqueEchec) {
  const double t0 = 1000000.0;
  BancDeLExecuteur banc({{entree(1, conv_a, t0)}, {}});
  banc.destinataires[conv_a] = {{appareil(1)}, {}};
  banc.horloge = t0;
  // Attempts made before the failure -> delay.
  const std::pair<std::uint64_t, double> cas[] = {{0, 2},    {1, 10},   {2, 30},   {3, 120}, {4, 600},
                                                   {5, 1800}, {6, 3600}, {7, 3600}, {8, 3600}, {9, 3600}};
  for (const auto& [avant, delai] : cas) {
    const EnvoiEnAttente* e = trouver(banc, 1);
    ASSERT_TRUE(e);
    ASSERT_EQ(e->tentatives, avant);
    // Due exactly at its date.
    banc.horloge = e->prochain;
    banc.executeur->reveiller();
    banc.tourner();
    e = trouver(banc, 1);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->prochain - banc.horloge, delai) << "après " << avant << " tentatives";
    EXPECT_EQ(e->tentatives, avant + 1);
    EXPECT_FALSE(e->attend_boite_pleine);
    // Between two attempts the timer aims at the next date.
    ASSERT_TRUE(banc.executeur->attente_du_reveil());
    EXPECT_EQ(*banc.executeur->attente_du_reveil(), std::max(delai, 0.5));
  }
  EXPECT_EQ(banc.appels.size(), std::size(cas));
  // Not due a moment before its date: nothing sent.
  banc.horloge = trouver(banc, 1)->prochain - 0.001;
  banc.executeur->reveiller();
  banc.tourner();
  EXPECT_EQ(banc.appels.size(), std::size(cas));
}

TEST(ExecuteurDEnvoi, UneEntreeAttendQueLaPrecedenteAitAtteintLAppareil) {
  const double t0 = 1000000.0;
  BancDeLExecuteur banc({{entree(1, conv_a, t0), entree(2, conv_a, t0)}, {}});
  const Octets id_a = decoder_envoi(banc.executeur->file()[0].contenu)->id;
  const Octets id_b = decoder_envoi(banc.executeur->file()[1].contenu)->id;
  banc.destinataires[conv_a] = {{appareil(1)}, {}};
  banc.horloge = t0;
  banc.executeur->reveiller();
  banc.tourner();
  // A failed (next t0+2); B not sent to the same device, waits as long
  // without counting an attempt.
  ASSERT_EQ(banc.appels.size(), 1u);
  EXPECT_EQ(trouver(banc, 2)->tentatives, 0u);
  EXPECT_EQ(trouver(banc, 2)->prochain, t0 + 2);
  // A reaches it: B goes next, in the same run.
  banc.reponse = tout_depose;
  banc.horloge = t0 + 2;
  banc.executeur->reveiller();
  banc.tourner();
  ASSERT_EQ(banc.appels.size(), 3u);
  EXPECT_EQ(banc.appels[0].envoi.id, id_a);
  EXPECT_EQ(banc.appels[1].envoi.id, id_a);
  EXPECT_EQ(banc.appels[2].envoi.id, id_b);
  EXPECT_TRUE(banc.executeur->file().empty());
  EXPECT_EQ(banc.demandes, 2) << "les destinataires sont demandés une fois par tournée";
}

TEST(ExecuteurDEnvoi, BoitesPleines) {
  const double t0 = 1000000.0;
  BancDeLExecuteur banc({{entree(1, conv_a, t0)}, {}});
  banc.destinataires[conv_a] = {{appareil(1), appareil(2)}, {}};
  const Octets d1 = appareil(1).appareil;
  const Octets d2 = appareil(2).appareil;
  // Device 1 full, device 2 reached.
  banc.reponse = [&](const essais::AppelDEnvoi& a) {
    BilanDEnvoi b;
    for (const auto& d : a.pairs) {
      if (d == d1) {
        b.echoues.push_back(d);
        b.pleines.push_back(d);
      } else {
        b.deposes.push_back(d);
      }
    }
    return b;
  };
  banc.horloge = t0;
  banc.executeur->reveiller();
  banc.tourner();
  const EnvoiEnAttente* e = trouver(banc, 1);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->attend_boite_pleine, true);
  EXPECT_TRUE(e->remis);
  EXPECT_EQ(e->atteints, std::vector<Octets>{d2});
  ASSERT_TRUE(banc.executeur->pleines_depuis());
  EXPECT_EQ(*banc.executeur->pleines_depuis(), (file_d_envoi::PleinesDepuis{{d1, t0}}));

  // Made due at once by the messaging state: not this one, it waits on a
  // full mailbox.
  banc.horloge = t0 + 1;
  banc.executeur->rendre_dues();
  banc.tourner();
  EXPECT_EQ(banc.appels.size(), 1u);

  // Full for exactly three days: still pending, and only device 1 is sent.
  banc.horloge = t0 + 259200.0;
  banc.executeur->reveiller();
  banc.tourner();
  ASSERT_EQ(banc.appels.size(), 2u);
  EXPECT_EQ(banc.appels[1].pairs, std::vector<Octets>{d1});
  ASSERT_TRUE(trouver(banc, 1));
  EXPECT_TRUE(trouver(banc, 1)->abandonnes.empty());

  // One second more: given up, the entry is complete.
  banc.horloge = t0 + 259201.0;
  rendre_due(banc, 1);
  banc.executeur->reveiller();
  banc.tourner();
  EXPECT_TRUE(banc.executeur->file().empty());
  ASSERT_TRUE(banc.executeur->pleines_depuis()) << "l'appareil reste plein depuis t0";

  // A later entry reaches device 1: its date goes, and the key leaves the
  // file.
  banc.reponse = tout_depose;
  banc.executeur->ajouter(entree(2, conv_a, banc.horloge));
  banc.executeur->reveiller();
  banc.tourner();
  EXPECT_FALSE(banc.executeur->pleines_depuis());
  const auto ecrits = banc.ecrits();
  ASSERT_FALSE(ecrits.empty());
  const std::string dernier(ecrits.back().begin(), ecrits.back().end());
  EXPECT_EQ(dernier, R"({"entries":[]})");
}

TEST(ExecuteurDEnvoi, AttenteDeBoitePleineSeulementSiToutEchecEstPlein) {
  const double t0 = 1000000.0;
  BancDeLExecuteur banc({{entree(1, conv_a, t0)}, {}});
  banc.destinataires[conv_a] = {{appareil(1), appareil(2)}, {}};
  banc.reponse = [&](const essais::AppelDEnvoi& a) {
    BilanDEnvoi b;
    b.echoues = a.pairs;
    b.pleines = {appareil(1).appareil};
    return b;
  };
  banc.horloge = t0;
  banc.executeur->reveiller();
  banc.tourner();
  EXPECT_FALSE(trouver(banc, 1)->attend_boite_pleine) << "un échec d'un autre genre";
}

TEST(ExecuteurDEnvoi, AchevementEtDepart) {
  const double t0 = 1000000.0;
  EnvoiEnAttente miens = entree(1, conv_a, t0, 0x61);
  miens.miens_seulement = true;
  BancDeLExecuteur banc({{miens, entree(2, conv_b, t0, 0x62)}, {}});
  banc.destinataires[conv_a] = {{appareil(1)}, {appareil(7)}};
  banc.destinataires[conv_b] = {{appareil(2), appareil(3)}, {appareil(7)}};
  // Own devices reached; peer 3 unreachable (given up at once); peer 2
  // fails the first time.
  int tour = 0;
  banc.reponse = [&](const essais::AppelDEnvoi& a) {
    BilanDEnvoi b;
    for (const auto& d : a.pairs) {
      if (d == appareil(3).appareil) {
        b.echoues.push_back(d);
        b.injoignables.push_back(d);
      } else if (d == appareil(2).appareil && tour == 0) {
        b.echoues.push_back(d);
      } else {
        b.deposes.push_back(d);
      }
    }
    for (const auto& d : a.miens) b.deposes.push_back(d);
    return b;
  };
  banc.horloge = t0;
  banc.executeur->reveiller();
  banc.tourner();
  // The own-only entry sent to the own device only, and complete.
  ASSERT_EQ(banc.appels.size(), 2u);
  EXPECT_TRUE(banc.appels[0].pairs.empty());
  EXPECT_EQ(banc.appels[0].miens, std::vector<Octets>{appareil(7).appareil});
  EXPECT_FALSE(trouver(banc, 1));
  // The other: own device reached, 3 dropped, 2 pending; not delivered.
  const EnvoiEnAttente* e = trouver(banc, 2);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->atteints, std::vector<Octets>{appareil(7).appareil});
  EXPECT_EQ(e->abandonnes, std::vector<Octets>{appareil(3).appareil});
  EXPECT_FALSE(e->remis);
  EXPECT_TRUE(banc.partis.empty());

  tour = 1;
  banc.horloge = e->prochain;
  banc.executeur->reveiller();
  banc.tourner();
  ASSERT_EQ(banc.appels.size(), 3u);
  EXPECT_EQ(banc.appels[2].pairs, std::vector<Octets>{appareil(2).appareil});
  EXPECT_TRUE(banc.appels[2].miens.empty());
  EXPECT_TRUE(banc.executeur->file().empty());
  EXPECT_EQ(banc.partis, std::vector<protocole::Identifiant16>{id16(0x62)}) << "un seul départ, jamais pour les miens";
}

TEST(ExecuteurDEnvoi, UneEntreeSansPairNEstJamaisAchevee) {
  const double t0 = 1000000.0;
  BancDeLExecuteur banc({{entree(1, conv_a, t0)}, {}});
  banc.destinataires[conv_a] = {{}, {appareil(7)}};
  banc.reponse = tout_depose;
  banc.horloge = t0;
  banc.executeur->reveiller();
  banc.tourner();
  const EnvoiEnAttente* e = trouver(banc, 1);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->tentatives, 1u);
  // The next attempt has no device left to send to: no call, still queued.
  banc.horloge = e->prochain;
  banc.executeur->reveiller();
  banc.tourner();
  EXPECT_EQ(banc.appels.size(), 1u);
  ASSERT_TRUE(trouver(banc, 1));
  EXPECT_EQ(trouver(banc, 1)->tentatives, 2u);
}

TEST(ExecuteurDEnvoi, EntreesRetireesSansDestinatairesOuIllisibles) {
  const double t0 = 1000000.0;
  EnvoiEnAttente illisible = entree(3, conv_b, t0, 0x63);
  illisible.contenu = {1, 2, 3};
  BancDeLExecuteur banc({{entree(1, conv_a, t0, 0x61), entree(2, conv_a, t0), illisible}, {}});
  banc.destinataires[conv_b] = {{appareil(1)}, {}};
  banc.horloge = t0;
  banc.executeur->reveiller();
  banc.tourner();
  EXPECT_TRUE(banc.executeur->file().empty());
  EXPECT_TRUE(banc.appels.empty());
  EXPECT_TRUE(banc.expires.empty()) << "seule l'expiration est dite au propriétaire";
}

TEST(ExecuteurDEnvoi, TroisTravailleursAuPlus) {
  const double t0 = 1000000.0;
  BancDeLExecuteur banc(
      {{entree(1, id16(1), t0), entree(2, id16(2), t0), entree(3, id16(3), t0), entree(4, id16(4), t0)}, {}});
  for (std::uint8_t c = 1; c <= 4; ++c) banc.destinataires[id16(c)] = {{appareil(c)}, {}};
  banc.retenir_les_envois = true;
  banc.reponse = tout_depose;
  banc.horloge = t0;
  banc.executeur->reveiller();
  banc.tourner();
  EXPECT_EQ(banc.executeur->en_cours().size(), 3u);
  EXPECT_EQ(banc.envois_retenus(), 3u);
  EXPECT_FALSE(banc.executeur->attente_du_reveil()) << "aucun réveil pendant que trois travaillent";
  banc.relacher(0);
  banc.tourner();
  ASSERT_EQ(banc.envois_retenus(), 4u) << "la fin d'un travailleur lance le quatrième";
  EXPECT_EQ(banc.appels[3].pairs, std::vector<Octets>{appareil(4).appareil});
  for (std::size_t i = 1; i < 4; ++i) banc.relacher(i);
  banc.tourner();
  EXPECT_TRUE(banc.executeur->file().empty());
  EXPECT_TRUE(banc.executeur->en_cours().empty());
}

TEST(ExecuteurDEnvoi, UneEntreeExpireePendantSonEnvoiEstOubliee) {
  const double t0 = 1000000.0;
  BancDeLExecuteur banc({{entree(1, conv_a, t0, 0x61)}, {}});
  banc.destinataires[conv_a] = {{appareil(1)}, {}};
  banc.retenir_les_envois = true;
  banc.reponse = tout_depose;
  banc.horloge = t0 + 2592000.0;
  banc.executeur->reveiller();
  banc.tourner();
  ASSERT_EQ(banc.envois_retenus(), 1u);
  banc.horloge += 1;
  banc.executeur->reveiller();
  banc.relacher(0);
  banc.tourner();
  EXPECT_TRUE(banc.executeur->file().empty());
  EXPECT_EQ(banc.expires, std::vector<protocole::Identifiant16>{id16(0x61)});
  EXPECT_TRUE(banc.partis.empty()) << "le résultat d'une entrée partie est écarté";
}

TEST(ExecuteurDEnvoi, LeReveilRelanceLaPompe) {
  const double t0 = 1000000.0;
  BancDeLExecuteur banc({{entree(1, conv_a, t0 + 0.2)}, {}});
  banc.destinataires[conv_a] = {{appareil(1)}, {}};
  banc.reponse = tout_depose;
  banc.horloge = t0;
  banc.executeur->reveiller();
  banc.tourner();
  ASSERT_TRUE(banc.executeur->attente_du_reveil());
  EXPECT_EQ(*banc.executeur->attente_du_reveil(), 0.5) << "jamais moins d'une demi-seconde";
  banc.horloge = t0 + 0.5;
  banc.tourner_pendant(std::chrono::milliseconds(700));
  EXPECT_EQ(banc.appels.size(), 1u);
  EXPECT_TRUE(banc.executeur->file().empty());
  EXPECT_FALSE(banc.executeur->attente_du_reveil());
}

TEST(ExecuteurDEnvoi, SauvegardesRegroupees) {
  const double t0 = 1000000.0;
  BancDeLExecuteur banc;
  banc.destinataires[conv_a] = {{appareil(1)}, {}};
  banc.reponse = tout_depose;
  banc.horloge = t0;
  banc.retenir_les_ecritures();
  // The first insertion starts a write that stays held; its worker waits.
  ASSERT_TRUE(file_d_envoi::mettre_en_file_d_envoi(banc.executeur, contenu(), id16(0x71), conv_a));
  ASSERT_TRUE(banc.attendre_ecritures_commencees(1));
  ASSERT_TRUE(file_d_envoi::mettre_en_file_d_envoi(banc.executeur, contenu(), id16(0x72), conv_a));
  ASSERT_TRUE(file_d_envoi::mettre_en_file_d_envoi(banc.executeur, contenu(), std::nullopt, conv_a));
  banc.tourner();
  EXPECT_TRUE(banc.appels.empty()) << "rien ne part avant que la file soit écrite";
  banc.liberer_les_ecritures();
  banc.tourner();
  // One write, then exactly one more for the three changes; the worker
  // then sends and the last pass saves once more.
  const auto ecrits = banc.ecrits();
  ASSERT_GE(ecrits.size(), 2u);
  EXPECT_EQ(file_d_envoi::lire_file_d_envoi(ecrits[0])->entrees.size(), 1u);
  EXPECT_EQ(file_d_envoi::lire_file_d_envoi(ecrits[1])->entrees.size(), 3u);
  EXPECT_EQ(ecrits.size(), 3u);
  EXPECT_TRUE(file_d_envoi::lire_file_d_envoi(ecrits[2])->entrees.empty());
  EXPECT_EQ(banc.appels.size(), 3u);
}

TEST(MiseEnFileDEnvoi, Insertion) {
  // No queue loaded: declined.
  EXPECT_FALSE(file_d_envoi::mettre_en_file_d_envoi(nullptr, contenu(), id16(1), conv_a));

  BancDeLExecuteur banc;
  banc.horloge = 5000.25;
  const Envoi e = contenu();
  ASSERT_TRUE(file_d_envoi::mettre_en_file_d_envoi(banc.executeur, e, id16(0x81), conv_a));
  ASSERT_EQ(banc.executeur->file().size(), 1u);
  const EnvoiEnAttente premiere = banc.executeur->file()[0];
  EXPECT_EQ(premiere.contenu, encoder_envoi(e));
  EXPECT_EQ(premiere.prochain, 5000.25);
  EXPECT_EQ(premiere.cree, 5000.25);
  EXPECT_EQ(premiere.tentatives, 0u);
  EXPECT_EQ(premiere.message, id16(0x81));
  EXPECT_EQ(premiere.conversation, conv_a);
  EXPECT_FALSE(premiere.miens_seulement || premiere.silencieux || premiere.remis);
  EXPECT_FALSE(premiere.attend_boite_pleine);

  // The same message again: taken in charge, nothing else happens.
  const int signaux = banc.signaux;
  const bool en_ecriture = banc.executeur->ecriture_en_cours();
  EXPECT_TRUE(file_d_envoi::mettre_en_file_d_envoi(banc.executeur, contenu(), id16(0x81), conv_b));
  EXPECT_EQ(banc.executeur->file().size(), 1u);
  EXPECT_EQ(banc.signaux, signaux);
  EXPECT_EQ(banc.executeur->ecriture_en_cours(), en_ecriture);

  // Without a message identifier: never taken for a duplicate.
  const std::size_t avant = banc.executeur->file().size();
  EXPECT_TRUE(file_d_envoi::mettre_en_file_d_envoi(banc.executeur, e, std::nullopt, conv_a));
  EXPECT_TRUE(file_d_envoi::mettre_en_file_d_envoi(banc.executeur, e, std::nullopt, conv_a));
  ASSERT_EQ(banc.executeur->file().size(), avant + 2);
  EXPECT_NE(banc.executeur->file()[avant].id, banc.executeur->file()[avant + 1].id);
}

TEST(MiseEnFileDEnvoiDeathTest, HorsDuFilMaitre) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        BancDeLExecuteur banc;
        std::thread([&] { file_d_envoi::mettre_en_file_d_envoi(banc.executeur, contenu(), std::nullopt, conv_a); })
            .join();
      },
      "la file d'envoi n'est touchée que du fil maître");
}

}  // namespace
}  // namespace orvath::coeur::messagerie
