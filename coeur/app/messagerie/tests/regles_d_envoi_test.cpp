// The rules applied before a message leaves: safe file names, the mention
// rules of a written text and of an outgoing content, the outgoing content
// of each kind of stored message, and the reading of request arguments
// with its exact error texts.
#include <gtest/gtest.h>

#include "coeur/app/messagerie/arguments_de_requete.hpp"
#include "coeur/app/messagerie/contenu_a_envoyer.hpp"
#include "coeur/app/messagerie/noms_de_fichiers.hpp"
#include "coeur/app/messagerie/tests/comptes_d_essai.hpp"
#include "tests/soutien/dossier_temporaire.hpp"
#include "protocole/compte.hpp"
#include "protocole/utf8.hpp"

namespace orvath::coeur::messagerie {
namespace {

using essais::CompteDEssai;

std::string repete(std::string_view motif, std::size_t n) {
  std::string t;
  for (std::size_t i = 0; i < n; ++i) t += motif;
  return t;
}

TEST(NomsDeFichiers, TableDeCas) {
  const std::string drapeau = "🇫🇷";
  struct Cas {
    std::string nom;
    std::string attendu;
  };
  const Cas cas[] = {
      {"../../etc/passwd", "passwd"},
      {"C:\\Users\\x\\report.pdf", "report.pdf"},
      {"dossier/sous/", "sous"},
      {"a:b*c?.txt", "abc.txt"},
      {"zéro\u200Bespace\u200F.txt", "zéroespace.txt"},
      {"...cache", "cache"},
      {"nom. . ", "nom"},
      {"   ", "Fichier"},
      {"", "Fichier"},
      {"nul", "_nul"},
      {"Aux.tar.gz", "_Aux.tar.gz"},
      {"lpt9.log", "_lpt9.log"},
      {"LPT", "LPT"},
      {"COM0", "COM0"},
      {"COM10", "COM10"},
      {"console.log", "console.log"},
      {repete("a", 300) + ".pdf1", repete("a", 250) + ".pdf1"},
      {repete("a", 300) + "." + repete("e", 20), repete("a", 255)},
  };
  for (const Cas& c : cas) EXPECT_EQ(nom_de_fichier_sur(c.nom), c.attendu) << c.nom.substr(0, 40);
  // Clusters are counted, and 255 flags (over 255 bytes) are then cut on a
  // cluster boundary to fit 255 bytes.
  const std::string drapeaux = nom_de_fichier_sur(repete(drapeau, 255));
  EXPECT_LE(drapeaux.size(), octets_de_nom_max);
  EXPECT_EQ(drapeaux.size() % drapeau.size(), 0u);
  EXPECT_EQ(drapeaux, repete(drapeau, 255 / drapeau.size()));
  const std::string longue = nom_de_fichier_sur(repete("é", 200) + ".txt");
  EXPECT_LE(longue.size(), 255u);
  EXPECT_TRUE(longue.ends_with("é.txt")) << "the extension is kept and no character is cut in two";
}

std::string uuid(const Identifiant16& id) { return donnees::uuid_en_texte(id); }

TEST(Mentions, ReglesDuTexteEcrit) {
  const Identifiant16 paul{0x0A}, zoe{0x0B};
  // Two spaces, then "@Paul salut": the mention moves to 0.
  auto [texte, mentions] = preparer_texte_et_mentions("  @Paul salut", {{uuid(paul), 2, 5}});
  EXPECT_EQ(texte, "@Paul salut");
  ASSERT_EQ(mentions.size(), 1u);
  EXPECT_EQ(mentions[0].debut, 0u);
  // A no-break space leads: one unit.
  EXPECT_EQ(preparer_texte_et_mentions("\u00A0@Zoé", {{uuid(zoe), 1, 4}}).second.at(0).debut, 0u);
  struct Cas {
    const char* nom;
    std::string texte;
    std::vector<MentionDeRequete> mentions;
    std::vector<std::uint64_t> debuts_gardes;
  };
  const std::string n120 = "@" + repete("x", 119);
  const std::vector<Cas> cas = {
      {"longueur 1", "@ a", {{uuid(paul), 0, 1}}, {}},
      {"longueur 2", "@a", {{uuid(paul), 0, 2}}, {0}},
      {"longueur 120", n120, {{uuid(paul), 0, 120}}, {0}},
      {"longueur 121", n120 + "x", {{uuid(paul), 0, 121}}, {}},
      {"chevauchement", "@Paul @Zoé", {{uuid(paul), 0, 5}, {uuid(zoe), 3, 2}}, {0}},
      {"bout à bout", "@Paul@Zoé", {{uuid(paul), 0, 5}, {uuid(zoe), 5, 4}}, {0, 5}},
      {"dans le désordre", "@Paul et @Zoé", {{uuid(zoe), 9, 4}, {uuid(paul), 0, 5}}, {0, 9}},
      {"après un emoji", "👍@Zoé", {{uuid(zoe), 2, 4}}, {2}},
      {"pas sur un @", "Paul", {{uuid(paul), 0, 4}}, {}},
      {"au-delà de la fin", "@Zoé", {{uuid(zoe), 0, 5}}, {}},
      {"qui pas un UUID", "@Zoé", {{"zoé", 0, 4}}, {}},
  };
  for (const Cas& c : cas) {
    std::vector<std::uint64_t> debuts;
    for (const Mention& m : preparer_texte_et_mentions(c.texte, c.mentions).second) debuts.push_back(m.debut);
    EXPECT_EQ(debuts, c.debuts_gardes) << c.nom;
  }
  // Only the conversation's members are kept.
  EXPECT_EQ(mentions_de_membres({{uuid(paul), 0, 5}, {uuid(zoe), 6, 4}, {"x", 0, 2}}, {zoe}).size(), 1u);
  // everyone and here read exactly.
  EXPECT_EQ(valider_mentions({{communautes::MentionDeTous{}, 0, 9}}, "@Everyone").size(), 0u);
  EXPECT_EQ(valider_mentions({{communautes::MentionDeTous{}, 0, 9}}, "@everyone").size(), 1u);
}

class Contenus : public ::testing::Test {
 protected:
  Contenus() : moi(1), zoe(2), etat(moi.blob, Octets(16, 0x11)) {
    etat.annuaire.contacts.push_back(zoe.contact({CompteDEssai::appareil(0x21)}, Octets(32, 1), Octets(32, 2)));
    conversation = identifiant_conversation(index_des_identites(etat), zoe.empreinte);
  }
  MessageStocke message(std::string texte) const {
    MessageStocke m;
    m.id = Identifiant16{0x77};
    m.conversation = conversation;
    m.author = etat.mon_identifiant_auteur();
    m.text = std::move(texte);
    m.sent_at = 10.25;
    return m;
  }
  static ReferenceDePiece piece() {
    ReferenceDePiece r;
    r.id = std::string(64, 'a');
    r.parts = 2;
    r.size = 1500000;
    r.width = 640;
    r.height = 480;
    r.key = Octets(32, 1);
    r.token = Octets(32, 2);
    r.digest = Octets(32, 3);
    return r;
  }
  std::optional<ContenuDeMessage> contenu(const MessageStocke& m, double maintenant = 100) const {
    return contenu_a_envoyer(etat, m, dossier.chemin(), maintenant);
  }

  CompteDEssai moi, zoe;
  EtatMessagerie etat;
  Identifiant16 conversation{};
  orvath::essais::DossierTemporaire dossier;
};

TEST_F(Contenus, TexteMentionsEtDate) {
  MessageStocke m = message("@Zoé salut");
  m.reply_to = Identifiant16{0x55};
  const Identifiant16 auteur_zoe = identifiant_auteur(index_des_identites(etat), zoe.empreinte);
  m.mentions = std::vector<Mention>{{communautes::MentionDeMembre{Octets(auteur_zoe.begin(), auteur_zoe.end())}, 0, 4},
                                    {communautes::MentionDeTous{}, 5, 2}};
  const auto c = contenu(m);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->genre, "texte");
  EXPECT_EQ(c->pair, zoe.empreinte);
  EXPECT_EQ(c->charge, Octets(m.text.begin(), m.text.end()));
  EXPECT_EQ(c->reponse_a, Octets(m.reply_to->begin(), m.reply_to->end()));
  EXPECT_EQ(c->date, 978307210250);
  const auto fil = protocole::lire_mentions(c->mentions);
  ASSERT_EQ(fil.size(), 1u) << "everyone is not carried in a private message";
  EXPECT_EQ(fil[0].cible, zoe.empreinte);
  EXPECT_TRUE(contenu(message("sans mention"))->mentions.empty());
  // The engine's record carries the same fields.
  const Envoi e = en_envoi(*c);
  EXPECT_EQ(e.genre, "texte");
  EXPECT_EQ(e.heure, 978307210250u);
  EXPECT_EQ(e.reference, c->reponse_a);
  // An unknown conversation, or a call record: nothing.
  MessageStocke perdu = message("x");
  perdu.conversation = Identifiant16{0x99};
  EXPECT_FALSE(contenu(perdu));
  MessageStocke appel = message("");
  appel.call = AppelStocke{};
  EXPECT_FALSE(contenu(appel));
}

TEST_F(Contenus, PiecesJointesEtPositions) {
  MessageStocke photo = message("légende");
  photo.photo = Octets{0xFF, 0xD8};
  photo.file = piece();
  photo.file->token.reset();
  photo.album = Identifiant16{0xAB};
  photo.animated = true;
  const auto p = contenu(photo);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->genre, "photo");
  EXPECT_EQ(protocole::decoder_canonique(p->charge, 6)->at(1).size(), 0u) << "no token: an empty descriptor";
  EXPECT_EQ(p->album.size(), 16u);
  EXPECT_EQ(p->variante, (Octets{'g', 'i', 'f'}));

  MessageStocke video = message("");
  video.file = piece();
  video.video = DescriptionVideo{7 * 3600};
  const auto v = contenu(video);
  ASSERT_TRUE(v);
  EXPECT_EQ(protocole::lire_entier_canonique(protocole::decoder_canonique(v->charge, 6)->at(4)), 21600000u);
  video.file->token.reset();
  EXPECT_FALSE(contenu(video)) << "a video needs its descriptor";

  MessageStocke audio = message("");
  audio.file = piece();
  audio.audio = DescriptionAudio{600, Octets(200, 9)};
  const auto contenu_audio = contenu(audio);
  const auto a = protocole::decoder_canonique(contenu_audio->charge, 3);
  EXPECT_EQ(protocole::lire_entier_canonique(a->at(1)), 301000u);
  EXPECT_EQ(a->at(2).size(), 120u);

  MessageStocke fichier = message("");
  fichier.file = piece();
  fichier.document = DescriptionDocument{"../secret/rapport.pdf", repete("t", 128)};
  const auto contenu_fichier = contenu(fichier);
  const auto f = protocole::decoder_canonique(contenu_fichier->charge, 3);
  EXPECT_EQ(protocole::texte_de(f->at(0)), "rapport.pdf");
  EXPECT_EQ(f->at(1).size(), 0u) << "a type of 128 clusters is sent empty";

  MessageStocke seul_fichier = message("texte seul");
  seul_fichier.file = piece();
  EXPECT_EQ(contenu(seul_fichier)->genre, "texte") << "a file without photo nor media goes as its text";

  MessageStocke position = message("");
  position.location = PartagePosition{std::nullopt, std::nullopt, PointPosition{91.5, 2, NAN, 0}};
  const auto pos = contenu(position);
  ASSERT_TRUE(pos);
  const auto champs = protocole::decoder_canonique(pos->charge, 4);
  EXPECT_EQ(protocole::texte_de(champs->at(0)), "debut");
  const auto point = protocole::decoder_canonique(champs->at(3), 4);
  EXPECT_EQ(protocole::lire_entier_canonique(point->at(0)), 90000000u);
  EXPECT_EQ(protocole::lire_entier_canonique(point->at(2)), 100000u);
  position.location->until = 100;
  EXPECT_FALSE(contenu(position, 100)) << "until now: expired";
  position.location->point.reset();
  position.location->until.reset();
  const auto sans_point = contenu(position);
  EXPECT_EQ(protocole::decoder_canonique(sans_point->charge, 4)->at(3).size(), 0u);

  // While the attachment is being uploaded, nothing leaves.
  dossier.ecrire(chemin_envoi_en_cours(dossier.chemin(), photo.id).lexically_relative(dossier.chemin()));
  EXPECT_FALSE(contenu(photo));
}

TEST(ArgumentsDeRequete, ErreursExactes) {
  struct Cas {
    const char* texte;
    const char* erreur;
  };
  const Cas cas[] = {
      {R"({"texte":"a"})", "lecture JSON : missing field `conversation`"},
      {R"({"conversation":"01000000-0000-0000-0000-000000000000"})", "lecture JSON : missing field `texte`"},
      {R"({"conversation":5})", "lecture JSON : un texte attendu, un nombre trouvé"},
      {R"([])", "lecture JSON : un objet attendu, une liste trouvé"},
      {R"("texte")", "lecture JSON : un objet attendu, un texte trouvé"},
      {R"({} x)", "lecture JSON : des octets après la valeur (octet 3)"},
      {R"({"conversation":"01000000-0000-0000-0000-000000000000","texte":"a","sansApercu":"oui"})",
       "lecture JSON : un booléen attendu, un texte trouvé"},
      {R"({"conversation":"01000000-0000-0000-0000-000000000000","texte":"a","mentions":[{"cible":"x","debut":-1,"longueur":2}]})",
       "lecture JSON : Entier(-1) n'est pas un entier"},
      {R"({"conversation":"01000000-0000-0000-0000-000000000000","texte":"a","mentions":[{"cible":"x","debut":2.5,"longueur":2}]})",
       "lecture JSON : Reel(2.5) n'est pas un entier"},
      {R"({"conversation":"01000000-0000-0000-0000-000000000000","texte":"a","mentions":[{"cible":"x","debut":1}]})",
       "lecture JSON : missing field `longueur`"},
      {R"({"conversation":"01000000-0000-0000-0000-000000000000","texte":"a","mentions":[3]})",
       "lecture JSON : un objet attendu, un nombre trouvé"},
  };
  for (const Cas& c : cas) {
    auto lu = lire_arguments_envoi(c.texte);
    ASSERT_FALSE(lu) << c.texte;
    EXPECT_EQ(lu.error(), c.erreur) << c.texte;
  }
  const auto nuls = lire_arguments_envoi(
      " \t\r\n{\"conversation\":\"01000000-0000-0000-0000-000000000000\",\"texte\":\"a\",\"reponse\":null,"
      "\"sansApercu\":null,\"mentions\":null,\"montreId\":null,\"montreA\":null,\"autre\":[1]}\n");
  const auto absents = lire_arguments_envoi(R"({"conversation":"01000000-0000-0000-0000-000000000000","texte":"a"})");
  ASSERT_TRUE(nuls && absents);
  EXPECT_EQ(*nuls, *absents);
  EXPECT_EQ(lire_arguments_envoi(R"({"conversation":"01000000-0000-0000-0000-000000000000","texte":"a","montreA":5})")
                ->montre_a,
            5.0);
  EXPECT_EQ(lire_arguments_envoi(R"({"conversation":"01000000-0000-0000-0000-000000000000","conversation":5,"texte":""})")
                ->conversation[0],
            1)
      << "a repeated key keeps its first value";

  EXPECT_FALSE(lire_arguments_changement(R"({"message":"01000000-0000-0000-0000-000000000000"})")->texte);
  EXPECT_FALSE(lire_arguments_conversation_facultative(R"({"conversation":null})")->conversation);
  EXPECT_EQ(lire_arguments_conversation_facultative(R"({"conversation":""})").error(), "lecture JSON : UUID invalide : ");
  EXPECT_TRUE(lire_arguments_conversations(R"({"conversations":[]})")->conversations.empty());
  EXPECT_EQ(lire_arguments_conversations(R"({"conversations":null})").error(),
            "lecture JSON : une liste attendu, null trouvé");
  EXPECT_FALSE(lire_arguments_conversations(R"({"conversations":["01000000-0000-0000-0000-000000000000","x"]})"));
  EXPECT_FALSE(lire_arguments_oui("{}")->oui);
  EXPECT_EQ(lire_arguments_oui(R"({"oui":false})")->oui, false);
  EXPECT_EQ(lire_arguments_emplacement(R"({"emplacement":"%%"})").error().rfind("lecture JSON : base64 invalide : ", 0), 0u);
  EXPECT_EQ(lire_arguments_verification(R"({"numero":"AQ=="})")->numero, Octets{1});
  EXPECT_EQ(lire_arguments_genre(R"({})").error(), "lecture JSON : missing field `genre`");
  EXPECT_EQ(lire_arguments_lien(R"({"lien":"x"})")->lien, "x");
  EXPECT_EQ(lire_arguments_renommer_groupe(R"({"conversation":"01000000-0000-0000-0000-000000000000"})").error(),
            "lecture JSON : missing field `nom`");
  EXPECT_EQ(lire_arguments_emoji(R"({"emoji":"👍"})")->emoji, "👍");
  EXPECT_EQ(lire_arguments_fil(R"({"conversation":"01000000-0000-0000-0000-000000000000","nombre":3.0})")->nombre, 3u);
}

}  // namespace
}  // namespace orvath::coeur::messagerie
