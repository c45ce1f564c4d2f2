// The messaging context without a relay: writing a text (trimmed, mentions
// cleaned, stored, read by me, saved, queued once), the send queue's
// opening (a damaged file set aside, lost messages put back, expiry), the
// save sequence and its debounce, the thread document's delivery states,
// and the messaging dispatcher's answers.
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include <fstream>
#include <sstream>

#include "coeur/app/messagerie/requetes_messagerie.hpp"
#include "coeur/app/messagerie/tests/comptes_d_essai.hpp"
#include "coeur/fil/taches_locales.hpp"
#include "coeur/messagerie/tests/hote_de_test.hpp"
#include "coeur/messagerie/tests/reserve_simple.hpp"
#include "tests/soutien/dossier_temporaire.hpp"

namespace orvath::coeur::messagerie {
namespace {

using essais::CompteDEssai;

std::string lire(const std::filesystem::path& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class Contexte : public ::testing::Test {
 protected:
  Contexte() : installation_(io_), moi(1), zoe(2) {}

  void SetUp() override { ouvrir(); }

  void ouvrir() {
    auto hote = std::make_shared<essais::HoteDeTest>();
    magasin = std::make_shared<donnees::Magasin>();
    auto disque = std::make_shared<DisqueMessagerie>(dossier.chemin(), magasin, hote);
    ContexteMessagerie::Parametres p{moi.blob, Octets(16, 0x11), disque, nullptr, reserve_.expediteur(),
                                     [this](std::string_view s) { sujets.emplace_back(s); },
                                     [this] { return ms; }, [this] { return monotone; }};
    c = ContexteMessagerie::creer(std::move(p));
    c->etat.annuaire.contacts.push_back(
        zoe.contact({CompteDEssai::appareil(0x21)}, Octets(32, 0x2A), Octets(32, 0x2B), "Zoé"));
    conversation = identifiant_conversation(index_des_identites(c->etat), zoe.empreinte);
    charger_compte(*c);
  }

  template <class T>
  T executer(boost::asio::awaitable<T> operation) {
    std::optional<T> resultat;
    boost::asio::co_spawn(io_, std::move(operation), [&](std::exception_ptr e, T v) {
      if (e) std::rethrow_exception(e);
      resultat.emplace(std::move(v));
    });
    while (!resultat) {
      io_.restart();
      io_.run_for(std::chrono::milliseconds(5));
    }
    return std::move(*resultat);
  }
  void executer(boost::asio::awaitable<void> operation) {
    bool fini = false;
    boost::asio::co_spawn(io_, std::move(operation), [&](std::exception_ptr e) {
      if (e) std::rethrow_exception(e);
      fini = true;
    });
    while (!fini) {
      io_.restart();
      io_.run_for(std::chrono::milliseconds(5));
    }
  }
  // Runs the master thread's tasks a moment (the queue's writes on the reserve).
  void tourner() {
    for (int i = 0; i < 20; ++i) {
      io_.restart();
      io_.run_for(std::chrono::milliseconds(5));
    }
  }

  std::optional<Identifiant16> ecrire(std::string texte, std::vector<MentionDeRequete> mentions = {},
                                      std::optional<std::pair<Identifiant16, double>> client = {}) {
    ArgumentsEcriture a;
    a.conversation = conversation;
    a.texte = std::move(texte);
    a.mentions = std::move(mentions);
    a.identite_client = client;
    auto ecrit = executer(ecrire_message(*c, std::move(a)));
    EXPECT_TRUE(ecrit);
    return ecrit ? *ecrit : std::nullopt;
  }

  essais::ReserveSimple reserve_;
  boost::asio::io_context io_{1};
  InstallationDeTachesLocales installation_;

 public:
  orvath::essais::DossierTemporaire dossier;
  CompteDEssai moi, zoe;
  std::shared_ptr<donnees::Magasin> magasin;
  std::shared_ptr<ContexteMessagerie> c;
  Identifiant16 conversation{};
  std::int64_t ms = 1'767'225'600'000;
  std::chrono::steady_clock::time_point monotone{};
  std::vector<std::string> sujets;
};

TEST_F(Contexte, EcrireUnTexte) {
  charger_file_envoi(*c);
  const Identifiant16 auteur_zoe = identifiant_auteur(index_des_identites(c->etat), zoe.empreinte);
  const auto id = ecrire("  @Zoé bonjour  ", {{donnees::uuid_en_texte(auteur_zoe), 2, 4}, {"x", 0, 2}});
  ASSERT_TRUE(id);
  const MessageStocke* m = c->etat.historique.trouver_message(*id);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->text, "@Zoé bonjour");
  ASSERT_TRUE(m->mentions);
  EXPECT_EQ(m->mentions->size(), 1u);
  EXPECT_EQ(m->mentions->at(0).debut, 0u);
  EXPECT_EQ(m->author, c->etat.mon_identifiant_auteur());
  EXPECT_DOUBLE_EQ(m->sent_at, 1'767'225'600'000 / 1000.0 - 978307200.0);
  EXPECT_EQ((*id)[6] >> 4, 4) << "a version-4 UUID";
  EXPECT_DOUBLE_EQ(c->etat.historique.reads.at(conversation).at(c->etat.mon_identifiant_auteur()), m->sent_at);
  ASSERT_EQ(c->file->file().size(), 1u);
  EXPECT_EQ(c->file->file()[0].message, *id);
  EXPECT_TRUE(en_file_d_envoi(*c, *id));
  const auto envoi = decoder_envoi(c->file->file()[0].contenu);
  ASSERT_TRUE(envoi);
  EXPECT_EQ(envoi->genre, "texte");
  EXPECT_EQ(envoi->destination, zoe.empreinte);
  EXPECT_FALSE(envoi->annexe.empty()) << "the mention goes with the text";
  // Saved at once (no timer task): the history and the queue.
  EXPECT_NE(lire(dossier / "messages.json").find(donnees::uuid_en_texte(*id)), std::string::npos);
  tourner();
  EXPECT_NE(lire(dossier / "envois.json").find(donnees::uuid_en_texte(*id)), std::string::npos);

  // Handed over again: still one entry.
  executer(expedier_message(*c, *m));
  EXPECT_EQ(c->file->file().size(), 1u);
}

TEST_F(Contexte, CasOuRienNEstEcrit) {
  EXPECT_FALSE(ecrire(" \n\t "));
  ArgumentsEcriture a;
  a.conversation = Identifiant16{0x99};
  a.texte = "x";
  auto perdu = executer(ecrire_message(*c, std::move(a)));
  ASSERT_FALSE(perdu);
  EXPECT_EQ(message_d_erreur(perdu.error()), "Introuvable.");
  // The client's id and date, once; the second time a fresh id and now.
  const Identifiant16 montre{0x51};
  const auto premier = ecrire("a", {}, std::pair{montre, 1000.0});
  EXPECT_EQ(premier, montre);
  EXPECT_DOUBLE_EQ(c->etat.historique.trouver_message(montre)->sent_at, 1000.0);
  const auto second = ecrire("b", {}, std::pair{montre, 1000.0});
  ASSERT_TRUE(second);
  EXPECT_NE(*second, montre);
  // The clearing rule: 300 s before the clearing date, not stored.
  c->etat.historique.retirer_du_fil(conversation, 5000);
  EXPECT_FALSE(ecrire("trop tôt", {}, std::pair{Identifiant16{0x52}, 4700.0}));
  EXPECT_DOUBLE_EQ(c->etat.historique.trouver_message(*ecrire("juste", {}, std::pair{Identifiant16{0x53}, 4700.1}))->sent_at,
                   5000.001);
  // Without a send queue nor an engine, the direct send fails: no date.
  EXPECT_TRUE(c->etat.historique.stored.empty());
}

TEST_F(Contexte, OuvertureDeLaFile) {
  const double maintenant = c->maintenant();
  // A queued message that the history lost, one created 30 days and a
  // second ago, one exactly 30 days ago.
  Envoi perdu = nouvel_envoi("texte", zoe.empreinte, protocole::octets_du_texte("revenu"));
  perdu.heure = static_cast<std::uint64_t>((maintenant + 978307200.0 + 3600) * 1000);  // an hour ahead
  file_d_envoi::EnvoiEnAttente a, b, d;
  a.contenu = encoder_envoi(perdu);
  a.id = Identifiant16{1};
  std::copy(perdu.id.begin(), perdu.id.end(), a.message.emplace().begin());
  a.conversation = conversation;
  a.prochain = a.cree = maintenant + 1e6;
  b = a;
  b.id = Identifiant16{2};
  b.message = Identifiant16{0xB2};
  b.cree = maintenant - 2592001.0;
  d = b;
  d.id = Identifiant16{3};
  d.message = Identifiant16{0xB3};
  d.cree = maintenant - 2592000.0;
  auto octets = file_d_envoi::encoder_file_d_envoi(std::vector{a, b, d}, std::nullopt);
  dossier.ecrire("envois.json", std::string(octets->begin(), octets->end()));
  charger_file_envoi(*c);
  const MessageStocke* revenu = c->etat.historique.trouver_message(*a.message);
  ASSERT_TRUE(revenu);
  EXPECT_EQ(revenu->text, "revenu");
  EXPECT_EQ(revenu->author, c->etat.mon_identifiant_auteur());
  EXPECT_LE(revenu->sent_at, maintenant + 240.0);
  EXPECT_EQ(c->file->file().size(), 2u) << "the entry older than 30 days went";
  EXPECT_EQ(c->suivi->expires, std::vector<Identifiant16>{Identifiant16{0xB2}});
  EXPECT_NE(lire(dossier / "messages.json").find("revenu"), std::string::npos);
  // A second opening changes nothing.
  const auto avant = c->file;
  charger_file_envoi(*c);
  EXPECT_EQ(c->file, avant);
}

TEST_F(Contexte, FichierDeFileIllisibleMisDeCote) {
  dossier.ecrire("envois.json", "[]");
  charger_file_envoi(*c);
  EXPECT_TRUE(c->file->file().empty());
  EXPECT_TRUE(std::filesystem::exists(dossier / "envois.json.illisible"));
}

TEST_F(Contexte, SequenceDEnregistrement) {
  EXPECT_FALSE(noter_envois_partis(*c)) << "no queue yet";
  charger_file_envoi(*c);
  EXPECT_FALSE(noter_envois_partis(*c));
  const Identifiant16 id{0x61};
  c->suivi->partis = {id, id};
  ms += 1234;
  EXPECT_TRUE(noter_envois_partis(*c));
  EXPECT_DOUBLE_EQ(c->etat.historique.stored.at(id), (1'767'225'600'000 + 1234) / 1000.0 - 978307200.0);
  EXPECT_TRUE(c->suivi->partis.empty());
  // The recipients table: Zoé's device, no devices of mine.
  ASSERT_TRUE(c->suivi->destinataires.contains(conversation));
  EXPECT_EQ(c->suivi->destinataires.at(conversation).first.size(), 1u);

  // Debounced once the timer runs: one deadline, not moved, one wake-up.
  c->minuterie_active = true;
  planifier_enregistrement(*c);
  const auto echeance = c->echeance_d_enregistrement;
  monotone += std::chrono::milliseconds(500);
  planifier_enregistrement(*c);
  EXPECT_EQ(c->echeance_d_enregistrement, echeance);
  EXPECT_EQ(*echeance, std::chrono::steady_clock::time_point{} + delai_d_enregistrement);
  EXPECT_TRUE(c->reveil_du_compte->prendre());
  EXPECT_FALSE(c->reveil_du_compte->prendre()) << "one permit, not counted";
  enregistrer_en_attente(*c);
  EXPECT_FALSE(c->echeance_d_enregistrement);

  // A history that did not load is never written.
  std::filesystem::remove(dossier / "messages.json");
  c->etat.historique_charge = false;
  enregistrer_messagerie(*c);
  EXPECT_FALSE(std::filesystem::exists(dossier / "messages.json"));
  EXPECT_FALSE(enregistrer_disque(*c));
}

TEST_F(Contexte, DocumentDuFilEtEtats) {
  charger_file_envoi(*c);
  const auto id = ecrire("bonjour / salut");
  const auto fil = [this] {
    return executer(traiter_requete_messagerie(
        *c, "messages.fil", R"({"conversation":")" + donnees::uuid_en_texte(conversation) + R"("})"));
  };
  const auto etat = [&] {
    const auto r = fil();
    const std::string& t = r.comme_reponse()->texte;
    const auto p = t.find(R"("etat":")");
    return p == std::string::npos ? std::string() : t.substr(p + 8, t.find('"', p + 8) - p - 8);
  };
  const auto reponse = fil();
  ASSERT_TRUE(reponse.est_reponse());
  const std::string& texte = reponse.comme_reponse()->texte;
  EXPECT_EQ(texte.rfind(R"({"bulles":[{"id":")" + donnees::uuid_en_texte(*id) + R"(","texte":"bonjour \/ salut","moi":true)", 0),
            0u)
      << texte;
  EXPECT_NE(texte.find(R"("auteur":"Vous")"), std::string::npos);
  EXPECT_NE(texte.find(R"("plusAncien":false)"), std::string::npos);
  EXPECT_EQ(etat(), "envoi");
  c->suivi->partis.push_back(*id);
  EXPECT_EQ(etat(), "serveur") << "left, not yet stamped";
  noter_envois_partis(*c);
  EXPECT_EQ(etat(), "serveur");
  c->etat.historique.noter_remise_par_personne(conversation, identifiant_auteur(index_des_identites(c->etat), zoe.empreinte),
                                               c->etat.historique.trouver_message(*id)->sent_at, 0);
  EXPECT_EQ(etat(), "recu");
}

TEST_F(Contexte, Repartiteur) {
  const auto envoyer = [this](std::string arguments) {
    return executer(traiter_requete_messagerie(*c, "messages.envoyer", std::move(arguments)));
  };
  const auto erreur = envoyer(R"({"texte":"a"})");
  ASSERT_TRUE(erreur.est_erreur());
  EXPECT_EQ(erreur.comme_erreur()->texte, "lecture JSON : missing field `conversation`");
  const auto inconnue = envoyer(R"({"conversation":"99000000-0000-0000-0000-000000000000","texte":"a"})");
  EXPECT_EQ(inconnue.comme_erreur()->texte, "Introuvable.");
  const auto vide = envoyer(R"({"conversation":")" + donnees::uuid_en_texte(conversation) + R"(","texte":"  "})");
  EXPECT_EQ(vide.comme_reponse()->texte, "{}");
  const auto ecrit = envoyer(R"({"conversation":")" + donnees::uuid_en_texte(conversation) +
                             R"(","texte":"salut","montreId":"51000000-0000-0000-0000-000000000000","montreA":978307201500})");
  ASSERT_TRUE(ecrit.est_reponse());
  EXPECT_EQ(ecrit.comme_reponse()->texte, R"({"id":"51000000-0000-0000-0000-000000000000"})");
  EXPECT_EQ(ecrit.comme_reponse()->sujets, std::vector<std::string>{"messages"});
  EXPECT_DOUBLE_EQ(c->etat.historique.trouver_message(Identifiant16{0x51})->sent_at, 1.5);
  EXPECT_TRUE(executer(traiter_requete_messagerie(*c, "messages.autre", "{}")).est_suivant());
  EXPECT_FALSE(message_d_erreur({ErreurMessagerie::Plateforme{""}}).empty()) << "never an empty text";
}

}  // namespace
}  // namespace orvath::coeur::messagerie
