// The IMAP client: its values and sets, the transcripts that real servers
// will not play (scripted), and every command against the bench's dovecot,
// with passwords, XOAUTH2, STARTTLS and a server without UIDPLUS.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <atomic>

#include "coeur/app/mail/imap.hpp"
#include "coeur/app/mail/tests/banc_mail.hpp"
#include "tests/soutien/absent.hpp"

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::coeur::mail {
namespace {

namespace asio = boost::asio;
using essais::banc_mail;
using essais::lancer;
using essais::ServeurScripte;
using Pas = ServeurScripte::Pas;

// --- Values, sets and names ---

TEST(ValeursImap, EnsemblesDUid) {
  struct Cas {
    std::vector<std::uint64_t> uids;
    const char* texte;
  };
  for (const auto& cas : {Cas{{}, ""}, Cas{{42}, "42"}, Cas{{1, 2, 3}, "1:3"}, Cas{{5, 5, 6}, "5:6"},
                          Cas{{7, 3, 4, 5, 9, 10, 4}, "3:5,7,9:10"},
                          Cas{{18446744073709551615u, 1}, "1,18446744073709551615"}}) {
    EXPECT_EQ(ensemble_d_uid(cas.uids), cas.texte);
  }
}

TEST(ValeursImap, LectureDesValeurs) {
  const std::string octets = "(UID 40 FLAGS (\\Seen $Etiquette) BODY[HEADER.FIELDS (FROM TO)] {5+}\r\nab\ncd "
                             "X \"a\\\"b\\\\c\" nil Nil {x} ";
  std::size_t position = 0;
  auto liste = lire_valeur_imap(octets, position);
  ASSERT_TRUE(liste);
  ASSERT_EQ(liste->genre, ValeurImap::Genre::Liste);
  ASSERT_EQ(liste->elements.size(), 10u);  // cut short by the malformed literal: the list ends there
  const auto& e = liste->elements;
  EXPECT_EQ(valeur_en_nombre(e[1]), 40u);
  ASSERT_EQ(e[3].genre, ValeurImap::Genre::Liste);
  EXPECT_EQ(valeur_en_texte(e[3].elements[1]), "$Etiquette");
  EXPECT_EQ(valeur_en_texte(e[4]), "BODY[HEADER.FIELDS (FROM TO)]");
  EXPECT_EQ(e[5].genre, ValeurImap::Genre::Octets);
  EXPECT_EQ(e[5].texte, "ab\ncd");
  EXPECT_EQ(e[7].texte, "a\"b\\c");
  EXPECT_EQ(e[8].genre, ValeurImap::Genre::Nil);
  EXPECT_EQ(e[9].genre, ValeurImap::Genre::Nil);
  EXPECT_EQ(e[6].genre, ValeurImap::Genre::Atome);
  EXPECT_FALSE(valeur_en_nombre(e[6]));
  // A literal longer than the bytes stops at their end.
  std::size_t p = 0;
  auto court = lire_valeur_imap("{9}\r\nabc", p);
  ASSERT_TRUE(court);
  EXPECT_EQ(court->texte, "abc");
}

TEST(ValeursImap, ReponsesFetch) {
  auto message = message_de_reponse("* 12 FETCH (UID 40 RFC822.SIZE 5 FLAGS (\\Seen) BODY[] {5}\r\nab\ncd)\r\n");
  ASSERT_TRUE(message);
  EXPECT_EQ(message->uid, 40u);
  EXPECT_EQ(message->taille, 5u);
  EXPECT_EQ(message->drapeaux, std::vector<std::string>{"\\Seen"});
  EXPECT_EQ(message->corps, "ab\ncd");
  EXPECT_FALSE(message_de_reponse("* 3 FETCH (FLAGS (\\Seen) BODY[] {2}\r\nab)\r\n")) << "sans UID : écarté";
  EXPECT_FALSE(message_de_reponse("* 3 EXISTS\r\n"));
  EXPECT_EQ(nombre_apres("* OK [UIDVALIDITY 1700000000] x", "[UIDVALIDITY "), 1700000000u);
  EXPECT_FALSE(nombre_apres("* OK [UIDVALIDITY 99999999999999999999]", "[UIDVALIDITY "));
  EXPECT_FALSE(nombre_apres("* OK [UIDNEXT x]", "[UIDNEXT "));
}

TEST(ValeursImap, NomsDeDossierEnUtf7Modifie) {
  struct Cas {
    const char* nom;
    const char* texte;
  };
  for (const auto& cas : {Cas{"INBOX", "INBOX"}, Cas{"Déjà", "Déjà"}, Cas{"A&-B", "A&B"}, Cas{"&AOk-", "é"},
                          Cas{"&AMk-t&AOk-", "Été"}, Cas{"x&*!-y", "xy"}, Cas{"a&AOk", "a&AOk"},
                          Cas{"&2D3eAA-", "😀"}, Cas{"&2D0-", "\xEF\xBF\xBD"}, Cas{"&ZeVnLIqe-", "日本語"}}) {
    EXPECT_EQ(decoder_nom_de_dossier(cas.nom), cas.texte) << cas.nom;
  }
}

TEST(ValeursImap, ChainesCiteesOuLitterales) {
  EXPECT_EQ(citer_imap("a\"b\\c é"), "\"a\\\"b\\\\c é\"");
  CommandeImap commande("LOGIN ");
  commande.chaine("alice").ajouter(" ").chaine(std::string("pa\r\nss\0", 7));
  ASSERT_EQ(commande.morceaux().size(), 2u);
  EXPECT_EQ(commande.morceaux()[0], "LOGIN \"alice\" {7}");
  EXPECT_EQ(commande.morceaux()[1], std::string("pa\r\nss\0", 7));
}

// --- Scripted transcripts ---

Serveur local(std::uint16_t port) { return {"127.0.0.1", port, "aucune"}; }
IdentifiantsMail mot_de_passe(std::string nom, std::string secret) {
  return {IdentifiantsMail::Sorte::MotDePasse, std::move(nom), std::move(secret)};
}

// Opens a session and drops it on the test's runtime: the error, or empty
// when it opened.
std::string erreur_d_ouverture(Serveur serveur, IdentifiantsMail identifiants, ReglagesConnexion reglages = {}) {
  auto operation = [](Serveur s, IdentifiantsMail i, ReglagesConnexion r) -> asio::awaitable<std::string> {
    auto session = co_await ouvrir_session_imap(std::move(s), std::move(i), std::move(r));
    co_return session ? std::string() : session.error();
  };
  return lancer(operation(std::move(serveur), std::move(identifiants), std::move(reglages)));
}

std::vector<Pas> ouverture(std::string capacites = "IMAP4rev1 AUTH=PLAIN") {
  return {{"", "* OK pret\r\n"},
          {"S0001 CAPABILITY", "* CAPABILITY " + capacites + "\r\nS0001 OK fait\r\n"},
          {"S0002 LOGIN", "S0002 ok connecte\r\n"},
          {"S0003 CAPABILITY",
           "* capability imap4rev1 idle\r\n* CAPABILITY IMAP4rev1 UIDPLUS move\r\nS0003 OK fait\r\n"}};
}

TEST(TranscriptImap, SessionCommandesEtReponses) {
  auto script = ouverture();
  script.push_back({"S0004 SELECT", "* FLAGS (\\Seen)\r\n* 3 exists\r\n* OK [UIDNEXT 812] x\r\nS0004 OK [READ-WRITE]\r\n"});
  script.push_back({"S0005 UID FETCH 40 (UID FLAGS RFC822.SIZE BODY.PEEK[])",
                    "* 12 FETCH (UID 40 BODY[] {5}\r\nab\ncd)\r\n* 13 FETCH (FLAGS (\\Seen) BODY[] {2+}\r\nzz)\r\n"
                    "* 14 FETCH (UID 41 BODY[] {x})\r\nS0005 OK\r\n"});
  script.push_back({"S0006 UID SEARCH ALL", "* SEARCH 9 3 x 3\r\n* SEARCH\r\n* SEARCH 1\r\nS0006 OK\r\n"});
  script.push_back({"S0007 UID STORE", "S0007 NO [CANNOT] refusé  \r\n"});
  ServeurScripte serveur(std::move(script));
  lancer([&]() -> asio::awaitable<int> {
    auto session = co_await ouvrir_session_imap(local(serveur.port()), mot_de_passe("alice", "p\"a\\ss"));
    EXPECT_TRUE(session) << session.error();
    if (!session) co_return 0;
    EXPECT_EQ(session->capacites(), (std::vector<std::string>{"IMAP4REV1", "UIDPLUS", "MOVE"}));
    auto etat = co_await selectionner_dossier(*session, "INBOX");
    EXPECT_TRUE(etat);
    EXPECT_EQ(etat->existants, 3u);
    EXPECT_EQ(etat->prochain, 812u);
    EXPECT_EQ(etat->validite, 0u);
    const std::vector<std::uint64_t> liste1{40};
    auto messages = co_await recuperer_messages(*session, liste1, true);
    EXPECT_TRUE(messages);
    EXPECT_EQ(messages->size(), 2u);
    EXPECT_EQ(messages->at(0).uid, 40u);
    EXPECT_EQ(messages->at(0).corps, "ab\ncd");
    EXPECT_EQ(messages->at(1).uid, 41u);
    auto uids = co_await chercher_uid(*session, "ALL");
    const std::vector<std::uint64_t> attendus{1, 3, 3, 9};
    EXPECT_EQ(uids, attendus);
    const std::vector<std::uint64_t> liste2{1};
    auto refus = co_await changer_drapeaux(*session, liste2, "\\Seen", true);
    EXPECT_FALSE(refus);
    EXPECT_EQ(refus.error(), "NO [CANNOT] refusé");
    co_return 0;
  }());
  const auto recues = serveur.recues();
  ASSERT_GE(recues.size(), 4u);
  EXPECT_EQ(recues[0], "S0001 CAPABILITY");
  EXPECT_EQ(recues[1], "S0002 LOGIN \"alice\" \"p\\\"a\\\\ss\"");
  EXPECT_EQ(recues[3], "S0004 SELECT \"INBOX\"");
}

TEST(TranscriptImap, EchecsALOuverture) {
  struct Cas {
    const char* nom;
    std::vector<Pas> script;
    IdentifiantsMail identifiants;
    std::string erreur;
  };
  const std::string trop_long(taille_max_ligne + 10, 'a');
  const std::vector<Cas> cas = {
      {"accueil BYE", {{"", "* BYE occupé\r\n"}}, mot_de_passe("a", "b"), "127.0.0.1 refuse la connexion"},
      {"LOGINDISABLED",
       {{"", "* OK\r\n"}, {"S0001 CAPABILITY", "* CAPABILITY IMAP4rev1 LOGINDISABLED\r\nS0001 OK\r\n"}},
       mot_de_passe("a", "b"),
       "127.0.0.1 n'accepte pas de mot de passe ici"},
      {"mot de passe refusé",
       {{"", "* OK\r\n"},
        {"S0001 CAPABILITY", "S0001 OK\r\n"},
        {"S0002 LOGIN", "S0002 NO [AUTHENTICATIONFAILED] Authentication failed.\r\n"}},
       mot_de_passe("a", "b"),
       "identifiants refusés par 127.0.0.1 (NO [AUTHENTICATIONFAILED] Authentication failed.)"},
      {"défi d'erreur XOAUTH2",
       {{"", "* OK\r\n"},
        {"S0001 CAPABILITY", "S0001 OK\r\n"},
        {"S0002 AUTHENTICATE XOAUTH2 ", "+ eyJzdGF0dXMiOiI0MDEifQ==\r\n"},
        {"\n", "S0002 NO jeton refusé\r\n"}},
       {IdentifiantsMail::Sorte::Jeton, "alice", "jeton"},
       "connexion refusée par 127.0.0.1 (NO jeton refusé)"},
      {"littéral de 2^63 octets", {{"", "* OK {9223372036854775808}\r\n"}}, mot_de_passe("a", "b"),
       "connexion à 127.0.0.1 coupée (réponse trop longue)"},
      {"ligne sans fin", {{"", "* OK " + trop_long}}, mot_de_passe("a", "b"),
       "connexion à 127.0.0.1 coupée (réponse trop longue)"},
      {"littéral coupé", {{"", "* OK {10}\r\nabc", false, true}}, mot_de_passe("a", "b"),
       "connexion à 127.0.0.1 coupée (early eof)"},
      {"fermée avant l'accueil", {{"", "", false, true}}, mot_de_passe("a", "b"), "connexion à 127.0.0.1 fermée"},
  };
  for (const auto& c : cas) {
    ServeurScripte serveur(c.script);
    EXPECT_EQ(erreur_d_ouverture(local(serveur.port()), c.identifiants), c.erreur) << c.nom;
    if (std::string_view(c.nom) == "LOGINDISABLED") {
      for (const auto& ligne : serveur.recues()) EXPECT_FALSE(ligne.contains("LOGIN ")) << ligne;
    }
    if (std::string_view(c.nom) == "défi d'erreur XOAUTH2") {
      const auto recues = serveur.recues();
      ASSERT_EQ(recues.size(), 3u);
      EXPECT_EQ(recues[1], "S0002 AUTHENTICATE XOAUTH2 " + jeton_xoauth2("alice", "jeton"));
      EXPECT_EQ(recues[2], "");
    }
  }
}

TEST(TranscriptImap, ServeurMuetApresLAccueil) {
  ServeurScripte serveur({{"", "* OK\r\n"}, {"jamais", ""}});
  ReglagesConnexion reglages;
  reglages.delais.ligne = std::chrono::milliseconds(200);
  EXPECT_EQ(erreur_d_ouverture(local(serveur.port()), mot_de_passe("a", "b"), reglages), "127.0.0.1 ne répond plus");
}

TEST(TranscriptImap, AttenteAvecDelaiPropreALaPremiereLigne) {
  auto script = ouverture();
  script.push_back({"jamais", ""});
  ServeurScripte serveur(std::move(script));
  lancer([&]() -> asio::awaitable<int> {
    auto session = co_await ouvrir_session_imap(local(serveur.port()), mot_de_passe("a", "b"));
    EXPECT_TRUE(session);
    if (!session) co_return 0;
    // The line limit stays 45 s; this wait gives up after its own 100 ms.
    auto rien = co_await lire_reponse_imap(*session, std::chrono::milliseconds(100));
    EXPECT_FALSE(rien);
    if (!rien) {
      EXPECT_EQ(rien.error(), "127.0.0.1 ne répond plus");
    }
    co_return 0;
  }());
}

TEST(TranscriptImap, MotDePasseAvecFinDeLigneEnLitteral) {
  ServeurScripte serveur({{"", "* OK\r\n"},
                          {"S0001 CAPABILITY", "S0001 OK\r\n"},
                          {"S0002 LOGIN \"alice\" {8}", "+ go\r\n"},
                          {"S9 ss", "S0002 NO non\r\n"}});
  EXPECT_EQ(erreur_d_ouverture(local(serveur.port()), mot_de_passe("alice", "a\r\nS9 ss")),
            "identifiants refusés par 127.0.0.1 (NO non)");
  // The password's line end never became a command of its own.
  const auto recues = serveur.recues();
  ASSERT_EQ(recues.size(), 4u);
  EXPECT_EQ(recues[2], "a");
  EXPECT_EQ(recues[3], "S9 ss");
}

TEST(TranscriptImap, OctetsInjectesApresStarttlsJamaisLusDansTls) {
  const auto* banc = banc_mail();
  if (!banc) ORVATH_ABSENT() << essais::banc_mail_absent();
  ServeurScripte serveur({{"", "* OK\r\n"},
                          {"S0001 STARTTLS", "S0001 OK go\r\n* BYE injecte\r\nS0002 NO injecte\r\n", true},
                          {"S0002 CAPABILITY", "* CAPABILITY IMAP4rev1\r\nS0002 OK\r\n"},
                          {"S0003 LOGIN", "S0003 OK\r\n"},
                          {"S0004 CAPABILITY", "* CAPABILITY IMAP4rev1 X-APRES\r\nS0004 OK\r\n"}});
  const Serveur adresse{"127.0.0.1", serveur.port(), "starttls"};
  const auto reglages = banc->reglages();
  lancer([&]() -> asio::awaitable<int> {
    auto session = co_await ouvrir_session_imap(adresse, mot_de_passe("a", "b"), reglages);
    EXPECT_TRUE(session) << session.error();
    if (session) {
      EXPECT_EQ(session->capacites(), (std::vector<std::string>{"IMAP4REV1", "X-APRES"}));
    }
    co_return 0;
  }());
}

// --- Against dovecot ---

std::string boite_unique(std::string_view prefixe) {
  static std::atomic<int> compteur = 0;
  return fmt::format("{}-{}", prefixe, ++compteur);
}

TEST(DovecotImap, ConnexionsParMotDePasseEtJeton) {
  const auto* banc = banc_mail();
  if (!banc) ORVATH_ABSENT() << essais::banc_mail_absent();
  struct Cas {
    const char* nom;
    Serveur serveur;
    IdentifiantsMail identifiants;
    std::string erreur;  // empty: logged in
  };
  const std::vector<Cas> cas = {
      {"TLS", {"127.0.0.1", banc->imaps, "tls"}, mot_de_passe("alice", banc->mot_de_passe_alice), ""},
      {"STARTTLS", {"localhost", banc->imap, "starttls"}, mot_de_passe("bob", banc->mot_de_passe_bob), ""},
      {"XOAUTH2", {"127.0.0.1", banc->imaps, "tls"}, {IdentifiantsMail::Sorte::Jeton, "alice", banc->jeton}, ""},
      {"jeton refusé",
       {"127.0.0.1", banc->imaps, "tls"},
       {IdentifiantsMail::Sorte::Jeton, "alice", "jeton-perime"},
       "connexion refusée par 127.0.0.1 (NO "},
      {"mot de passe faux",
       {"127.0.0.1", banc->imaps, "tls"},
       mot_de_passe("alice", "faux"),
       "identifiants refusés par 127.0.0.1 (NO "},
  };
  for (const auto& c : cas) {
    lancer([&]() -> asio::awaitable<int> {
      auto session = co_await ouvrir_session_imap(c.serveur, c.identifiants, banc->reglages());
      if (c.erreur.empty()) {
        EXPECT_TRUE(session) << c.nom << " : " << session.error();
        if (!session) co_return 0;
        EXPECT_TRUE(session->a_la_capacite("UIDPLUS")) << c.nom;
        auto etat = co_await selectionner_dossier(*session, "INBOX");
        EXPECT_TRUE(etat) << c.nom;
        co_await fermer_session_imap(*session);
      } else {
        EXPECT_FALSE(session) << c.nom;
        if (!session) {
          EXPECT_TRUE(session.error().starts_with(c.erreur)) << c.nom << " : " << session.error();
        }
      }
      co_return 0;
    }());
  }
}

asio::awaitable<std::expected<SessionImap, std::string>> session_alice(const essais::BancMail& banc,
                                                                      std::string hote = "127.0.0.1") {
  // Arguments built before the co_await: g++ 12 destroys a braced
  // temporary of a co_await expression twice.
  Serveur serveur{std::move(hote), banc.imaps, "tls"};
  co_return co_await ouvrir_session_imap(std::move(serveur), mot_de_passe("alice", banc.mot_de_passe_alice),
                                         banc.reglages());
}

TEST(DovecotImap, AjoutSelectionRechercheDrapeauxCorpsEtEffacement) {
  const auto* banc = banc_mail();
  if (!banc) ORVATH_ABSENT() << essais::banc_mail_absent();
  const std::string boite = boite_unique("Essai");
  const std::vector<std::string> corps = {
      "Subject: un\r\n\r\n.ligne qui commence par un point\r\n..et deux\r\n",
      "Subject: deux\r\n\r\nbinaire \x01\x02\xff et fin sans saut",
      std::string("Subject: trois\r\n\r\n") + std::string(200'000, 'x') + "\r\n",
  };
  lancer([&]() -> asio::awaitable<int> {
    auto session = co_await session_alice(*banc);
    EXPECT_TRUE(session) << session.error();
    if (!session) co_return 0;
    CommandeImap creer("CREATE ");
    creer.chaine(boite);
    EXPECT_TRUE(co_await commande_imap(*session, std::move(creer)));
    for (const auto& c : corps) EXPECT_TRUE(co_await ajouter_message(*session, boite, "\\Draft", c));
    auto absente = co_await ajouter_message(*session, "Inexistante", "", "x");
    EXPECT_FALSE(absente);
    if (!absente) {
      EXPECT_TRUE(absente.error().starts_with("NO ")) << absente.error();
    }

    auto etat = co_await selectionner_dossier(*session, boite);
    EXPECT_TRUE(etat);
    EXPECT_EQ(etat->existants, 3u);
    EXPECT_EQ(etat->prochain, 4u);
    EXPECT_NE(etat->validite, 0u);
    auto tous = co_await chercher_uid(*session, "ALL");
    EXPECT_EQ(tous, (std::vector<std::uint64_t>{1, 2, 3}));
    const std::vector<std::uint64_t> liste3{1, 2, 3};
    auto messages = co_await recuperer_messages(*session, liste3, true);
    EXPECT_TRUE(messages);
    EXPECT_EQ(messages->size(), 3u);
    for (std::size_t i = 0; i < std::min<std::size_t>(3, messages->size()); ++i) {
      EXPECT_EQ((*messages)[i].uid, i + 1);
      EXPECT_EQ((*messages)[i].corps, corps[i]) << i;
      EXPECT_EQ((*messages)[i].taille, corps[i].size()) << i;
      EXPECT_FALSE(std::ranges::count((*messages)[i].drapeaux, std::string("\\Seen")) != 0) << "BODY.PEEK laisse \\Seen";
    }
    const std::vector<std::uint64_t> liste4{1, 3};
    EXPECT_TRUE(co_await changer_drapeaux(*session, liste4, "\\Seen \\Flagged", true));
    const std::vector<std::uint64_t> liste5{3};
    EXPECT_TRUE(co_await changer_drapeaux(*session, liste5, "\\Draft", false));
    const std::vector<std::uint64_t> liste6{};
    EXPECT_TRUE(co_await changer_drapeaux(*session, liste6, "\\Seen", true));
    const std::vector<std::uint64_t> liste7{1, 2, 3};
    auto drapeaux = co_await recuperer_messages(*session, liste7, false);
    EXPECT_TRUE(drapeaux);
    if (drapeaux && drapeaux->size() == 3) {
      // Sorted, without the session-dependent \Recent.
      auto trie = [](std::vector<std::string> v) {
        std::erase(v, "\\Recent");
        std::ranges::sort(v);
        return v;
      };
      EXPECT_EQ(trie((*drapeaux)[0].drapeaux), (std::vector<std::string>{"\\Draft", "\\Flagged", "\\Seen"}));
      EXPECT_EQ(trie((*drapeaux)[2].drapeaux), (std::vector<std::string>{"\\Flagged", "\\Seen"}));
      EXPECT_TRUE((*drapeaux)[1].corps.empty());
    }
    auto lu1 = co_await chercher_uid(*session, "SEEN");
    EXPECT_EQ(lu1, (std::vector<std::uint64_t>{1, 3}));
    const std::vector<std::uint64_t> liste8{2};
    EXPECT_TRUE(co_await effacer_messages(*session, liste8));
    auto lu2 = co_await chercher_uid(*session, "ALL");
    EXPECT_EQ(lu2, (std::vector<std::uint64_t>{1, 3}));
    auto inconnue = co_await selectionner_dossier(*session, "Nulle-part");
    EXPECT_FALSE(inconnue);
    co_return 0;
  }());
}

TEST(DovecotImap, SansUidplusRienDAutruiNEstEfface) {
  const auto* banc = banc_mail();
  if (!banc) ORVATH_ABSENT() << essais::banc_mail_absent();
  const std::string boite = boite_unique("SansUidplus");
  lancer([&]() -> asio::awaitable<int> {
    auto autre = co_await session_alice(*banc);  // another client, with UIDPLUS
    auto nous = co_await session_alice(*banc, "127.0.0.5");
    EXPECT_TRUE(autre && nous);
    if (!autre || !nous) co_return 0;
    EXPECT_FALSE(nous->a_la_capacite("UIDPLUS"));
    CommandeImap creer("CREATE ");
    creer.chaine(boite);
    EXPECT_TRUE(co_await commande_imap(*autre, std::move(creer)));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(co_await ajouter_message(*autre, boite, "", "Subject: x\r\n\r\ny\r\n"));
    EXPECT_TRUE(co_await selectionner_dossier(*autre, boite));
    EXPECT_TRUE(co_await selectionner_dossier(*nous, boite));
    const std::vector<std::uint64_t> liste9{1};
    EXPECT_TRUE(co_await changer_drapeaux(*autre, liste9, "\\Deleted", true));

    const std::vector<std::uint64_t> liste10{2};
    EXPECT_TRUE(co_await effacer_messages(*nous, liste10));
    auto lu3 = co_await chercher_uid(*nous, "ALL");
    EXPECT_EQ(lu3, (std::vector<std::uint64_t>{1, 2, 3}))
        << "le message marqué par l'autre client reste";
    auto lu4 = co_await chercher_uid(*nous, "DELETED");
    EXPECT_EQ(lu4, (std::vector<std::uint64_t>{1, 2}));

    const std::vector<std::uint64_t> liste11{1};
    EXPECT_TRUE(co_await changer_drapeaux(*autre, liste11, "\\Deleted", false));
    const std::vector<std::uint64_t> liste12{2};
    EXPECT_TRUE(co_await effacer_messages(*nous, liste12));
    auto lu5 = co_await chercher_uid(*nous, "ALL");
    EXPECT_EQ(lu5, (std::vector<std::uint64_t>{1, 3}));
    co_return 0;
  }());
}

TEST(DovecotImap, NomEnUtf7ModifieRelu) {
  const auto* banc = banc_mail();
  if (!banc) ORVATH_ABSENT() << essais::banc_mail_absent();
  lancer([&]() -> asio::awaitable<int> {
    auto session = co_await session_alice(*banc);
    EXPECT_TRUE(session);
    if (!session) co_return 0;
    EXPECT_TRUE(co_await commande_imap(*session, CommandeImap("CREATE \"&AMk-t&AOk- &- Hiver\"")));
    auto liste = co_await commande_imap(*session, CommandeImap("LIST \"\" \"*\""));
    EXPECT_TRUE(liste);
    bool trouve = false;
    for (const auto& reponse : liste.value_or(std::vector<std::string>{})) {
      std::size_t position = std::string_view("* LIST").size();
      std::vector<ValeurImap> valeurs;
      while (auto v = lire_valeur_imap(reponse, position)) valeurs.push_back(std::move(*v));
      if (valeurs.size() == 3) trouve = trouve || decoder_nom_de_dossier(*valeur_en_texte(valeurs[2])) == "Été & Hiver";
    }
    EXPECT_TRUE(trouve);
    co_return 0;
  }());
}

}  // namespace
}  // namespace orvath::coeur::mail
