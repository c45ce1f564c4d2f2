// OAuth sign-in and credentials: the PKCE vector of RFC 7636, the form
// encoding, the authorization address, the loopback wait against a
// scripted browser, and the refresh against a local HTTPS token endpoint
// (its 60-second boundary, the kept refresh token and OpenPGP key, and two
// jobs that refresh once).

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/this_coro.hpp>

#include <thread>

#include "coeur/app/mail/oauth.hpp"
#include "coeur/app/mail/tests/banc_mail.hpp"
#include "coeur/relais/tests/serveur_https_local.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "tests/soutien/absent.hpp"

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::coeur::mail {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using essais::lancer;
using relais::essais::ServeurHttpsLocal;

TEST(PkceEtFormulaires, VecteurDeLaRfc7636) {
  EXPECT_EQ(defi_pkce("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(PkceEtFormulaires, EncodageEtLecture) {
  EXPECT_EQ(encoder_formulaire("a b/é~-._Z9+"), "a%20b%2F%C3%A9~-._Z9%2B");
  using Paires = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(lire_paires_formulaire("code=4%2F0A+b&state=x=y&&vide&%41=%zz%e9"),
            (Paires{{"code", "4/0A b"}, {"state", "x=y"}, {"vide", ""}, {"%41", "%zz\xEF\xBF\xBD"}}));
}

TEST(PkceEtFormulaires, AdresseDAutorisation) {
  std::uint8_t suivant = 0;
  const TirageAleatoire tirage = [&](std::span<std::uint8_t> octets) {
    for (auto& o : octets) o = suivant++;
  };
  const auto google = *fournisseur_oauth("google");
  const auto debut = adresse_d_autorisation(google, "client id", "http://127.0.0.1:5000/", "a+b@exemple.fr", tirage);
  EXPECT_EQ(debut.verificateur.size(), 64u);
  EXPECT_EQ(debut.etat.size(), 22u);
  EXPECT_EQ(debut.verificateur.substr(0, 4), "AAEC");
  EXPECT_EQ(debut.adresse,
            google.adresse_d_autorisation + "?response_type=code&client_id=client%20id&redirect_uri=http%3A%2F%2F127.0.0.1"
                "%3A5000%2F&scope=https%3A%2F%2Fmail.google.com%2F&code_challenge=" + defi_pkce(debut.verificateur) +
                "&code_challenge_method=S256&state=" + debut.etat + "&login_hint=a%2Bb%40exemple.fr"
                "&access_type=offline&prompt=consent");
  const auto microsoft = adresse_d_autorisation(*fournisseur_oauth("microsoft"), "c", "r", "a@b", tirage);
  EXPECT_FALSE(microsoft.adresse.contains("prompt=consent"));
  EXPECT_TRUE(microsoft.adresse.contains("offline_access"));
  EXPECT_NE(adresse_d_autorisation(google, "c", "r", "a").etat, adresse_d_autorisation(google, "c", "r", "a").etat);
}

// A browser: one HTTP request on its own connection, the whole answer.
std::string naviguer(std::uint16_t port, const std::string& requete) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_port = htons(port);
  adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval limite{60, 0};
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limite, sizeof limite);
  std::string reponse;
  if (::connect(s, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) == 0) {
    ::send(s, requete.data(), requete.size(), MSG_NOSIGNAL);
    char tampon[4096];
    for (long n; (n = ::recv(s, tampon, sizeof tampon, 0)) > 0;) reponse.append(tampon, static_cast<std::size_t>(n));
  }
  ::close(s);
  return reponse;
}

struct Retour {
  std::expected<relais::JetonOAuth, std::string> resultat = std::unexpected(std::string("pas fini"));
  std::vector<std::string> reponses;
};

// Runs the wait on a listener of its own while the browser sends
// `requetes`, in order.
Retour attendre(const std::vector<std::string>& requetes, FournisseurOAuth fournisseur, ReglagesOAuth reglages) {
  asio::io_context contexte(1);
  tcp::acceptor ecoute(contexte, {asio::ip::make_address("127.0.0.1"), 0});
  const auto port = ecoute.local_endpoint().port();
  Retour retour;
  // Named: the coroutine refers to its lambda until it ends.
  auto attente = [&]() -> asio::awaitable<void> {
    retour.resultat = co_await attendre_retour_oauth(std::move(ecoute), "etat-du-flux", "verificateur",
                                                     "http://127.0.0.1/", "client", fournisseur, reglages);
  };
  asio::co_spawn(contexte, attente(), asio::detached);
  std::thread navigateur([&] {
    for (const auto& r : requetes) retour.reponses.push_back(naviguer(port, r));
  });
  contexte.run();
  navigateur.join();
  return retour;
}

constexpr std::string_view page_attendue =
    "<!doctype html><meta charset=utf-8><title>Orvath</title><p style=\"font-family:sans-serif\">"
    "C'est fait : vous pouvez revenir à Orvath.</p>";

TEST(RetourOAuth, RequetesEgareesPuisErreurDuFournisseur) {
  const auto retour = attendre({"GET /favicon.ico HTTP/1.1\r\nHost: x\r\n\r\n",
                                "GET /?state=etat-du-fluy&code=c HTTP/1.1\r\n\r\n",
                                "GET /?state=etat-du-flux2 HTTP/1.1\r\n\r\n",
                                "GET / HTTP/1.1\r\n\r\n",
                                "GET /?error=access_denied&state=etat-du-flux HTTP/1.1\r\n\r\n"},
                               *fournisseur_oauth("google"), {});
  ASSERT_EQ(retour.reponses.size(), 5u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(retour.reponses[i], "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n") << i;
  }
  EXPECT_EQ(page_attendue.size(), 137u);
  EXPECT_EQ(retour.reponses[4], "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 137\r\n"
                                "Connection: close\r\n\r\n" + std::string(page_attendue));
  ASSERT_FALSE(retour.resultat);
  EXPECT_EQ(retour.resultat.error(), "connexion refusée : access_denied");
}

TEST(RetourOAuth, NavigateurQuiNeVientPas) {
  ReglagesOAuth reglages;
  reglages.attente = std::chrono::milliseconds(300);
  const auto retour = attendre({}, *fournisseur_oauth("google"), reglages);
  ASSERT_FALSE(retour.resultat);
  EXPECT_EQ(retour.resultat.error(), "la connexion n'a pas été faite à temps");
}

TEST(RetourOAuth, CodeEchangeContreLesJetons) {
  if (const auto absent = ServeurHttpsLocal::absent(); !absent.empty()) ORVATH_ABSENT() << absent;
  ServeurHttpsLocal serveur;
  ASSERT_TRUE(serveur.pret());
  serveur.regler("/token", 200, R"({"access_token":"acces","refresh_token":"renouv","expires_in":100})");
  ReglagesOAuth reglages;
  reglages.confiance = serveur.confiance();
  reglages.maintenant_ms = [] { return std::int64_t{1'000'000}; };
  FournisseurOAuth local{"google", "https://x/auth", serveur.adresse() + "/token", "portee"};
  const auto retour = attendre({"GET /?code=4%2F0Ab&state=etat-du-flux HTTP/1.1\r\n\r\n"}, local, reglages);
  ASSERT_TRUE(retour.resultat) << retour.resultat.error();
  EXPECT_EQ(retour.resultat->acces, "acces");
  EXPECT_EQ(retour.resultat->rafraichissement, "renouv");
  EXPECT_EQ(retour.resultat->expiration_ms, 1'100'000);
  const auto journal = serveur.journal();
  ASSERT_EQ(journal.size(), 1u);
  const auto corps = donnees::decoder_base64(*journal[0].trouver("corps_b64")->comme_texte(), donnees::BitsRestants::Toleres);
  ASSERT_TRUE(corps);
  EXPECT_EQ(std::string(corps->begin(), corps->end()),
            "grant_type=authorization_code&code=4%2F0Ab&client_id=client&redirect_uri=http%3A%2F%2F127.0.0.1%2F"
            "&code_verifier=verificateur");
}

// --- Credentials ---

ContexteIdentifiants contexte_local(const ServeurHttpsLocal& serveur, RenouvellementsOAuth* renouvellements,
                                    std::string client = "client-google") {
  ContexteIdentifiants contexte;
  contexte.renouvellements = renouvellements;
  contexte.client = [client](std::string_view) { return client; };
  contexte.fournisseur = [adresse = serveur.adresse()](std::string_view nom) -> std::optional<FournisseurOAuth> {
    return FournisseurOAuth{std::string(nom), "https://x/auth", adresse + "/token", "portee"};
  };
  contexte.confiance = serveur.confiance();
  return contexte;
}

TEST(IdentifiantsDuCompte, MotDePasseEtConnexionsInconnues) {
  Secret secret;
  secret.motDePasse = "mdp";
  auto bon = lancer(identifiants_du_compte({"1", "alice", "motDePasse"}, secret, 0, {}));
  ASSERT_TRUE(bon);
  EXPECT_EQ(bon->identifiants.secret, "mdp");
  EXPECT_EQ(bon->identifiants.sorte, IdentifiantsMail::Sorte::MotDePasse);
  EXPECT_FALSE(bon->nouveau_secret);
  EXPECT_EQ(lancer(identifiants_du_compte({"1", "alice", "motDePasse"}, {}, 0, {})).error(),
            "le mot de passe de ce compte manque");
  EXPECT_EQ(lancer(identifiants_du_compte({"1", "alice", "Google"}, secret, 0, {})).error(), "connexion inconnue");
  ContexteIdentifiants sans_client;
  sans_client.client = [](std::string_view) { return std::string(); };
  EXPECT_EQ(lancer(identifiants_du_compte({"1", "alice", "google"}, {}, 0, sans_client)).error(),
            "la connexion par ce fournisseur n'est pas encore disponible");
}

TEST(IdentifiantsDuCompte, LimiteDeSoixanteSecondesEtRenouvellement) {
  if (const auto absent = ServeurHttpsLocal::absent(); !absent.empty()) ORVATH_ABSENT() << absent;
  ServeurHttpsLocal serveur;
  ASSERT_TRUE(serveur.pret());
  serveur.regler("/token", 200, R"({"access_token":"neuf","expires_in":1.5})");
  const Secret secret{"", "renouv/1", "ancien", 1'060'001, "cle pgp", 7};
  auto garde = lancer(identifiants_du_compte({"1", "alice", "google"}, secret, 1'000'000, contexte_local(serveur, nullptr)));
  ASSERT_TRUE(garde) << garde.error();
  EXPECT_EQ(garde->identifiants.secret, "ancien");
  EXPECT_FALSE(garde->nouveau_secret);
  EXPECT_TRUE(serveur.journal().empty());

  auto renouvele = lancer(identifiants_du_compte({"1", "alice", "google"}, secret, 1'000'001, contexte_local(serveur, nullptr)));
  ASSERT_TRUE(renouvele) << renouvele.error();
  EXPECT_EQ(renouvele->identifiants.sorte, IdentifiantsMail::Sorte::Jeton);
  EXPECT_EQ(renouvele->identifiants.secret, "neuf");
  ASSERT_TRUE(renouvele->nouveau_secret);
  EXPECT_EQ(*renouvele->nouveau_secret, (Secret{"", "renouv/1", "neuf", 1'000'001 + 3'600'000, "cle pgp", 7}));
  const auto journal = serveur.journal();
  ASSERT_EQ(journal.size(), 1u);
  const auto corps = donnees::decoder_base64(*journal[0].trouver("corps_b64")->comme_texte(), donnees::BitsRestants::Toleres);
  EXPECT_EQ(std::string(corps->begin(), corps->end()), "grant_type=refresh_token&refresh_token=renouv%2F1&client_id=client-google");

  serveur.regler("/token", 400, R"({"error":"invalid_grant","error_description":"jeton révoqué"})");
  auto refus = lancer(identifiants_du_compte({"1", "alice", "google"}, secret, 2'000'000, contexte_local(serveur, nullptr)));
  ASSERT_FALSE(refus);
  EXPECT_EQ(refus.error(), "connexion refusée : jeton révoqué");
}

TEST(IdentifiantsDuCompte, DeuxTravauxRenouvellentUneSeuleFois) {
  if (const auto absent = ServeurHttpsLocal::absent(); !absent.empty()) ORVATH_ABSENT() << absent;
  ServeurHttpsLocal serveur;
  ASSERT_TRUE(serveur.pret());
  serveur.regler("/token", 200, R"({"access_token":"neuf","refresh_token":"tourne","expires_in":3600})");
  RenouvellementsOAuth renouvellements;
  const Secret perime{"", "unique", "", 0, "", 0};
  std::vector<std::expected<IdentifiantsObtenus, std::string>> resultats;
  asio::io_context contexte(1);
  const CompteAConnecter compte{"compte", "alice", "microsoft"};
  auto travail = [&]() -> asio::awaitable<void> {
    resultats.push_back(co_await identifiants_du_compte(compte, perime, 1000, contexte_local(serveur, &renouvellements)));
  };
  for (int i = 0; i < 2; ++i) asio::co_spawn(contexte, travail(), asio::detached);
  contexte.run();
  ASSERT_EQ(resultats.size(), 2u);
  for (const auto& r : resultats) {
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->identifiants.secret, "neuf");
    ASSERT_TRUE(r->nouveau_secret);
    EXPECT_EQ(r->nouveau_secret->renouvellement, "tourne");
  }
  EXPECT_EQ(serveur.journal().size(), 1u) << "le jeton de renouvellement n'est dépensé qu'une fois";
}

}  // namespace
}  // namespace orvath::coeur::mail
