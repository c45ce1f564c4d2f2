// The message store file and its thumbnails: the exact bytes of an empty
// history, id order at every level, the file read back whole, Python's own
// JSON reader on the plain file, thumbnails written once and removed with
// their message, a history that cannot be written, and the loading of a
// missing or damaged file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "coeur/app/messagerie/fichier_messages.hpp"
#include "coeur/messagerie/tests/hote_de_test.hpp"
#include "tests/soutien/dossier_temporaire.hpp"
#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/uuid.hpp"
#include "tests/soutien/absent.hpp"

namespace orvath::coeur::messagerie {
namespace {

std::string lire(const std::filesystem::path& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

MessageStocke message(Id16 id, Id16 conversation, double date, std::string texte) {
  MessageStocke m;
  m.id = id;
  m.conversation = conversation;
  m.author = Id16{0xAA};
  m.text = std::move(texte);
  m.sent_at = date;
  return m;
}

class FichierMessages : public ::testing::Test {
 protected:
  FichierMessages()
      : hote(std::make_shared<essais::HoteDeTest>()),
        magasin(std::make_shared<donnees::Magasin>()),
        disque(dossier.chemin(), magasin, hote) {}

  orvath::essais::DossierTemporaire dossier;
  std::shared_ptr<essais::HoteDeTest> hote;
  std::shared_ptr<donnees::Magasin> magasin;
  DisqueMessagerie disque;
};

TEST_F(FichierMessages, HistoriqueVideOctetPourOctet) {
  HistoriqueDesMessages h;
  ASSERT_TRUE(enregistrer_messages(disque, h));
  EXPECT_EQ(lire(disque.chemin_des_messages()),
            R"({"messages":[],"reads":[],"reactions":[],"delivered":[],"deliveredLog":[],"readLog":[],)"
            R"("stored":[],"cleared":[]})");
  EXPECT_FALSE(disque.echec_d_enregistrement());
}

TEST_F(FichierMessages, OrdreDesIdentifiantsEtRelecture) {
  const Id16 c1{0x02}, c2{0x01}, p1{0xB2}, p2{0xB1};
  HistoriqueDesMessages h;
  h.enregistrer_message(message(Id16{0x09}, c1, 10.25, "a/b"));
  h.enregistrer_message(message(Id16{0x03}, c2, 20, "deux"));
  h.enregistrer_message(message(Id16{0x05}, c1, 5, "trois"));
  for (const Id16& p : {p1, p2}) {
    h.noter_date_par_personne(c1, p, 10, 11);
    h.noter_date_par_personne(c2, p, 20, 21);
    h.noter_remise_par_personne(c1, p, 10, 11);
    h.appliquer_reaction(std::string("👍"), Id16{0x09}, p);
  }
  h.noter_date_message(Id16{0x09}, 12);
  h.noter_date_message(Id16{0x05}, 13);
  h.noter_date(h.cleared, c2, 1);
  ASSERT_TRUE(enregistrer_messages(disque, h));
  const std::string texte = lire(disque.chemin_des_messages());
  // Ids in ascending byte order, at both levels, and "/" escaped.
  EXPECT_LT(texte.find("03000000-"), texte.find("05000000-"));
  EXPECT_LT(texte.find("05000000-"), texte.find("09000000-"));
  EXPECT_NE(texte.find(R"("text":"a\/b")"), std::string::npos);
  EXPECT_NE(texte.find(R"("reads":["01000000-0000-0000-0000-000000000000",["B1000000-0000-0000-0000-000000000000",)"
                       R"(978307220000,"B2000000-0000-0000-0000-000000000000",978307220000],)"),
            std::string::npos)
      << texte;
  EXPECT_NE(texte.find(R"({"upTo":978307210000,"at":978307211000})"), std::string::npos) << texte;

  auto relu = lire_fichier_messages(std::span(reinterpret_cast<const std::uint8_t*>(texte.data()), texte.size()));
  ASSERT_TRUE(relu) << relu.error().affichage();
  EXPECT_EQ(relu->messages, h.messages);
  EXPECT_EQ(relu->reads, h.reads);
  EXPECT_EQ(relu->readLog, h.readLog);
  EXPECT_EQ(relu->deliveredLog, h.deliveredLog);
  EXPECT_EQ(relu->reactions, h.reactions);
  EXPECT_EQ(relu->stored, h.stored);
  EXPECT_EQ(relu->cleared, h.cleared);
  EXPECT_EQ(*relu->fil(c1), *h.fil(c1));
}

// Every record, whatever its parts, is written as the record writer and the
// dialect writer write it.
TEST_F(FichierMessages, MemesOctetsQueLEcrivainDesEnregistrements) {
  HistoriqueDesMessages h;
  std::vector<MessageStocke> tous;
  MessageStocke simple = message(Id16{1}, Id16{0xC0}, 1.25, "simple \"é\" \\ / \n");
  tous.push_back(simple);
  MessageStocke complet = message(Id16{2}, Id16{0xC0}, -3.5, "complet");
  complet.edited = 7.125;
  complet.deleted = true;
  complet.reply_to = Id16{9};
  complet.album = Id16{8};
  tous.push_back(complet);
  MessageStocke riche = message(Id16{3}, Id16{0xC0}, 123456.789, "riche");
  riche.mentions = std::vector<Mention>{{communautes::MentionDeTous{}, 0, 2}};
  riche.link = ApercuLienStocke{"https://a/b", "t", "r", "s", Octets{1}};
  riche.animated = false;
  tous.push_back(riche);
  for (const auto& m : tous) h.enregistrer_message(m);
  auto octets = encoder_fichier_messages(h);
  ASSERT_TRUE(octets);
  std::string attendu = R"({"messages":[)";
  for (std::size_t i = 0; i < tous.size(); ++i) {
    if (i > 0) attendu += ",";
    attendu += *donnees::ecrire_valeur_texte(*message_stocke_en_valeur(tous[i], donnees::StrategieDate::MillisecondesDepuis1970));
  }
  attendu += R"(],"reads":[],"reactions":[],"delivered":[],"deliveredLog":[],"readLog":[],"stored":[],"cleared":[]})";
  EXPECT_EQ(std::string(octets->begin(), octets->end()), attendu);
}

TEST_F(FichierMessages, LuParLeJsonDePython) {
  if (std::system("python3 -c 'import json' >/dev/null 2>&1") != 0) {
    ORVATH_ABSENT() << "python3 introuvable";
  }
  HistoriqueDesMessages h;
  for (std::uint8_t i = 0; i < 20; ++i) {
    h.enregistrer_message(message(Id16{static_cast<std::uint8_t>(37 * i % 251), 1}, Id16{0xC0}, i * 1.5,
                                  "texte « " + std::to_string(i) + " »\n\t\"ok\" \\ /"));
  }
  h.noter_date_par_personne(Id16{0xC0}, Id16{0xB0}, 3, 4);
  ASSERT_TRUE(enregistrer_messages(disque, h));
  const auto sortie = dossier / "python.txt";
  const std::string script =
      "import json,sys\n"
      "d=json.load(open(sys.argv[1],encoding='utf-8'))\n"
      "ids=[m['id'] for m in d['messages']]\n"
      "assert ids==sorted(ids), ids\n"
      "assert list(d)==['messages','reads','reactions','delivered','deliveredLog','readLog','stored','cleared']\n"
      "print(len(ids), d['messages'][0]['text'], d['messages'][0]['sentAt'], d['reads'][1])\n";
  dossier.ecrire("lire.py", script);
  const std::string commande = "python3 '" + (dossier / "lire.py").string() + "' '" +
                               disque.chemin_des_messages().string() + "' > '" + sortie.string() + "'";
  ASSERT_EQ(std::system(commande.c_str()), 0) << commande;
  const std::string lu = lire(sortie);
  EXPECT_EQ(lu.substr(0, 3), "20 ") << lu;
  EXPECT_NE(lu.find("texte « 0 »"), std::string::npos) << lu;
  EXPECT_NE(lu.find(" 978307200000 "), std::string::npos) << lu;
  EXPECT_NE(lu.find("['B0000000-0000-0000-0000-000000000000', 978307203000]"), std::string::npos) << lu;
}

TEST_F(FichierMessages, VignettesEcritesUneFoisPuisRetirees) {
  HistoriqueDesMessages h;
  MessageStocke m = message(Id16{0x01}, Id16{0xC0}, 1, "");
  m.photo = Octets{0xFF, 0xD8, 0xFF};
  h.enregistrer_message(m);
  ASSERT_TRUE(enregistrer_messages(disque, h));
  const auto vignette = disque.chemin_de_vignette(m.id);
  EXPECT_EQ(vignette.filename(), "01000000-0000-0000-0000-000000000000.jpg");
  EXPECT_EQ(lire(vignette), "\xFF\xD8\xFF");
  EXPECT_EQ(lire(disque.chemin_des_messages()).find("\"photo\""), std::string::npos);
  // Never rewritten once on disk.
  dossier.ecrire(vignette.lexically_relative(dossier.chemin()), "autre");
  ASSERT_TRUE(enregistrer_messages(disque, h));
  EXPECT_EQ(lire(vignette), "autre");

  // Read back with the history, then the tombstone takes it away.
  HistoriqueDesMessages relu;
  relu.vignette_retiree = [this](const Id16& id) { retirer_vignette(disque, id); };
  ASSERT_TRUE(charger_messages(disque, relu));
  EXPECT_EQ(relu.trouver_message(m.id)->photo, (Octets{'a', 'u', 't', 'r', 'e'}));
  MessageStocke tombe = *relu.trouver_message(m.id);
  vider_contenu(tombe);
  relu.enregistrer_message(tombe);
  EXPECT_FALSE(std::filesystem::exists(vignette));
}

TEST_F(FichierMessages, UnNombreNonFiniNEcritRien) {
  HistoriqueDesMessages h;
  ASSERT_TRUE(enregistrer_messages(disque, h));
  const std::string avant = lire(disque.chemin_des_messages());
  h.stored.emplace(Id16{1}, std::numeric_limits<double>::infinity());  // bypassing the history's guard
  EXPECT_FALSE(enregistrer_messages(disque, h));
  EXPECT_TRUE(disque.echec_d_enregistrement());
  EXPECT_EQ(lire(disque.chemin_des_messages()), avant);
  ASSERT_FALSE(magasin->journal().empty());
  EXPECT_NE(magasin->journal().back().find("messages.json n'a pas pu être encodé"), std::string::npos);
}

TEST_F(FichierMessages, ChargementAbsentEndommage) {
  HistoriqueDesMessages h;
  EXPECT_TRUE(charger_messages(disque, h)) << "no file: loaded, empty";
  // A message that arrived before the load and the file lacks stays.
  h.enregistrer_message(message(Id16{7}, Id16{0xC0}, 1, "arrivé avant"));
  dossier.ecrire("messages.json", R"({"messages":[{"id":"pas un uuid"}]})");
  EXPECT_TRUE(charger_messages(disque, h));
  EXPECT_TRUE(std::filesystem::exists(dossier / "messages.json.illisible"));
  EXPECT_FALSE(std::filesystem::exists(dossier / "messages.json"));
  const auto journal = magasin->journal();
  ASSERT_GE(journal.size(), 2u);
  EXPECT_NE(journal.back().find("mis à l'écart, l'historique repart vide"), std::string::npos) << journal.back();
  EXPECT_TRUE(h.trouver_message(Id16{7}));
  // The next save writes a fresh file; the damaged one stays aside.
  ASSERT_TRUE(enregistrer_messages(disque, h));
  HistoriqueDesMessages relu;
  ASSERT_TRUE(charger_messages(disque, relu));
  EXPECT_EQ(relu.trouver_message(Id16{7})->text, "arrivé avant");
  EXPECT_EQ(lire(dossier / "messages.json.illisible"), R"({"messages":[{"id":"pas un uuid"}]})");
}

}  // namespace
}  // namespace orvath::coeur::messagerie
