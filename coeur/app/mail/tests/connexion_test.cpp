// The mail connection: the security modes, the rule that keeps clear text
// on this computer, and the certificate check against the real dovecot of
// the test bench (its authority trusted for this run only), with the bad
// certificates it serves and the silent or closing servers of the script.

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <fmt/format.h>

#include "coeur/app/mail/connexion.hpp"
#include "coeur/app/mail/tests/banc_mail.hpp"
#include "coeur/fil/tests/executer.hpp"
#include "tests/soutien/absent.hpp"

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::coeur::mail {
namespace {

using essais::lancer;
using essais::banc_mail;
using essais::ServeurScripte;

// Opens and drops a connection on a runtime of the test's thread (a
// connection never outlives its runtime); whether it is encrypted.
std::expected<bool, std::string> ouvrir(std::string hote, std::uint16_t port, ModeDeSecurite mode,
                                        ReglagesConnexion reglages) {
  auto operation = [](std::string h, std::uint16_t p, ModeDeSecurite m,
                      ReglagesConnexion r) -> boost::asio::awaitable<std::expected<bool, std::string>> {
    auto connexion = co_await ouvrir_connexion_mail(std::move(h), p, m, std::move(r));
    if (!connexion) co_return std::unexpected(std::move(connexion.error()));
    co_return connexion->chiffree();
  };
  return lancer(operation(std::move(hote), port, mode, std::move(reglages)));
}

TEST(ModeDeSecurite, SeulsLesDeuxMotsExactsChoisissentAutreChoseQueTls) {
  EXPECT_EQ(mode_de_securite("aucune"), ModeDeSecurite::Aucune);
  EXPECT_EQ(mode_de_securite("starttls"), ModeDeSecurite::Starttls);
  for (const char* texte : {"tls", "", "AUCUNE", "StartTLS", "ssl", " aucune"}) {
    EXPECT_EQ(mode_de_securite(texte), ModeDeSecurite::Tls) << texte;
  }
}

TEST(ConnexionMail, SansChiffrementSeulementVersCetOrdinateur) {
  // Refused at once: nothing listens on port 1, so a socket opened by
  // mistake would give another text.
  for (const char* hote : {"LOCALHOST", "127.0.0.2", "localhost.", "exemple.fr", "0:0:0:0:0:0:0:1", ""}) {
    auto connexion = ouvrir(hote, 1, ModeDeSecurite::Aucune, {});
    ASSERT_FALSE(connexion) << hote;
    EXPECT_EQ(connexion.error(), "une connexion sans chiffrement n'est permise que vers cet ordinateur") << hote;
  }
  ServeurScripte serveur({{"", "", false, false}});
  for (const char* hote : {"127.0.0.1", "localhost"}) {
    ServeurScripte s({{"", "", false, false}});
    auto connexion = ouvrir(hote, s.port(), ModeDeSecurite::Aucune, {});
    ASSERT_TRUE(connexion) << hote << " : " << connexion.error();
    EXPECT_FALSE(*connexion);
  }
}

TEST(ConnexionMail, PortFermeDonneImpossibleDeJoindre) {
  boost::asio::io_context contexte;
  boost::asio::ip::tcp::acceptor ecoute(contexte, {boost::asio::ip::make_address("127.0.0.1"), 0});
  const auto port = ecoute.local_endpoint().port();
  ecoute.close();
  auto connexion = ouvrir("127.0.0.1", port, ModeDeSecurite::Starttls, {});
  ASSERT_FALSE(connexion);
  EXPECT_TRUE(connexion.error().starts_with(fmt::format("impossible de joindre 127.0.0.1:{} (", port))) << connexion.error();
}

TEST(ConnexionTls, CertificatsDuBanc) {
  const auto* banc = banc_mail();
  if (!banc) ORVATH_ABSENT() << essais::banc_mail_absent();
  struct Cas {
    const char* hote;
    const char* raison;  // empty: the handshake succeeds
  };
  for (const auto& cas : {Cas{"127.0.0.1", ""}, Cas{"localhost", ""}, Cas{"::1", ""}, Cas{"[::1]", ""},
                          Cas{"127.0.0.2", "IP address mismatch"}, Cas{"127.0.0.3", "certificate has expired"},
                          Cas{"127.0.0.4", "self-signed certificate"}}) {
    auto connexion = ouvrir(cas.hote, banc->imaps, ModeDeSecurite::Tls, banc->reglages());
    if (std::string_view(cas.raison).empty()) {
      ASSERT_TRUE(connexion) << cas.hote << " : " << connexion.error();
      EXPECT_TRUE(*connexion);
    } else {
      ASSERT_FALSE(connexion) << cas.hote;
      EXPECT_EQ(connexion.error(), fmt::format("la connexion chiffrée à {} a échoué ({})", cas.hote, cas.raison));
    }
  }
  // The system's anchors do not know this run's authority.
  auto systeme = ouvrir("127.0.0.1", banc->imaps, ModeDeSecurite::Tls, {});
  ASSERT_FALSE(systeme);
  EXPECT_TRUE(systeme.error().starts_with("la connexion chiffrée à 127.0.0.1 a échoué (")) << systeme.error();
}

TEST(ConnexionTls, NomInvalideEtConnexionDejaChiffree) {
  const auto* banc = banc_mail();
  if (!banc) ORVATH_ABSENT() << essais::banc_mail_absent();
  const auto reglages = banc->reglages();
  lancer([&]() -> boost::asio::awaitable<int> {
    auto claire = co_await ouvrir_connexion_mail("127.0.0.1", banc->imap, ModeDeSecurite::Starttls, reglages);
    EXPECT_TRUE(claire);
    if (!claire) co_return 0;
    auto refus = co_await connexion_tls_mail(std::move(*claire), "nom invalide", reglages);
    EXPECT_FALSE(refus);
    if (!refus) {
      EXPECT_EQ(refus.error(), "nom de serveur invalide : nom invalide");
    }

    auto chiffree = co_await ouvrir_connexion_mail("127.0.0.1", banc->imaps, ModeDeSecurite::Tls, reglages);
    EXPECT_TRUE(chiffree);
    if (!chiffree) co_return 0;
    auto encore = co_await connexion_tls_mail(std::move(*chiffree), "nom invalide", reglages);
    EXPECT_TRUE(encore) << "une connexion chiffrée revient telle quelle";
    if (encore) {
      EXPECT_TRUE(encore->chiffree());
    }
    co_return 0;
  }());
}

TEST(ConnexionTls, ServeurMuetOuQuiFermePendantLaPoignee) {
  const auto* banc = banc_mail();
  if (!banc) ORVATH_ABSENT() << essais::banc_mail_absent();
  auto reglages = banc->reglages();
  reglages.delais.poignee_tls = std::chrono::milliseconds(300);
  {
    // Accepts and reads the client hello, never answers.
    ServeurScripte muet({{"jamais", "", false, false}});
    auto connexion = ouvrir("127.0.0.1", muet.port(), ModeDeSecurite::Tls, reglages);
    ASSERT_FALSE(connexion);
    EXPECT_EQ(connexion.error(), "127.0.0.1 ne répond pas");
  }
  {
    ServeurScripte fermeture({{"", "", false, true}});
    auto connexion = ouvrir("127.0.0.1", fermeture.port(), ModeDeSecurite::Tls, banc->reglages());
    ASSERT_FALSE(connexion);
    EXPECT_EQ(connexion.error(), "la connexion chiffrée à 127.0.0.1 a échoué (tls handshake eof)");
  }
}

}  // namespace
}  // namespace orvath::coeur::mail
