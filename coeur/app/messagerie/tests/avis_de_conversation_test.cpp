// The notices of a user's actions on a conversation, through the bridge
// requests: read marks, reactions, deletions for everyone, edits within
// their time limit, the clearing of a conversation; each changes the
// history first, then queues exactly the record the other devices read.
#include <gtest/gtest.h>

#include "coeur/app/messagerie/avis_de_conversation.hpp"
#include "coeur/app/messagerie/corps_de_conversation.hpp"
#include "coeur/app/messagerie/tests/contexte_d_essai.hpp"
#include "protocole/canon.hpp"

namespace orvath::coeur::messagerie {
namespace {

class Avis : public essais::ContexteDEssai {
 protected:
  void SetUp() override {
    ouvrir();
    charger_file_envoi(*c);
  }
  std::string id(const MessageStocke& m) const { return donnees::uuid_en_texte(m.id); }
  std::string sur(const MessageStocke& m, std::string_view reste = "") const {
    return R"({"message":")" + id(m) + "\"" + std::string(reste) + "}";
  }
};

TEST_F(Avis, LuListeLesMessagesDesAutresPlusRecentsQueMaLecture) {
  const double t = maintenant();
  const Identifiant16 moi_auteur = c->etat.mon_identifiant_auteur();
  const MessageStocke a = recu(1, t - 30);
  const MessageStocke mien = recu(2, t - 20, moi_auteur);
  const MessageStocke b = recu(3, t - 10.25);
  const std::string ouvrir = R"({"conversation":")" + donnees::uuid_en_texte(conversation) + R"("})";
  EXPECT_EQ(requete("messages.ouvrir", ouvrir), "{}");
  auto e = envois();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].genre, "lu");
  EXPECT_EQ(e[0].destination, zoe.empreinte);
  EXPECT_EQ(protocole::decoder_liste_identifiants(e[0].donnees), (std::vector<Identifiant16>{a.id, b.id}));
  EXPECT_EQ(e[0].donnees.size(), 4u + 4u + 2 * 20u);
  EXPECT_EQ(e[0].heure, static_cast<std::uint64_t>((b.sent_at + 978307200.0) * 1000.0));
  EXPECT_EQ(c->etat.historique.reads.at(conversation).at(moi_auteur), b.sent_at);
  EXPECT_TRUE(c->domaines_a_renvoyer.contains("messagerie-lu"));
  EXPECT_EQ(c->etat.historique.nombre_non_lus(conversation, moi_auteur), 0u);

  // Opened again: nothing newer, nothing sent; then only my own newer one.
  EXPECT_EQ(requete("messages.ouvrir", ouvrir), "{}");
  recu(4, t - 1, moi_auteur);
  EXPECT_EQ(requete("messages.ouvrir", ouvrir), "{}");
  EXPECT_EQ(envois().size(), 1u);
  (void)mien;
  EXPECT_EQ(requete("messages.ouvrir", "{}"), "{}");
  EXPECT_EQ(requete("messages.ouvrir", R"({"conversation":"00000000-0000-0000-0000-000000000009"})"), "{}");
}

TEST_F(Avis, ReactionBasculeeEtToujoursEnvoyee) {
  const MessageStocke m = recu(1, maintenant() - 5);
  const Identifiant16 moi_auteur = c->etat.mon_identifiant_auteur();
  EXPECT_EQ(requete("messages.reagir", sur(m, R"(,"emoji":"👍")")), "{}");
  EXPECT_EQ(c->etat.historique.reactions_du_message(m.id).at(moi_auteur), "👍");
  EXPECT_EQ(requete("messages.reagir", sur(m, R"(,"emoji":"👍")")), "{}");
  EXPECT_FALSE(c->etat.historique.reactions_du_message(m.id).contains(moi_auteur));
  EXPECT_EQ(requete("messages.reagir", sur(m, R"(,"emoji":"❤️")")), "{}");
  EXPECT_EQ(requete("messages.reagir", sur(m, R"(,"emoji":"ok")")), "{}");  // not one emoji: unchanged
  const auto e = envois();
  ASSERT_EQ(e.size(), 4u);
  const char* attendus[] = {"👍", "", "❤️", "❤️"};
  for (std::size_t i = 0; i < e.size(); ++i) {
    EXPECT_EQ(e[i].genre, "reaction");
    const auto corps = lire_corps_identifiant_et_texte(e[i].donnees);
    ASSERT_TRUE(corps);
    EXPECT_EQ(corps->id, m.id);
    EXPECT_EQ(corps->texte, attendus[i]) << i;
  }
  EXPECT_EQ(requete("messages.reagir", R"({"message":"00000000-0000-0000-0000-000000000009","emoji":"👍"})"),
            R"({"erreur":"Introuvable."})");
}

TEST_F(Avis, SuppressionDeMesMessagesSeulementEnPierreTombale) {
  const Identifiant16 moi_auteur = c->etat.mon_identifiant_auteur();
  const MessageStocke sien = recu(1, maintenant() - 5);
  MessageStocke mien = recu(2, maintenant() - 4, moi_auteur);
  EXPECT_EQ(requete("messages.supprimer", sur(sien)), R"({"erreur":"Introuvable."})");
  EXPECT_TRUE(envois().empty());
  EXPECT_FALSE(c->etat.historique.trouver_message(sien.id)->deleted);

  EXPECT_EQ(requete("messages.supprimer", sur(mien)), "{}");
  EXPECT_EQ(requete("messages.supprimer", sur(mien)), "{}");
  const MessageStocke* t = c->etat.historique.trouver_message(mien.id);
  EXPECT_TRUE(t->deleted && t->text.empty());
  EXPECT_EQ(std::count(c->etat.messages_supprimes.begin(), c->etat.messages_supprimes.end(), mien.id), 1);
  const auto e = envois();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].genre, "suppression");
  Octets attendu{0, 0, 0, 24, 0, 0, 0, 1, 0, 0, 0, 16};
  attendu.insert(attendu.end(), mien.id.begin(), mien.id.end());
  EXPECT_EQ(e[0].donnees, attendu);
}

// A message deleted for everyone leaves no picture on disk.
TEST_F(Avis, SuppressionDUnePhotoRetireSaVignette) {
  MessageStocke photo;
  photo.id = Identifiant16{0x50, 1};
  photo.conversation = conversation;
  photo.author = c->etat.mon_identifiant_auteur();
  photo.photo = Octets{0xFF, 0xD8, 0xFF};
  photo.sent_at = maintenant() - 5;
  c->etat.historique.enregistrer_message(photo);
  enregistrer_messagerie(*c);
  const auto vignette = c->disque->chemin_de_vignette(photo.id);
  ASSERT_TRUE(std::filesystem::exists(vignette));
  EXPECT_EQ(requete("messages.supprimer", sur(photo)), "{}");
  EXPECT_FALSE(std::filesystem::exists(vignette));
  enregistrer_messagerie(*c);
  EXPECT_FALSE(std::filesystem::exists(vignette));
  EXPECT_EQ(essais::lire_fichier(c->disque->chemin_des_messages()).find("/9j/"), std::string::npos);
}

TEST_F(Avis, ModificationDansLeDelaiEtAvantLecture) {
  const Identifiant16 moi_auteur = c->etat.mon_identifiant_auteur();
  const MessageStocke m = recu(1, maintenant(), moi_auteur);
  const MessageStocke tard = recu(2, maintenant(), moi_auteur);
  const MessageStocke lu = recu(3, maintenant(), moi_auteur);
  avancer(900);
  const std::string mention = donnees::uuid_en_texte(auteur_zoe);
  EXPECT_EQ(requete("messages.modifier",
                    sur(m, R"(,"texte":" Salut @Zoé ","mentions":[{"cible":")" + mention + R"(","debut":7,"longueur":4}])")),
            "{}");
  const MessageStocke* modifie = c->etat.historique.trouver_message(m.id);
  EXPECT_EQ(modifie->text, "Salut @Zoé");
  EXPECT_EQ(modifie->edited, maintenant());
  ASSERT_TRUE(modifie->mentions);
  EXPECT_EQ(modifie->mentions->front().debut, 6u);
  const auto e = envois();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].genre, "modification");
  EXPECT_EQ(lire_corps_identifiant_et_texte(e[0].donnees)->texte, "Salut @Zoé");
  EXPECT_FALSE(e[0].annexe.empty());

  avancer(1);  // 901 s
  EXPECT_EQ(requete("messages.modifier", sur(tard, R"(,"texte":"trop tard")")), R"({"erreur":"Introuvable."})");
  avancer(-2);
  c->etat.historique.noter_date_par_personne(conversation, auteur_zoe, lu.sent_at, maintenant());
  EXPECT_EQ(requete("messages.modifier", sur(lu, R"(,"texte":"déjà lu")")), R"({"erreur":"Introuvable."})");
  EXPECT_EQ(requete("messages.modifier", sur(tard, R"(,"texte":"   ")")), R"({"erreur":"Introuvable."})");
  EXPECT_EQ(envois().size(), 1u);
}

TEST_F(Avis, EffacerUneConversationLaRetireDeLaListe) {
  recu(1, maintenant() - 10);
  recu(2, maintenant() - 5);
  const std::string arguments = R"({"conversation":")" + donnees::uuid_en_texte(conversation) + R"("})";
  EXPECT_NE(requete("messages.conversations").find(donnees::uuid_en_texte(conversation)), std::string::npos);
  EXPECT_EQ(requete("messages.supprimerConversation", arguments), "{}");
  EXPECT_TRUE(c->etat.historique.messages.empty());
  EXPECT_EQ(c->etat.historique.cleared.at(conversation), maintenant());
  EXPECT_EQ(requete("messages.conversations"), "[]");
  // A message older than the clearing that arrives late stays out.
  recu(3, maintenant() - 400);
  EXPECT_TRUE(c->etat.historique.messages.empty());
}

TEST_F(Avis, AvisDeMentionAuxContactsSeulement) {
  std::vector<AvisDeMention> avis{{"Léa", "Maison", auteur_zoe}, {"Léa", "Maison", Identifiant16{0x77}}};
  executer(envoyer_avis_de_mention(*c, std::move(avis)));
  const auto messages = c->etat.historique.messages_de_conversation(conversation);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "Léa vous a mentionné·e dans une note de l'espace « Maison ».");
  ASSERT_EQ(envois().size(), 1u);
  EXPECT_EQ(envois()[0].genre, "texte");
}

}  // namespace
}  // namespace orvath::coeur::messagerie
