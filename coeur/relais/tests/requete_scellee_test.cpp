// The sealed request against the local relay: round trips, answers that
// must not be accepted, the status mapping and the retry after 429,
// measured at the relay.

#include <gtest/gtest.h>

#include <memory>

#include "coeur/relais/client.hpp"
#include "coeur/relais/tests/appareil_de_test.hpp"
#include "coeur/relais/tests/relais_local.hpp"
#include "tests/soutien/absent.hpp"

namespace orvath::coeur::relais {
namespace {

using donnees::ValeurRequete;
using enum GenreErreurDuRelais;
using essais::executer;

class RequeteScelleeContreRelais : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!essais::RelaisLocal::absent().empty()) return;
    relais_ = new essais::RelaisLocal();
    if (!relais_->pret()) return;
    auto client = relais_->client();
    auto appareil = essais::inscrire(client);
    if (appareil) appareil_ = new essais::AppareilDeTest(std::move(*appareil));
  }
  static void TearDownTestSuite() {
    delete appareil_;
    appareil_ = nullptr;
    delete relais_;
    relais_ = nullptr;
  }
  void SetUp() override {
    const auto absent = essais::RelaisLocal::absent();
    if (!absent.empty()) ORVATH_ABSENT() << "relais local indisponible : " << absent;
    ASSERT_TRUE(relais_ && relais_->pret()) << "le relais local n'a pas démarré";
    ASSERT_NE(appareil_, nullptr) << "l'inscription au relais local a échoué";
    relais_->controler(ValeurRequete::objet({{"commande", "oublier"}}));
    relais_->controler(ValeurRequete::objet({{"commande", "regler"}, {"decalage_ms", 0}}));
    relais_->journal();
  }

  void injecter(ValeurRequete faute) {
    faute.inserer("commande", "injecter");
    auto reponse = relais_->controler(faute);
    ASSERT_FALSE(reponse.trouver("erreur")) << protocole::json_canonique(reponse);
  }

  std::expected<ValeurRequete, ErreurDuRelais> jetons(const ClientRelais& client,
                                                       std::optional<std::chrono::milliseconds> delai = {}) {
    auto corps = ValeurRequete::objet({{"ajouter", ValeurRequete::tableau()}, {"retirer", ValeurRequete::tableau()}});
    return executer(requete_relais_scellee(client, "/v1/boite/jetons", std::move(corps), &appareil_->acces, delai));
  }

  static essais::RelaisLocal* relais_;
  static essais::AppareilDeTest* appareil_;
};

essais::RelaisLocal* RequeteScelleeContreRelais::relais_ = nullptr;
essais::AppareilDeTest* RequeteScelleeContreRelais::appareil_ = nullptr;

TEST_F(RequeteScelleeContreRelais, UneRequeteSigneeEtUneNonSigneeFontLAllerRetour) {
  auto client = relais_->client();
  auto signee = jetons(client);
  ASSERT_TRUE(signee.has_value()) << forme_de_journal(signee.error());
  EXPECT_EQ(signee->trouver("jetons")->comme_i64(), 0);

  auto defi = executer(requete_relais_scellee(client, "/v1/defi", ValeurRequete::objet()));
  ASSERT_TRUE(defi.has_value()) << forme_de_journal(defi.error());
  EXPECT_TRUE(defi->trouver("defi")->est_texte());

  const auto journal = relais_->journal();
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(journal[0].trouver("signee")->comme_booleen(), true);
  EXPECT_EQ(journal[0].trouver("statut")->comme_u64(), 200u);
  EXPECT_EQ(journal[1].trouver("signee")->comme_booleen(), false);
}

TEST_F(RequeteScelleeContreRelais, UneReponseScelleePourUnAutreEchangeEstIllisible) {
  // The relay runs the route but binds its answer to another status, path
  // or time: the associated data differs and the answer must not open.
  const ValeurRequete sceaux[] = {
      ValeurRequete::objet({{"statut", 201}}),
      ValeurRequete::objet({{"chemin", "/v1/boite/releve"}}),
      ValeurRequete::objet({{"heure", 12345}}),
  };
  auto client = relais_->client();
  for (const auto& sceau : sceaux) {
    SCOPED_TRACE(protocole::json_canonique(sceau));
    injecter(ValeurRequete::objet({{"genre", "sceau"}, {"sceau", sceau}}));
    auto reponse = jetons(client);
    ASSERT_FALSE(reponse.has_value());
    EXPECT_EQ(reponse.error(), ErreurDuRelais::de(Illisible));
  }
}

TEST_F(RequeteScelleeContreRelais, LesStatutsDuRelaisDonnentLeursGenres) {
  struct Cas {
    int statut;
    bool scellee;
    const char* erreur;
    ErreurDuRelais attendu;
  };
  const Cas cas[] = {
      {401, true, "horloge", ErreurDuRelais::de(Horloge)},
      {401, false, "horloge", ErreurDuRelais::de(Horloge)},
      {401, true, nullptr, ErreurDuRelais::de(NonReconnu)},
      {401, false, nullptr, ErreurDuRelais::de(NonReconnu)},
      {403, true, nullptr, ErreurDuRelais::de(Refuse)},
      {404, true, nullptr, ErreurDuRelais::de(Introuvable)},
      {409, true, nullptr, ErreurDuRelais::de(Conflit)},
      {507, true, nullptr, ErreurDuRelais::de(BoitePleine)},
      {429, true, nullptr, ErreurDuRelais::de(TropDEssais)},
      {418, true, "théière", ErreurDuRelais::invalide("théière")},
      {500, true, nullptr, ErreurDuRelais::invalide("erreur 500")},
      {400, false, "mauvais corps", ErreurDuRelais::invalide("mauvais corps")},
      // A success, or any status outside the few plain refusals, must come
      // sealed.
      {200, false, nullptr, ErreurDuRelais::de(Illisible)},
      {500, false, "panne", ErreurDuRelais::de(Illisible)},
  };
  auto client = relais_->client();
  for (const auto& c : cas) {
    SCOPED_TRACE(testing::Message() << c.statut << (c.scellee ? " scellée" : " en clair"));
    auto faute = ValeurRequete::objet({{"genre", "statut"}, {"statut", c.statut}, {"scellee", c.scellee}});
    if (c.erreur) faute.inserer("erreur", c.erreur);
    injecter(std::move(faute));
    auto reponse = jetons(client);
    ASSERT_FALSE(reponse.has_value());
    EXPECT_EQ(reponse.error(), c.attendu) << forme_de_journal(reponse.error());
  }
  // A sealed 429 is not retried.
  EXPECT_EQ(relais_->journal().size(), std::size(cas));
}

TEST_F(RequeteScelleeContreRelais, UnRefusEnClairSansAccesEstInvalide) {
  injecter(ValeurRequete::objet({{"genre", "statut"}, {"statut", 401}, {"scellee", false}}));
  auto client = relais_->client();
  auto reponse = executer(requete_relais_scellee(client, "/v1/defi", ValeurRequete::objet()));
  ASSERT_FALSE(reponse.has_value());
  EXPECT_EQ(reponse.error(), ErreurDuRelais::invalide("refus en clair"));
}

TEST_F(RequeteScelleeContreRelais, UneHorlogeDecaleeEstRefuseeParLeRelais) {
  // The relay's own clock check, not an injected answer.
  SourcesDuClient sources;
  sources.horloge_ms = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
               .count() -
           10 * 60 * 1000;
  };
  auto reponse = jetons(relais_->client(std::move(sources)));
  ASSERT_FALSE(reponse.has_value());
  EXPECT_EQ(reponse.error(), ErreurDuRelais::de(Horloge));
}

TEST_F(RequeteScelleeContreRelais, UnSignataireQuiEchoueArreteLaRequeteSansEnvoi) {
  AccesBoite acces = appareil_->acces;
  acces.signer_mldsa = [](protocole::VueOctets) -> std::expected<protocole::pq::SignatureMldsa, std::string> {
    return std::unexpected(std::string("coffre verrouillé"));
  };
  auto client = relais_->client();
  auto reponse = executer(requete_relais_scellee(client, "/v1/boite/jetons",
                                                 ValeurRequete::objet({{"ajouter", ValeurRequete::tableau()},
                                                                       {"retirer", ValeurRequete::tableau()}}),
                                                 &acces));
  ASSERT_FALSE(reponse.has_value());
  EXPECT_EQ(reponse.error(), ErreurDuRelais::invalide("coffre verrouillé"));
  EXPECT_TRUE(relais_->journal().empty());
}

TEST_F(RequeteScelleeContreRelais, UneCleDeRelaisInutilisableEstIllisibleSansEnvoi) {
  protocole::Octets courte(relais_->cle().begin(), relais_->cle().end() - 1);
  protocole::Octets nulle(taille_cle_du_relais, 0);
  for (const auto& cle : {courte, nulle}) {
    auto client = nouveau_client_relais(relais_->adresse(), cle);
    auto reponse = executer(requete_relais_scellee(client, "/v1/defi", ValeurRequete::objet()));
    ASSERT_FALSE(reponse.has_value());
    EXPECT_EQ(reponse.error(), ErreurDuRelais::invalide("clé du relais illisible"));
  }
  EXPECT_TRUE(relais_->journal().empty());
}

TEST_F(RequeteScelleeContreRelais, UneReponseCoupeeEstUneErreurDeReseau) {
  injecter(ValeurRequete::objet({{"genre", "coupure"}}));
  auto reponse = jetons(relais_->client());
  ASSERT_FALSE(reponse.has_value());
  EXPECT_EQ(reponse.error(), ErreurDuRelais::reseau("réponse interrompue"));
}

TEST_F(RequeteScelleeContreRelais, UnRelaisInjoignableEstUneErreurDeReseau) {
  // A port that was free a moment ago, and an address that does not parse.
  for (const char* adresse : {"http://127.0.0.1:1", "pas une adresse"}) {
    auto client = nouveau_client_relais(adresse, relais_->cle());
    auto reponse = executer(requete_relais_scellee(client, "/v1/defi", ValeurRequete::objet()));
    ASSERT_FALSE(reponse.has_value());
    EXPECT_EQ(reponse.error().genre, Reseau);
    EXPECT_FALSE(reponse.error().texte.empty());
  }
}

TEST_F(RequeteScelleeContreRelais, UnDelaiTropCourtEstPorteAUneSeconde) {
  // The relay answers after 400 ms: a caller's 200 ms becomes 1 s, enough.
  injecter(ValeurRequete::objet({{"genre", "retard"}, {"delai_ms", 400}}));
  auto reponse = jetons(relais_->client(), std::chrono::milliseconds(200));
  EXPECT_TRUE(reponse.has_value()) << forme_de_journal(reponse.error());
}

// Arrival times at the relay of each attempt, in milliseconds.
std::vector<std::int64_t> arrivees(const std::vector<ValeurRequete>& journal) {
  std::vector<std::int64_t> temps;
  for (const auto& entree : journal) temps.push_back(entree.trouver("recu_ms")->comme_f64().value_or(0));
  return temps;
}

TEST_F(RequeteScelleeContreRelais, UnTropDEssaisEnClairEstReessayeSelonRetryAfter) {
  struct Cas {
    const char* nom;
    std::vector<std::optional<std::string>> reessayer_apres;  // one per 429 sent
    std::vector<std::int64_t> attentes_ms;                    // the expected waits
    bool reussit;
  };
  const Cas cas[] = {
      {"sans en-tête, deux fois", {std::nullopt, std::nullopt}, {600, 1500}, true},
      {"0.1 s relevé à 0.6 s", {std::string("0.1")}, {600}, true},
      {"1.2 s pris tel quel", {std::string(" 1.2 ")}, {1200}, true},
      {"une date vaut l'absence", {std::string("Wed, 21 Oct 2015 07:28:00 GMT")}, {600}, true},
      {"plus de 5 s : une seule fois", {std::string("30"), std::string("30")}, {600}, false},
      {"trois refus : deux réessais puis l'échec", {std::nullopt, std::nullopt, std::nullopt}, {600, 1500}, false},
  };
  // The jitter drawn is fixed at its bounds in turn, so the measured wait
  // shows both ends.
  for (const std::uint32_t gigue : {0u, 250u}) {
    for (const auto& c : cas) {
      SCOPED_TRACE(testing::Message() << c.nom << ", gigue " << gigue);
      relais_->controler(ValeurRequete::objet({{"commande", "oublier"}}));
      relais_->journal();
      for (const auto& valeur : c.reessayer_apres) {
        auto faute = ValeurRequete::objet({{"genre", "statut"}, {"statut", 429}, {"scellee", false}});
        if (valeur) faute.inserer("retry_after", *valeur);
        injecter(std::move(faute));
      }
      SourcesDuClient sources;
      sources.gigue_ms = [gigue] { return gigue; };
      auto reponse = jetons(relais_->client(std::move(sources)));
      EXPECT_EQ(reponse.has_value(), c.reussit);
      if (!c.reussit) {
        EXPECT_EQ(reponse.error(), ErreurDuRelais::de(TropDEssais));
      }
      const auto temps = arrivees(relais_->journal());
      ASSERT_EQ(temps.size(), c.attentes_ms.size() + 1);
      for (std::size_t i = 0; i < c.attentes_ms.size(); ++i) {
        const auto ecart = temps[i + 1] - temps[i];
        EXPECT_GE(ecart, c.attentes_ms[i] + gigue) << "réessai " << i;
        EXPECT_LE(ecart, c.attentes_ms[i] + gigue + 400) << "réessai " << i;
      }
    }
  }
}

TEST_F(RequeteScelleeContreRelais, AvecUnDelaiDeLAppelantUnTropDEssaisNEstPasReessaye) {
  injecter(ValeurRequete::objet({{"genre", "statut"}, {"statut", 429}, {"scellee", false}, {"retry_after", "0"}}));
  auto reponse = jetons(relais_->client(), std::chrono::milliseconds(5000));
  ASSERT_FALSE(reponse.has_value());
  EXPECT_EQ(reponse.error(), ErreurDuRelais::de(TropDEssais));
  EXPECT_EQ(relais_->journal().size(), 1u);
}

}  // namespace
}  // namespace orvath::coeur::relais
