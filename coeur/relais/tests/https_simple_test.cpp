// The plain HTTPS clients against a local HTTPS server whose self-signed
// certificate is trusted for this run only.

#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <cstdio>

#include "coeur/relais/https_simple.hpp"
#include "coeur/relais/tests/relais_local.hpp"
#include "coeur/relais/tests/serveur_https_local.hpp"
#include "tests/soutien/absent.hpp"

namespace orvath::coeur::relais {
namespace {

using donnees::ValeurRequete;
using essais::executer;

TEST(ReponseOAuth, LectureDuJetonEtDesRefus) {
  const std::int64_t t = 1'700'000'000'000;
  struct Cas {
    const char* corps;
    std::expected<JetonOAuth, std::string> attendu;
  };
  const Cas cas[] = {
      {R"({"access_token":"a"})", JetonOAuth{"a", "", t + 3'600'000}},
      {R"({"access_token":"a","refresh_token":"r","expires_in":60})", JetonOAuth{"a", "r", t + 60'000}},
      {R"({"access_token":"a","refresh_token":5,"expires_in":1.5})", JetonOAuth{"a", "", t + 3'600'000}},
      {R"({"access_token":"a","expires_in":-10})", JetonOAuth{"a", "", t - 10'000}},
      {R"({"access_token":"a","expires_in":"60"})", JetonOAuth{"a", "", t + 3'600'000}},
      {R"({"access_token":"a","expires_in":9223372036854775808})", JetonOAuth{"a", "", t + 3'600'000}},
      // A lifetime whose milliseconds overflow saturates instead.
      {R"({"access_token":"a","expires_in":9223372036854775807})",
       JetonOAuth{"a", "", std::numeric_limits<std::int64_t>::max()}},
      {R"({"error":"invalid_grant"})", std::unexpected(std::string("connexion refusée : invalid_grant"))},
      {R"({"error":"x","error_description":"mot de passe"})",
       std::unexpected(std::string("connexion refusée : mot de passe"))},
      {R"({"error":3})", std::unexpected(std::string("connexion refusée : refus"))},
      {R"({"error_description":null,"error":"x"})", std::unexpected(std::string("connexion refusée : refus"))},
      {R"({"access_token":1})", std::unexpected(std::string("connexion refusée : refus"))},
      {R"([1])", std::unexpected(std::string("connexion refusée : refus"))},
      {"<html>", std::unexpected(std::string("réponse illisible du fournisseur"))},
  };
  for (const auto& c : cas) EXPECT_EQ(lire_reponse_oauth(c.corps, t), c.attendu) << c.corps;
}

TEST(EnTete, NomsEtValeursEnvoyables) {
  EXPECT_TRUE(entete_valide("X-Cle_1", "valeur\tavec tab"));
  EXPECT_TRUE(entete_valide("Accept", ""));
  EXPECT_FALSE(entete_valide("", "v"));
  EXPECT_FALSE(entete_valide("Mau vais", "v"));
  EXPECT_FALSE(entete_valide("Nom:", "v"));
  EXPECT_FALSE(entete_valide("Nom", "ligne\r\nInjectee: 1"));
  EXPECT_FALSE(entete_valide("Nom", "\xc3\xa9"));
}

class HttpsContreServeur : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto absent = essais::ServeurHttpsLocal::absent();
    if (!absent.empty()) ORVATH_ABSENT() << "serveur HTTPS local indisponible : " << absent;
    serveur = std::make_unique<essais::ServeurHttpsLocal>();
    ASSERT_TRUE(serveur->pret());
  }
  std::string url(std::string_view chemin) const { return serveur->adresse() + std::string(chemin); }
  std::unique_ptr<essais::ServeurHttpsLocal> serveur;
};

TEST_F(HttpsContreServeur, CertificatEtNomDHoteVerifies) {
  // The system's anchors do not know the test's certificate.
  auto refuse = executer(charger_image_distante(url("/echo")));
  ASSERT_FALSE(refuse);
  EXPECT_TRUE(refuse.error().starts_with("l'image ne se charge pas (")) << refuse.error();
  // Trusted, but the certificate names 127.0.0.1, not "localhost".
  auto autre_nom = executer(
      charger_image_distante("https://localhost:" + std::to_string(serveur->port()) + "/echo", serveur->confiance()));
  ASSERT_FALSE(autre_nom);
  EXPECT_TRUE(serveur->journal().empty());
  auto bon = executer(charger_image_distante(url("/echo"), serveur->confiance()));
  EXPECT_TRUE(bon) << bon.error();
}

TEST_F(HttpsContreServeur, ImageDistanteTailleStatutEtType) {
  const std::string huit_mio(image_distante_max, 'i');
  serveur->regler("/juste", 200, huit_mio, ValeurRequete::objet({{"Content-Type", "image/png"}}));
  serveur->regler("/annoncee", 200, "", ValeurRequete::objet(), image_distante_max + 1);
  serveur->regler("/absente", 404, "non");
  serveur->regler("/type", 200, "x", ValeurRequete::objet({{"Content-Type", "image/\xc3\xa9"}}));
  serveur->regler("/coupee", 200, "abc", ValeurRequete::objet(), 100);

  auto juste = executer(charger_image_distante(url("/juste"), serveur->confiance()));
  ASSERT_TRUE(juste) << juste.error();
  EXPECT_EQ(juste->octets.size(), image_distante_max);
  EXPECT_EQ(juste->type_de_contenu, "image/png");

  auto annoncee = executer(charger_image_distante(url("/annoncee"), serveur->confiance()));
  EXPECT_EQ(annoncee, std::unexpected(std::string("image trop lourde")));
  EXPECT_EQ(executer(charger_image_distante(url("/absente"), serveur->confiance())),
            std::unexpected(std::string("l'image ne se charge pas (404)")));
  auto type = executer(charger_image_distante(url("/type"), serveur->confiance()));
  ASSERT_TRUE(type);
  EXPECT_EQ(type->type_de_contenu, "");
  // A body cut short is the client's own text, not the "ne se charge pas".
  auto coupee = executer(charger_image_distante(url("/coupee"), serveur->confiance()));
  ASSERT_FALSE(coupee);
  EXPECT_FALSE(coupee.error().starts_with("l'image")) << coupee.error();
}

TEST_F(HttpsContreServeur, ImageTropLourdeSansAnnonce) {
  // No Content-Length: the body grows past 8 MiB while it is read.
  serveur->regler("/flot", 200, std::string(image_distante_max + 1, 'f'),
                  ValeurRequete::objet({{"Transfer-Encoding", "chunked"}}));
  auto flot = executer(charger_image_distante(url("/flot"), serveur->confiance()));
  EXPECT_EQ(flot, std::unexpected(std::string("image trop lourde")));
}

TEST_F(HttpsContreServeur, JetonOAuthEnvoieLeFormulaireEtIgnoreLeStatut) {
  serveur->regler("/jeton", 400, R"({"access_token":"tok"})");
  const std::string formulaire = "grant_type=refresh_token&refresh_token=a%20b";
  auto jeton = executer(echanger_jeton_oauth(url("/jeton"), std::vector<std::uint8_t>(formulaire.begin(), formulaire.end()),
                                             1000, serveur->confiance()));
  ASSERT_TRUE(jeton) << jeton.error();
  EXPECT_EQ(*jeton, (JetonOAuth{"tok", "", 1000 + 3'600'000}));
  const auto journal = serveur->journal();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(*journal[0].trouver("methode")->comme_texte(), "POST");
  EXPECT_EQ(*journal[0].trouver("entetes")->trouver("content-type")->comme_texte(),
            "application/x-www-form-urlencoded");
  EXPECT_EQ(donnees::decoder_base64(*journal[0].trouver("corps_b64")->comme_texte(), donnees::BitsRestants::Toleres),
            std::vector<std::uint8_t>(formulaire.begin(), formulaire.end()));

  auto muet = executer(echanger_jeton_oauth("https://127.0.0.1:1/jeton", {}, 0, serveur->confiance()));
  ASSERT_FALSE(muet);
  EXPECT_TRUE(muet.error().starts_with("le fournisseur ne répond pas (")) << muet.error();
}

TEST_F(HttpsContreServeur, RequeteWebMethodeEnTetesEtCorps) {
  RequeteWeb requete;
  requete.url = url("/echo");
  requete.methode = "post";
  requete.entetes = {{"X-Essai", "un"}, {"Accept", "application/json"}};
  requete.delai = 5;
  auto get = executer(requete_web(requete, serveur->confiance()));
  ASSERT_TRUE(get) << get.error();
  EXPECT_EQ(get->statut, 200);
  auto echo = donnees::lire_json_general(std::string(get->corps.begin(), get->corps.end()));
  ASSERT_TRUE(echo);
  EXPECT_EQ(*echo->trouver("methode")->comme_texte(), "GET");
  EXPECT_EQ(*echo->trouver("entetes")->trouver("x-essai")->comme_texte(), "un");

  requete.methode = "POST";
  requete.corps = std::vector<std::uint8_t>{'{', '}'};
  auto post = executer(requete_web(requete, serveur->confiance()));
  ASSERT_TRUE(post);
  echo = donnees::lire_json_general(std::string(post->corps.begin(), post->corps.end()));
  EXPECT_EQ(*echo->trouver("methode")->comme_texte(), "POST");
  EXPECT_EQ(*echo->trouver("corps_b64")->comme_texte(), "e30=");

  // Any status comes back as it is.
  serveur->regler("/teapot", 418, "thé");
  requete.url = url("/teapot");
  auto teapot = executer(requete_web(requete, serveur->confiance()));
  ASSERT_TRUE(teapot);
  EXPECT_EQ(teapot->statut, 418);

  requete.entetes = {{"X-Essai", "a\r\nX-Injecte: 1"}};
  auto invalide = executer(requete_web(requete, serveur->confiance()));
  EXPECT_FALSE(invalide);
  EXPECT_TRUE(serveur->journal().size() == 3u);
}

TEST_F(HttpsContreServeur, ApercuDeLienNeSuitPasLesRedirections) {
  serveur->regler("/ancien", 301, "", ValeurRequete::objet({{"Location", "/echo"}}));
  auto client = client_apercu_lien(serveur->confiance());
  ASSERT_TRUE(client);
  RequeteSimple requete;
  requete.url = url("/ancien");
  auto reponse = executer(client->envoyer(requete));
  ASSERT_TRUE(reponse) << reponse.error().texte;
  EXPECT_EQ(reponse->statut, 301);
  // The image client follows it.
  auto image = executer(charger_image_distante(url("/ancien"), serveur->confiance()));
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->type_de_contenu, "application/json");
}

// Whether the configuration's anchors accept the certificate in `pem`.
bool certificat_accepte(const ConfigurationTls& configuration, const std::filesystem::path& pem) {
  std::unique_ptr<FILE, decltype(&fclose)> fichier(fopen(pem.c_str(), "re"), &fclose);
  if (!fichier) return false;
  std::unique_ptr<X509, decltype(&X509_free)> certificat(PEM_read_X509(fichier.get(), nullptr, nullptr, nullptr),
                                                        &X509_free);
  std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> contexte(X509_STORE_CTX_new(),
                                                                           &X509_STORE_CTX_free);
  if (!certificat || !contexte) return false;
  X509_STORE_CTX_init(contexte.get(), configuration.autorites.get(), certificat.get(), nullptr);
  const bool accepte = X509_verify_cert(contexte.get()) == 1;
  ERR_clear_error();
  return accepte;
}

TEST_F(HttpsContreServeur, ConfigurationTlsDesConnexionsDeMail) {
  const auto pem = *serveur->confiance().autorites;
  auto propre = configuration_tls(serveur->confiance());
  ASSERT_TRUE(propre) << propre.error();
  EXPECT_TRUE(certificat_accepte(*propre, pem));
  // The system's anchors do not know the test's certificate.
  auto systeme = configuration_tls();
  if (systeme) {
    EXPECT_FALSE(certificat_accepte(*systeme, pem));
  } else {
    EXPECT_TRUE(systeme.error().starts_with("la vérification des certificats ne s'ouvre pas : "));
  }
  auto absent = configuration_tls({std::filesystem::path("/nonexistent/ca.pem")});
  ASSERT_FALSE(absent);
  EXPECT_TRUE(absent.error().starts_with("la vérification des certificats ne s'ouvre pas : ")) << absent.error();
}

}  // namespace
}  // namespace orvath::coeur::relais
