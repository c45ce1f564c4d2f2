// The SMTP client: the DATA payload and the envelope check, the replies and
// transcripts that real servers will not play (scripted), and delivery
// through the bench's real SMTP servers on their STARTTLS and TLS ports.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "coeur/app/mail/smtp.hpp"
#include "coeur/app/mail/tests/banc_mail.hpp"
#include "tests/soutien/absent.hpp"

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::coeur::mail {
namespace {

using essais::banc_mail;
using essais::lancer;
using essais::ServeurScripte;
using Pas = ServeurScripte::Pas;

TEST(CorpsSmtp, FinsDeLigneEtPoints) {
  struct Cas {
    std::string message, corps;
  };
  for (const auto& cas : {Cas{"", "\r\n.\r\n"}, Cas{"a\nb", "a\r\nb\r\n.\r\n"}, Cas{".a\r\n.\n..b\r\n", "..a\r\n..\r\n...b\r\n.\r\n"},
                          Cas{"x\ry\r\n", "x\ry\r\n.\r\n"}, Cas{"fin.\r\n.", "fin.\r\n..\r\n.\r\n"}}) {
    EXPECT_EQ(preparer_corps_smtp(cas.message), cas.corps) << cas.message;
  }
}

TEST(CorpsSmtp, AdressesDEnveloppe) {
  EXPECT_TRUE(verifier_adresse_smtp("alice@exemple.fr"));
  for (const char* adresse : {"sans-arobase", "a@b>\r\nRCPT TO:<c@d", "a b@c", "<a@b", "a@b\n", "a\r@b"}) {
    auto refus = verifier_adresse_smtp(adresse);
    ASSERT_FALSE(refus) << adresse;
    EXPECT_TRUE(refus.error().starts_with("adresse invalide : ")) << adresse;
  }
  EXPECT_FALSE(verifier_adresse_smtp(std::string("a@b\0c", 5)));
}

Serveur local(std::uint16_t port) { return {"127.0.0.1", port, "aucune"}; }
IdentifiantsMail mot_de_passe(std::string nom, std::string secret) {
  return {IdentifiantsMail::Sorte::MotDePasse, std::move(nom), std::move(secret)};
}

std::expected<void, std::string> envoyer(const Serveur& serveur, IdentifiantsMail identifiants,
                                         std::vector<std::string> destinataires, std::string message,
                                         ReglagesConnexion reglages = {}) {
  return lancer(dialogue_smtp(serveur, std::move(identifiants), "alice@exemple.fr", std::move(destinataires),
                              std::move(message), std::move(reglages)));
}

TEST(TranscriptSmtp, ReponsesEtMethodesDAuthentification) {
  struct Cas {
    const char* nom;
    std::string ehlo;
    std::vector<std::string> attendues;  // the authentication lines
  };
  const std::string plain = "AUTH PLAIN " + base64_du_texte(std::string("\0alice\0secret", 13));
  const std::vector<Cas> cas = {
      {"LOGIN seul", "250-serveur\r\n250-auth login\r\n250 SIZE 10\r\n",
       {"AUTH LOGIN", base64_du_texte("alice"), base64_du_texte("secret")}},
      {"LOGIN et PLAIN", "250-serveur\r\n250 AUTH LOGIN PLAIN\r\n", {plain}},
      {"plain dans un autre mot", "250-serveur\r\n250-X-EXPLAINED\r\n250 AUTH LOGIN\r\n", {plain}},
      {"aucune méthode", "250 serveur\r\n", {plain}},
  };
  for (const auto& c : cas) {
    std::vector<Pas> script = {{"", "220 pret\r\n"}, {"EHLO orvath", c.ehlo}};
    for (std::size_t i = 0; i < c.attendues.size(); ++i) {
      script.push_back({c.attendues[i], i + 1 < c.attendues.size() ? "334 x\r\n" : "235 ok\r\n"});
    }
    script.push_back({"MAIL FROM:<alice@exemple.fr>", "250 ok\r\n"});
    script.push_back({"RCPT TO:<bob@exemple.fr>", "251 transmis\r\n"});
    script.push_back({"DATA", "354 allez\r\n"});
    script.push_back({".", "250 recu\r\n"});
    script.push_back({"QUIT", "500 non\r\n"});
    ServeurScripte serveur(std::move(script));
    auto envoi = envoyer(local(serveur.port()), mot_de_passe("alice", "secret"), {"bob@exemple.fr"}, "corps");
    EXPECT_TRUE(envoi) << c.nom << " : " << envoi.error();
    const auto recues = serveur.recues();
    ASSERT_GE(recues.size(), 1 + c.attendues.size()) << c.nom;
    for (std::size_t i = 0; i < c.attendues.size(); ++i) EXPECT_EQ(recues[1 + i], c.attendues[i]) << c.nom;
  }
}

TEST(TranscriptSmtp, Echecs) {
  struct Cas {
    const char* nom;
    std::vector<Pas> script;
    std::string erreur;
    std::size_t lignes_recues;  // what the client sent before it stopped
  };
  const std::vector<Cas> cas = {
      {"accueil 554", {{"", "554 non merci\r\n"}}, "127.0.0.1 refuse la connexion (554)", 0},
      {"ligne trop courte", {{"", "\r\n"}}, "connexion à 127.0.0.1 fermée", 0},
      {"code illisible", {{"", "2x0 bonjour\r\n"}}, "réponse illisible de 127.0.0.1", 0},
      {"ligne sans fin", {{"", "220-" + std::string(taille_max_ligne, 'a')}},
       "connexion à 127.0.0.1 coupée (réponse trop longue)", 0},
      {"mot de passe refusé",
       {{"", "220 x\r\n"}, {"EHLO", "250 AUTH PLAIN\r\n"}, {"AUTH PLAIN", "535 5.7.8 non\r\n"}},
       "identifiants refusés (127.0.0.1 : 535 5.7.8 non)", 2},
      {"second destinataire refusé",
       {{"", "220 x\r\n"},
        {"EHLO", "250 AUTH PLAIN\r\n"},
        {"AUTH PLAIN", "235 ok\r\n"},
        {"MAIL FROM", "250 ok\r\n"},
        {"RCPT TO:<un@x.fr>", "250 ok\r\n"},
        {"RCPT TO:<deux@x.fr>", "550 5.1.1 inconnu\r\n"},
        {"jamais", ""}},
       "destinataire refusé : deux@x.fr (127.0.0.1 : 550 5.1.1 inconnu)", 5},
      {"message refusé",
       {{"", "220 x\r\n"},
        {"EHLO", "250 AUTH PLAIN\r\n"},
        {"AUTH PLAIN", "235 ok\r\n"},
        {"MAIL FROM", "250 ok\r\n"},
        {"RCPT TO", "250 ok\r\n"},
        {"RCPT TO", "250 ok\r\n"},
        {"RCPT TO", "250 ok\r\n"},
        {"DATA", "354 go\r\n"},
        {".", "554-5.7.1 refus\r\n554 politique\r\n"}},
       "envoi refusé par 127.0.0.1 : 554 5.7.1 refus\npolitique", 0},
  };
  for (const auto& c : cas) {
    ServeurScripte serveur(c.script);
    auto envoi = envoyer(local(serveur.port()), mot_de_passe("a", "b"), {"un@x.fr", "deux@x.fr", "trois@x.fr"}, "m");
    ASSERT_FALSE(envoi) << c.nom;
    EXPECT_EQ(envoi.error(), c.erreur) << c.nom;
    if (c.lignes_recues != 0) {
      const auto recues = serveur.recues();
      EXPECT_EQ(recues.size(), c.lignes_recues) << c.nom;
      for (const auto& ligne : recues) EXPECT_FALSE(ligne == "DATA" || ligne.contains("trois")) << c.nom;
    }
  }
}

TEST(TranscriptSmtp, DefiXoauth2EtSilence) {
  {
    ServeurScripte serveur({{"", "220 x\r\n"},
                            {"EHLO", "250 AUTH XOAUTH2\r\n"},
                            {"AUTH XOAUTH2 ", "334 eyJzdGF0dXMiOiI0MDEifQ==\r\n"},
                            {"\n", "535 non\r\n"}});
    auto envoi = envoyer(local(serveur.port()), {IdentifiantsMail::Sorte::Jeton, "alice", "jeton"}, {"b@x.fr"}, "m");
    ASSERT_FALSE(envoi);
    EXPECT_EQ(envoi.error(), "connexion refusée par 127.0.0.1");
    const auto recues = serveur.recues();
    ASSERT_EQ(recues.size(), 3u);
    EXPECT_EQ(recues[1], "AUTH XOAUTH2 " + jeton_xoauth2("alice", "jeton"));
    EXPECT_EQ(recues[2], "");
  }
  {
    ServeurScripte serveur({{"", "220 x\r\n"},
                            {"EHLO", "250 x\r\n"},
                            {"AUTH PLAIN", "235 ok\r\n"},
                            {"MAIL FROM", "250 ok\r\n"},
                            {"RCPT TO", "250 ok\r\n"},
                            {"DATA", "354 go\r\n"},
                            {"jamais", ""}});
    ReglagesConnexion reglages;
    reglages.delais.ligne = std::chrono::milliseconds(200);
    auto envoi = envoyer(local(serveur.port()), mot_de_passe("a", "b"), {"b@x.fr"}, "m", reglages);
    ASSERT_FALSE(envoi);
    EXPECT_EQ(envoi.error(), "127.0.0.1 ne répond plus");
  }
}

TEST(TranscriptSmtp, OctetsInjectesApresStarttlsJamaisLusDansTls) {
  const auto* banc = banc_mail();
  if (!banc) ORVATH_ABSENT() << essais::banc_mail_absent();
  ServeurScripte serveur({{"", "220 x\r\n"},
                          {"EHLO orvath", "250 STARTTLS\r\n"},
                          {"STARTTLS", "220 go\r\n250 AUTH LOGIN\r\n", true},
                          {"EHLO orvath", "250-x\r\n250 AUTH PLAIN\r\n"},
                          {"AUTH PLAIN", "235 ok\r\n"},
                          {"QUIT", "221 au revoir\r\n"}});
  auto test = lancer(tester_smtp({"127.0.0.1", serveur.port(), "starttls"}, mot_de_passe("a", "b"), banc->reglages()));
  ASSERT_TRUE(test) << test.error();
}

TEST(SmtpReel, DeuxPortsPointsEtCopieCachee) {
  const auto* banc = banc_mail();
  if (!banc) ORVATH_ABSENT() << essais::banc_mail_absent();
  const std::string message =
      "From: alice@exemple.fr\r\nTo: bob@exemple.fr\r\nSubject: points\r\n\r\n.premiere\r\n..deuxieme\r\n.\r\n"
      "ligne\nnue\r\n. \r\nfin";
  const std::string attendu =
      "From: alice@exemple.fr\r\nTo: bob@exemple.fr\r\nSubject: points\r\n\r\n.premiere\r\n..deuxieme\r\n.\r\n"
      "ligne\r\nnue\r\n. \r\nfin\r\n";
  std::size_t avant = essais::mails_recus().size();
  for (const auto& [securite, port] : {std::pair{"starttls", banc->smtp_starttls}, std::pair{"tls", banc->smtps}}) {
    auto envoi = envoyer({"localhost", port, securite}, mot_de_passe("alice", banc->mot_de_passe_alice),
                         {"bob@exemple.fr", "cache@exemple.fr"}, message, banc->reglages());
    ASSERT_TRUE(envoi) << securite << " : " << envoi.error();
    const auto recus = essais::mails_recus();
    ASSERT_EQ(recus.size(), avant + 1) << securite;
    avant = recus.size();
    EXPECT_EQ(recus.back().de, "alice@exemple.fr");
    EXPECT_EQ(recus.back().pour, (std::vector<std::string>{"bob@exemple.fr", "cache@exemple.fr"}));
    EXPECT_EQ(recus.back().contenu, attendu) << securite;
    EXPECT_FALSE(recus.back().contenu.contains("cache@")) << "la copie cachée n'est dans aucun en-tête";
  }
}

TEST(SmtpReel, IdentifiantsEtJetons) {
  const auto* banc = banc_mail();
  if (!banc) ORVATH_ABSENT() << essais::banc_mail_absent();
  const Serveur serveur{"127.0.0.1", banc->smtps, "tls"};
  auto bon = lancer(tester_smtp(serveur, mot_de_passe("bob", banc->mot_de_passe_bob), banc->reglages()));
  EXPECT_TRUE(bon) << bon.error();
  auto faux = lancer(tester_smtp(serveur, mot_de_passe("bob", "faux"), banc->reglages()));
  ASSERT_FALSE(faux);
  EXPECT_TRUE(faux.error().starts_with("identifiants refusés (127.0.0.1 : 535 ")) << faux.error();
  auto jeton = lancer(tester_smtp(serveur, {IdentifiantsMail::Sorte::Jeton, "alice", banc->jeton}, banc->reglages()));
  EXPECT_TRUE(jeton) << jeton.error();
  auto perime = lancer(tester_smtp(serveur, {IdentifiantsMail::Sorte::Jeton, "alice", "perime"}, banc->reglages()));
  ASSERT_FALSE(perime);
  EXPECT_EQ(perime.error(), "connexion refusée par 127.0.0.1");
  // Clear text is refused before any packet, even towards a real server.
  auto clair = lancer(tester_smtp({"localhost.", banc->smtp_starttls, "aucune"}, mot_de_passe("a", "b")));
  ASSERT_FALSE(clair);
  EXPECT_EQ(clair.error(), "une connexion sans chiffrement n'est permise que vers cet ordinateur");
}

}  // namespace
}  // namespace orvath::coeur::mail
