// The sample's life on the sample clock: who types in "Resto du vendredi",
// the end of ephemeral messages, the presences of the communities, the
// canned reply of a direct conversation, a call that connects, and the end
// of the sample thread once the models are dropped.

#include <gtest/gtest.h>

#include "bureau/exemple/animation_exemple.hpp"
#include "bureau/exemple/fils_exemple.hpp"
#include "bureau/exemple/tests/mode_exemple_d_essai.hpp"

namespace orvath::bureau::exemple {
namespace {

using namespace std::chrono_literals;
using essai::ModeExemple;
using essai::Sujets;

const MembreExemple& membre(EtatExemple& e, std::string_view nom) {
  for (CommunauteExemple& c : e.communautes) {
    for (GroupeDeMembresExemple& g : c.groupes) {
      for (MembreExemple& m : g.membres) {
        if (m.nom == nom) return m;
      }
    }
  }
  throw std::runtime_error("pas de membre " + std::string(nom));
}

TEST(Battement, QuiEcritSelonLeBattementModulo16) {
  const std::pair<std::uint64_t, std::vector<std::string>> cas[] = {
      {0, {"Éloi Marchand"}},  {5, {"Éloi Marchand"}},  {6, {"Éloi Marchand", "Nina Rolland"}},
      {9, {"Éloi Marchand", "Nina Rolland"}}, {10, {"Nina Rolland"}}, {12, {"Nina Rolland"}},
      {13, {}}, {15, {}}, {16, {"Éloi Marchand"}}, {29, {}},
  };
  for (const auto& [t, noms] : cas) EXPECT_EQ(ecrivent_au_battement(t), noms) << t;
}

TEST(Battement, LaFrappeChangeEtMarqueSeulementQuandElleChange) {
  ModeExemple mode;
  std::vector<std::string> avant;
  for (std::uint64_t t = 1; t <= 33; ++t) {
    mode.avancer(1s);
    std::vector<std::string> ecrivent;
    {
      std::lock_guard garde(mode.partage().verrou);
      ecrivent = mode.conversation("Resto du vendredi").ecrivent;
    }
    EXPECT_EQ(ecrivent, ecrivent_au_battement(t)) << t;
    const Sujets marques = mode.marques();
    EXPECT_EQ(marques.contains("messages.fil"), ecrivent != avant) << t;
    EXPECT_EQ(marques.contains("messages"), ecrivent != avant) << t;
    avant = ecrivent;
  }
  // The list that the conversation list and the thread read.
  EXPECT_EQ(mode.source().qui_ecrit(CleDeFil::conversation(mode.conversation("Resto du vendredi").id)),
            ecrivent_au_battement(33));
}

TEST(Battement, UnMessageEphemereQuiFinitMarqueUneFois) {
  // Without the typing group, the thread topics move only with expiries.
  EtatExemple etat = construire_etat_exemple(essai::maintenant_d_essai);
  for (auto& c : etat.conversations) {
    if (c.nom == "Resto du vendredi") c.nom = "Resto du samedi";
  }
  ModeExemple mode(std::move(etat));
  std::uint64_t maelle = 0;
  std::int64_t fin = 0;
  {
    std::lock_guard garde(mode.partage().verrou);
    const ConversationExemple& c = mode.conversation("Maëlle Perrin");
    maelle = c.id;
    fin = *c.messages.back().expiration;
  }
  ASSERT_EQ(fin, essai::maintenant_d_essai + 58 * 60);
  // Up to the second before the end: nothing marked for the thread.
  mode.avancer(std::chrono::seconds(fin - essai::maintenant_d_essai - 1));
  EXPECT_FALSE(mode.marques().contains("messages.fil"));
  const auto avant = mode.source().lignes(CleDeFil::conversation(maelle), std::nullopt, 100).lignes.size();
  mode.avancer(1s);  // the end: hidden from now on
  EXPECT_TRUE(mode.marques().contains("messages.fil"));
  EXPECT_EQ(mode.source().lignes(CleDeFil::conversation(maelle), std::nullopt, 100).lignes.size(), avant - 1);
  mode.avancer(1s);
  EXPECT_FALSE(mode.marques().contains("messages.fil"));
}

TEST(Battement, PresencesToutesLesVingtSecondes) {
  ModeExemple mode;
  struct Cas {
    std::uint64_t battement;
    std::uint8_t yann;
    std::uint8_t maelle;
    std::optional<std::string> vu_maelle;
    bool marque;
  };
  const Cas cas[] = {
      {20, 1, 4, "Vu à l'instant", true},  // phase 1
      {40, 0, 0, std::nullopt, true},      // phase 2: both online
      {60, 0, 4, "Vu à l'instant", true},  // phase 3
      {80, 0, 4, "Vu à l'instant", false}, // phase 0: nothing changed
      {100, 1, 4, "Vu à l'instant", true},
  };
  std::uint64_t t = 0;
  for (const Cas& c : cas) {
    mode.avancer(std::chrono::seconds(c.battement - 1 - t));
    mode.marques();
    mode.avancer(1s);
    t = c.battement;
    {
      std::lock_guard garde(mode.partage().verrou);
      EXPECT_EQ(membre(mode.partage().etat, "Yann").presence, c.yann) << c.battement;
      EXPECT_EQ(membre(mode.partage().etat, "Maëlle").presence, c.maelle) << c.battement;
      EXPECT_EQ(membre(mode.partage().etat, "Maëlle").vu, c.vu_maelle) << c.battement;
    }
    const Sujets marques = mode.marques();
    EXPECT_EQ(marques.contains("communautes.membres"), c.marque) << c.battement;
    EXPECT_EQ(marques.contains("communautes"), c.marque) << c.battement;
  }
}

TEST(ReponseToutePrete, EcritA1s2EtRepondA3s8) {
  ModeExemple mode;
  std::uint64_t nina = 0;
  {
    std::lock_guard garde(mode.partage().verrou);
    nina = mode.conversation("Nina Rolland").id;
  }
  const CleDeFil cle = CleDeFil::conversation(nina);
  auto envoi = mode.source().envoyer(cle, essai::texte("On se voit ce soir ?"));
  ASSERT_TRUE(envoi);
  std::uint64_t compteur = 0;
  {
    std::lock_guard garde(mode.partage().verrou);
    compteur = mode.partage().etat.compteur;
  }
  EXPECT_EQ(compteur, *envoi);
  mode.marques();

  mode.avancer(1199ms);
  EXPECT_TRUE(mode.source().qui_ecrit(cle).empty());
  mode.avancer(1ms);
  EXPECT_EQ(mode.source().qui_ecrit(cle), std::vector<std::string>{"Nina Rolland"});
  EXPECT_TRUE(mode.marques().contains("messages.fil"));

  mode.avancer(2599ms);
  EXPECT_EQ(mode.source().lignes(cle, std::nullopt, 1).lignes.back().poignee, *envoi);
  mode.avancer(1ms);
  const PageDuFil page = mode.source().lignes(cle, std::nullopt, 2);
  ASSERT_EQ(page.lignes.size(), 2u);
  EXPECT_EQ(page.lignes[0].poignee, *envoi);
  EXPECT_EQ(page.lignes[0].etat_d_envoi, etat_d_envoi::lu);
  const LigneDeFil& reponse = page.lignes[1];
  EXPECT_EQ(std::get<ContenuTexte>(reponse.contenu).texte, "👍 Super, à tout à l'heure !");
  EXPECT_EQ(reponse.auteur, "Nina Rolland");
  EXPECT_FALSE(reponse.de_moi);
  EXPECT_EQ(reponse.poignee, compteur + 1);
  EXPECT_EQ(reponse.date, essai::maintenant_d_essai + 3);  // 3.8 s after the send, in whole seconds
  EXPECT_TRUE(mode.source().qui_ecrit(cle).empty());
  EXPECT_EQ(mode.source().premier_non_lu(cle), reponse.poignee);
  const Sujets marques = mode.marques();
  EXPECT_TRUE(marques.contains("messages.fil") && marques.contains("messages"));
}

TEST(ReponseToutePrete, PasDeReponseDansUnGroupe) {
  ModeExemple mode;
  std::uint64_t foot = 0;
  std::size_t avant = 0;
  {
    std::lock_guard garde(mode.partage().verrou);
    foot = mode.conversation("Foot du dimanche").id;
  }
  ASSERT_TRUE(mode.source().envoyer(CleDeFil::conversation(foot), essai::texte("Je viens !")));
  {
    std::lock_guard garde(mode.partage().verrou);
    avant = mode.conversation("Foot du dimanche").messages.size();
  }
  mode.avancer(10s);
  std::lock_guard garde(mode.partage().verrou);
  EXPECT_EQ(mode.conversation("Foot du dimanche").messages.size(), avant);
}

TEST(AppelsExemple, UnAppelSeConnecteApresTroisSecondes) {
  ModeExemple mode;
  ServiceAppelsExemple& appels = mode.appels();
  appels.lancer(1, /*video=*/true);
  ASSERT_TRUE(appels.etat());
  EXPECT_EQ(appels.etat()->phase, PhaseDAppel::sonne_sortant);
  EXPECT_EQ(appels.etat()->texte, "Ça sonne…");
  EXPECT_EQ(appels.etat_local(), std::make_pair(false, true));
  EXPECT_TRUE(mode.marques().contains("appels"));
  mode.avancer(2999ms);
  EXPECT_EQ(appels.etat()->phase, PhaseDAppel::sonne_sortant);
  mode.avancer(1ms);
  EXPECT_EQ(appels.etat()->phase, PhaseDAppel::en_cours);
  EXPECT_EQ(appels.etat()->texte, "En cours");
  EXPECT_EQ(appels.etat()->connecte_le, essai::maintenant_d_essai + 3);
  EXPECT_TRUE(mode.marques().contains("appels"));

  // Hung up before it connects: it stays ended.
  appels.lancer(1, false);
  mode.avancer(1s);
  appels.raccrocher();
  mode.marques();
  mode.avancer(5s);
  EXPECT_EQ(appels.etat()->phase, PhaseDAppel::autre);
  EXPECT_EQ(appels.etat()->texte, "Appel terminé");
  EXPECT_FALSE(mode.marques().contains("appels"));
}

TEST(AppelsExemple, LeGroupeDuDimanche) {
  ModeExemple mode;
  std::uint64_t foot = 0;
  {
    std::lock_guard garde(mode.partage().verrou);
    foot = mode.conversation("Foot du dimanche").id;
  }
  ServiceAppelsExemple& appels = mode.appels();
  EXPECT_TRUE(appels.en_cours(foot));
  EXPECT_FALSE(appels.en_cours(foot + 1));
  appels.rejoindre(foot + 1);
  EXPECT_FALSE(appels.etat());
  EXPECT_TRUE(mode.marques().empty());
  appels.rejoindre(foot);
  ASSERT_TRUE(appels.etat());
  EXPECT_TRUE(appels.etat()->groupe);
  EXPECT_EQ(appels.etat()->connecte_le, essai::maintenant_d_essai - 754);
  EXPECT_FALSE(appels.en_cours(foot));
  appels.raccrocher();
  EXPECT_TRUE(appels.en_cours(foot));
  appels.fermer();
  EXPECT_FALSE(appels.etat());
}

TEST(AppelsExemple, SansFootDuDimanchePasDAppelDeGroupe) {
  EtatExemple etat = construire_etat_exemple(essai::maintenant_d_essai);
  for (auto& c : etat.conversations) {
    if (c.nom == "Foot du dimanche") c.nom = "Foot du dimanche ";
  }
  EXPECT_FALSE(groupe_en_appel(etat));
  ModeExemple mode(std::move(etat));
  for (std::uint64_t id = 0; id < 200; ++id) EXPECT_FALSE(mode.appels().en_cours(id));
}

TEST(FilDeLExemple, SeTermineQuandLesModelesSontLaches) {
  auto mode = std::make_unique<ModeExemple>();
  mode->avancer(3s);
  std::weak_ptr<EtatPartage> etat = mode->source().etat();
  auto minuterie = mode->source().minuterie();
  auto horloge = mode->horloge;
  auto sujets = mode->sujets;
  // A reply still planned holds the state only weakly.
  std::uint64_t nina = 0;
  {
    std::lock_guard garde(mode->partage().verrou);
    nina = mode->conversation("Nina Rolland").id;
  }
  ASSERT_TRUE(mode->source().envoyer(CleDeFil::conversation(nina), essai::texte("À plus !")));
  mode.reset();
  EXPECT_TRUE(etat.expired());
  sujets->prendre();
  horloge->avancer(1s);
  EXPECT_FALSE(minuterie->attendre_le_repos(std::chrono::seconds(60)));
  EXPECT_TRUE(minuterie->terminee());
  horloge->avancer(10s);
  EXPECT_TRUE(sujets->prendre().empty()) << "nothing marked once the state is gone";
}

}  // namespace
}  // namespace orvath::bureau::exemple
