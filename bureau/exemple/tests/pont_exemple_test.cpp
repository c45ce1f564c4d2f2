// The sample bridge's answers: identifiers, conversations and messages,
// contacts, groups, stories, and the delayed translation slot. A request
// that changed nothing marks nothing.

#include <gtest/gtest.h>

#include <unistd.h>

#include <fmt/format.h>

#include <fstream>
#include <random>

#include "bureau/exemple/dossier_exemple.hpp"
#include "bureau/exemple/personnes.hpp"
#include "bureau/exemple/tests/mode_exemple_d_essai.hpp"
#include "donnees/foundation_json/base64.hpp"

namespace orvath::bureau::exemple {
namespace {

using namespace std::chrono_literals;
using donnees::ValeurRequete;
using essai::ModeExemple;
using essai::Sujets;

std::string json(const ValeurRequete& v) { return donnees::ecrire_json_compact(v); }

ValeurRequete args(std::string_view texte) {
  auto v = donnees::lire_json_general(texte);
  if (!v) throw std::runtime_error(v.error());
  return *v;
}

class PontExempleTest : public ::testing::Test {
 protected:
  ValeurRequete demander(std::string_view nom, std::string_view arguments = "{}") {
    return mode.modeles.pont->demander(nom, args(arguments), {});
  }
  std::string conversation_texte(std::string_view nom) {
    std::lock_guard garde(mode.partage().verrou);
    return texte_d_identifiant_exemple(mode.conversation(nom).id);
  }
  ModeExemple mode;
};

TEST(IdentifiantsExemple, TexteEtRetour) {
  EXPECT_EQ(texte_d_identifiant_exemple(31), "00000000-0000-0000-0000-00000000001F");
  const std::pair<std::string_view, std::optional<std::uint64_t>> cas[] = {
      {"00000000-0000-0000-0000-00000000001F", 31},
      {"abc", 2748},
      {"+1f", 31},
      {"xyz", std::nullopt},
      {"00000000-", std::nullopt},
      {"+", std::nullopt},
      {"", std::nullopt},
      {"1FFFFFFFFFFFFFFFF", std::nullopt},  // 17 digits beyond 64 bits
      {"0FFFFFFFFFFFFFFFF", UINT64_MAX},    // 17 digits, a first zero
      {"1-2-3-0A", 10},
  };
  for (const auto& [texte, valeur] : cas) EXPECT_EQ(identifiant_de_texte_exemple(texte), valeur) << texte;
  std::mt19937_64 hasard(7);
  for (int i = 0; i < 1000; ++i) {
    const std::uint64_t v = i < 2 ? (i == 0 ? 0 : UINT64_MAX) : hasard();
    EXPECT_EQ(identifiant_de_texte_exemple(texte_d_identifiant_exemple(v)), v);
  }
}

TEST(ContactsExemple, VerifieOuNon) {
  const ValeurRequete six = identifiants_exemple(6, "Quentin Marchand", false, true);
  EXPECT_EQ(json(six),
            R"({"numero":"BgYGBgYGBgYGBgYGBgYGBgYGBgYGBgYGBgYGBgYGBgY=","nom":"Quentin Marchand","verifie":false,)"
            R"("bloque":true,"code":["3141","5926","5358","9793","2384","6264"],"codeAjout":"3141",)"
            R"("codeEnAttente":false,"confirmeAjout":false,"confirmeSecurite":false,)"
            R"("conversation":"00000000-0000-0000-0000-000000000006","personne":"00000000-0000-0000-0001-000000000006",)"
            R"("espace":null,"ajoute":1760000000000,"appareils":2})");
  const ValeurRequete deux = identifiants_exemple(2, "Éloi Chevalier", true, false);
  EXPECT_TRUE(deux.trouver("code")->est_nul());
  EXPECT_TRUE(deux.trouver("codeAjout")->est_nul());
  EXPECT_TRUE(deux.trouver("confirmeSecurite")->booleen());
  EXPECT_EQ(identifiants_exemple(10, "x", true, false).trouver("conversation")->texte(),
            "00000000-0000-0000-0000-00000000000A");
  EXPECT_EQ(identifiant_de_texte_exemple(identifiants_exemple(4, "Odile Vasseur", true, false).trouver("conversation")->texte()), 4u);
}

// ---- Conversations and messages ----

TEST_F(PontExempleTest, MentionsCoupees) {
  EXPECT_EQ(json(demander("messages.conversations")), "[]");
  demander("messages.couperMentions", R"({"conversation":"c1","oui":true})");
  EXPECT_EQ(mode.marques(), Sujets{"messages"});
  demander("messages.couperMentions", R"({"conversation":"c1","oui":true})");
  EXPECT_TRUE(mode.marques().empty());
  demander("messages.couperMentions", R"({"conversation":"c2","oui":true})");
  demander("messages.couperMentions", R"({"conversation":"c1","oui":true})");  // moves to the end
  EXPECT_EQ(json(demander("messages.conversations")),
            R"([{"id":"c2","couperMentions":true},{"id":"c1","couperMentions":true}])");
  demander("messages.couperMentions", R"({"conversation":"c2"})");  // without "oui": removed
  demander("messages.couperMentions", R"({"conversation":"c9","oui":false})");
  EXPECT_EQ(json(demander("messages.conversations")), R"([{"id":"c1","couperMentions":true}])");
}

TEST_F(PontExempleTest, SourdineEtSuppressionDeConversation) {
  const std::string foot = conversation_texte("Foot du dimanche");
  mode.marques();
  EXPECT_EQ(json(demander("messages.sourdine", R"({"conversation":")" + foot + R"(","duree":""})")), "{}");
  EXPECT_EQ(mode.marques(), Sujets{"messages"});
  {
    std::lock_guard garde(mode.partage().verrou);
    EXPECT_FALSE(mode.conversation("Foot du dimanche").sourdine);
  }
  demander("messages.sourdine", R"({"conversation":")" + foot + R"("})");  // already unmuted
  demander("messages.sourdine", R"({"conversation":"pas-un-identifiant","duree":"8h"})");
  EXPECT_TRUE(mode.marques().empty());
  demander("messages.sourdine", R"({"conversation":")" + foot + R"(","duree":"8h"})");
  EXPECT_EQ(mode.marques(), Sujets{"messages"});

  const auto avant = mode.source().liste().size();
  demander("messages.supprimerConversation", R"({"conversation":")" + foot + R"("})");
  EXPECT_EQ(mode.marques(), Sujets{"messages"});
  EXPECT_EQ(mode.source().liste().size(), avant - 1);
  EXPECT_EQ(json(demander("messages.supprimerConversation", R"({"conversation":")" + foot + R"("})")), "{}");
  EXPECT_TRUE(mode.marques().empty());
}

TEST_F(PontExempleTest, FicheDePersonne) {
  auto photo_de = [](std::string_view nom) { return donnees::encoder_base64(*personne_exemple(nom)); };
  EXPECT_EQ(json(demander("messages.personne", R"({"id":"h"})")),
            R"({"nom":"Éloi","couleur":3,"photo":")" + photo_de("Éloi") + R"("})");
  const auto moi = demander("messages.personne", R"({"id":"00000000-0000-0000-0001-000000000000"})");
  EXPECT_EQ(moi.trouver("nom")->texte(), "Aurélien");
  EXPECT_EQ(moi.trouver("photo")->texte(), photo_de("Vous"));
  EXPECT_EQ(demander("messages.personne", R"({"id":"00000000-0000-0000-0001-000000000003"})").trouver("nom")->texte(),
            "Nina Rolland");
  EXPECT_EQ(demander("messages.personne", R"({"id":42})").trouver("nom")->texte(), "Odile Vasseur");
  EXPECT_FALSE(demander("messages.personne", R"({"id":"00000000-0000-0000-0001-000000000005"})").trouver("photo"))
      << "Yann has no face";
}

TEST_F(PontExempleTest, HistoriqueSelonLeTempsEcoule) {
  EXPECT_EQ(json(demander("messages.historique")), R"({"etat":"repos"})");
  {
    std::lock_guard garde(mode.pont().etat_pont()->verrou);
    mode.pont().etat_pont()->etat.historique_demande_a = mode.horloge->maintenant();
  }
  EXPECT_EQ(json(demander("messages.historique")), R"({"etat":"demande"})");
  mode.avancer(3s);
  EXPECT_EQ(json(demander("messages.historique")), R"({"etat":"reception","part":0.25})");
  mode.avancer(7s);
  EXPECT_EQ(json(demander("messages.historique")), R"({"etat":"fait","nombre":214})");
}

TEST_F(PontExempleTest, ReponsesFixes) {
  const std::pair<std::string_view, std::string_view> cas[] = {
      {"messages.demarrer", R"({"conversation":"00000000-0000-0000-0000-000000000001"})"},
      {"messages.piece", R"({"erreur":"Pas de fichier dans l'exemple."})"},
      {"messages.voirEphemere", R"({"erreur":"Pas de fichier dans l'exemple."})"},
      {"messages.transferer", "{}"},
      {"messages.aAnnoncer", R"({"annonces":[]})"},
      {"messages.ephemere", "{}"},
      {"contacts.enAttente", "[]"},
      {"contacts.aConfirmer", "[]"},
      {"contacts.reponse", R"({"contact":null})"},
      {"contacts.espace", R"({"espace":""})"},
  };
  for (const auto& [nom, attendu] : cas) EXPECT_EQ(json(demander(nom, R"({"chemin":"/nulle/part"})")), attendu) << nom;
  EXPECT_EQ(demander("messages.details").trouver("texte")->texte(), "On se retrouve à 19 h devant le resto ?");
  EXPECT_EQ(demander("position.conversation").trouver("durees")->taille(), 3u);
  EXPECT_TRUE(mode.marques().empty());
}

TEST_F(PontExempleTest, LeFichierEphemereSeulementDansLeDepot) {
  auto depot = dossier_de_depot();
  ASSERT_TRUE(depot);
  const auto fichier = *depot / fmt::format("ephemere-essai-{}.jpg", ::getpid());
  { std::ofstream(fichier) << "x"; }
  demander("messages.ephemere", R"({"chemin":")" + (*depot / ".." / fichier.filename()).string() + R"("})");
  EXPECT_TRUE(std::filesystem::exists(fichier)) << "named outside the staging folder";
  demander("messages.ephemere", R"({"chemin":")" + fichier.string() + R"("})");
  EXPECT_FALSE(std::filesystem::exists(fichier));
}

// ---- Contacts ----

TEST_F(PontExempleTest, EditionsDeContacts) {
  const ValeurRequete depart = demander("contacts.liste");
  ASSERT_EQ(depart.taille(), 6u);
  const std::string numero = depart.elements()[0].trouver("numero")->texte();
  const std::string n = R"({"numero":")" + numero + R"(")";
  demander("contacts.bloquer", n + "}");
  EXPECT_EQ(mode.marques(), Sujets{"messages"});
  EXPECT_TRUE(demander("contacts.liste").elements()[0].trouver("bloque")->booleen());
  demander("contacts.bloquer", n + "}");
  EXPECT_TRUE(mode.marques().empty());
  demander("contacts.debloquer", n + "}");
  EXPECT_FALSE(demander("contacts.liste").elements()[0].trouver("bloque")->booleen());

  demander("contacts.verifier", n + "}");
  const ValeurRequete verifie = demander("contacts.liste").elements()[0];
  std::vector<std::string> cles;
  for (const auto& [cle, valeur] : verifie.membres()) cles.push_back(cle);
  std::vector<std::string> cles_avant;
  for (const auto& [cle, valeur] : depart.elements()[0].membres()) cles_avant.push_back(cle);
  EXPECT_EQ(cles, cles_avant) << "values change in place";
  EXPECT_TRUE(verifie.trouver("verifie")->booleen() && verifie.trouver("confirmeAjout")->booleen());

  demander("contacts.renommer", n + R"(,"nom":"Maëlle P."})");
  EXPECT_EQ(demander("contacts.liste").elements()[0].trouver("nom")->texte(), "Maëlle P.");

  // Two contacts with one number both go; an unknown number changes nothing.
  const ValeurRequete accepte = demander("contacts.accepter");
  EXPECT_EQ(accepte.trouver("contact")->trouver("nom")->texte(), "Salomé Lefort");
  demander("contacts.accepter");
  EXPECT_EQ(demander("contacts.liste").taille(), 8u);
  mode.marques();
  demander("contacts.supprimer", R"({"numero":"inconnu"})");
  EXPECT_TRUE(mode.marques().empty());
  demander("contacts.supprimer", R"({"numero":")" + accepte.trouver("contact")->trouver("numero")->texte() + R"("})");
  EXPECT_EQ(demander("contacts.liste").taille(), 6u);
  EXPECT_EQ(mode.marques(), Sujets{"messages"});
}

TEST_F(PontExempleTest, InvitationEtPersonnalisation) {
  const ValeurRequete lien = demander("contacts.inviter", R"({"genre":"lien"})");
  EXPECT_EQ(lien.trouver("texte")->texte(), "https://relais.orvath.invalid/i#exemple");
  EXPECT_EQ(lien.trouver("emplacement")->texte(), "BwcHBwcHBwcHBwcHBwcHBw==");
  EXPECT_EQ(lien.trouver("expire")->comme_i64(), essai::maintenant_d_essai * 1000 + 600000);
  EXPECT_EQ(demander("contacts.inviter", R"({"genre":"code"})").trouver("texte")->texte(), "QX7M-R2LP-9VDK");

  const std::string nina = R"("personne":"00000000-0000-0000-0001-000000000003")";
  demander("contacts.personnaliser", "{" + nina + R"(,"nom":"Ninou"})");
  EXPECT_EQ(mode.marques(), Sujets{"messages"});
  EXPECT_EQ(json(demander("contacts.personnalisation", "{" + nina + "}")),
            R"({"sonNom":"Nina Rolland","saPhoto":null,"nom":"Ninou","photo":null,"numero":null})");
  demander("contacts.personnaliser", "{" + nina + R"(,"nom":"Ninou"})");
  EXPECT_TRUE(mode.marques().empty());
  demander("contacts.personnaliser", "{" + nina + "}");
  EXPECT_EQ(mode.marques(), Sujets{"messages"});
  EXPECT_EQ(json(demander("contacts.personnalisation", "{" + nina + "}")),
            R"({"sonNom":"Nina Rolland","saPhoto":null,"nom":null,"photo":null,"numero":null})");
  EXPECT_EQ(demander("contacts.personnalisation", R"({"personne":"x"})").trouver("sonNom")->texte(), "");
}

// ---- Groups and stories ----

TEST_F(PontExempleTest, FicheEtEspaceDuGroupe) {
  const std::string c = R"({"conversation":"00000000-0000-0000-0000-000000000002")";
  const ValeurRequete fiche = demander("groupes.fiche", c + "}");
  EXPECT_EQ(fiche.trouver("titre")->texte(), "Resto du vendredi");
  EXPECT_FALSE(fiche.trouver("espace")->booleen());
  ASSERT_EQ(fiche.trouver("membres")->taille(), 4u);
  EXPECT_EQ(json(fiche.trouver("membres")->elements()[2]),
            R"({"id":"c","numero":"AwMDAwMDAwMDAwMDAwMDAwMDAwMDAwMDAwMDAwMDAwM=","nom":"Nina Rolland","admin":true,)"
            R"("moi":false,"bloque":false,"nommable":false,"retirable":true})");
  demander("groupes.espace", c + R"(,"oui":true})");
  EXPECT_EQ(mode.marques(), (Sujets{"espaces", "messages"}));
  demander("groupes.espace", c + R"(,"oui":true})");
  EXPECT_TRUE(mode.marques().empty());
  EXPECT_EQ(mode.pont().quotidien()->espaces().size(), 1u);
  EXPECT_TRUE(demander("groupes.fiche", c + "}").trouver("espace")->booleen());
  demander("groupes.espace", c + R"(,"oui":false})");
  EXPECT_FALSE(demander("groupes.fiche", c + "}").trouver("espace")->booleen());

  EXPECT_EQ(demander("groupes.invitations").taille(), 1u);
  demander("groupes.refuser");
  EXPECT_EQ(mode.marques(), (Sujets{"espaces", "messages"}));
  EXPECT_EQ(json(demander("groupes.invitations")), "[]");
  demander("groupes.rejoindre");
  EXPECT_TRUE(mode.marques().empty());
}

TEST_F(PontExempleTest, StoriesVuesEtPubliees) {
  auto autres = [&] { return demander("stories.liste").trouver("autres")->elements(); };
  EXPECT_TRUE(autres()[0].trouver("nouvelles")->booleen());
  EXPECT_TRUE(autres()[1].trouver("nouvelles")->booleen());
  demander("stories.vue", R"({"id":"S1 "})");
  demander("stories.vue", R"({"id":"s1"})");
  EXPECT_TRUE(autres()[0].trouver("nouvelles")->booleen());
  demander("stories.vue", R"({"id":"S1"})");
  EXPECT_FALSE(autres()[0].trouver("nouvelles")->booleen());
  EXPECT_TRUE(autres()[0].trouver("stories")->elements()[0].trouver("vue")->booleen());
  EXPECT_TRUE(autres()[1].trouver("nouvelles")->booleen());

  const std::pair<std::string_view, std::string_view> couleurs[] = {
      {"3", "[0.18,0.48,0.92]"}, {"12", "[0.75,0.55,0.15]"}, {"-1", "[0.93,0.42,0.18]"},
      {"2.5", "[0.93,0.42,0.18]"}, {R"("3")", "[0.93,0.42,0.18]"},
  };
  std::size_t n = 1;
  for (const auto& [couleur, rvb] : couleurs) {
    mode.marques();
    demander("stories.publier", R"({"nature":"texte","texte":"Hop","couleur":)" + std::string(couleur) + "}");
    EXPECT_EQ(mode.marques(), Sujets{"messages"});
    const ValeurRequete mes = *demander("stories.liste").trouver("mes");
    ASSERT_EQ(mes.taille(), n + 1);
    EXPECT_EQ(mes.elements()[n].trouver("id")->texte(), fmt::format("S0-{}", n));
    EXPECT_EQ(json(*mes.elements()[n].trouver("couleur")), rvb) << couleur;
    ++n;
  }

  const ValeurRequete media = demander("stories.media", R"({"id":"S2"})");
  ASSERT_TRUE(media.trouver("chemin")) << json(media);
  EXPECT_TRUE(media.trouver("chemin")->texte().ends_with(".png"));
  EXPECT_EQ(json(demander("stories.media", R"({"id":"S1"})")), R"({"erreur":"Pas de fichier dans l'exemple."})");
}

// ---- The frame ----

TEST_F(PontExempleTest, TraductionEnFondApresCentMillisecondes) {
  auto recepteur = mode.modeles.pont->demander_en_fond("traduction.traduire", ValeurRequete::objet());
  EXPECT_FALSE(recepteur.essayer());
  mode.avancer(99ms);
  EXPECT_FALSE(recepteur.essayer());
  mode.avancer(1ms);
  EXPECT_TRUE(recepteur.essayer());
  // Other names fill the slot at once.
  auto tout_de_suite = mode.modeles.pont->demander_en_fond("contacts.liste", ValeurRequete::objet());
  EXPECT_TRUE(tout_de_suite.essayer());
}

TEST_F(PontExempleTest, UnNomInconnuRepondUnObjetVide) {
  for (std::string_view nom : {"x", "messages.inconnu", "communautes.sourdine", "tags.choix", "une.requete.bien.trop.longue.pour.tout"}) {
    EXPECT_EQ(json(demander(nom, R"({"conversation":"x","oui":true})")), "{}") << nom;
  }
  EXPECT_TRUE(mode.marques().empty());
}

TEST_F(PontExempleTest, Smileys) {
  EXPECT_EQ(json(demander("smileys.envoi", R"({"texte":"Salut :D"})")), R"({"texte":"Salut :D"})");
  EXPECT_EQ(json(demander("smileys.saisie", R"({"etat":{"last":null,"kept":2,"expected":"x"},"avant":"a","apres":"ab"})")),
            R"({"etat":{"last":null,"kept":2,"expected":"x"},"texte":null,"curseur":null})");
  EXPECT_EQ(json(demander("smileys.saisie", R"({"etat":"n'importe"})")),
            R"({"etat":{"last":null,"kept":null,"expected":null},"texte":null,"curseur":null})");
  EXPECT_TRUE(mode.marques().empty());
}

}  // namespace
}  // namespace orvath::bureau::exemple
