// The weather of a day: the day check, the address, the decoding of the
// service's answer, the French texts and symbols, and the whole request
// against a local HTTPS server answering the forecast format.

#include <gtest/gtest.h>

#include "coeur/app/meteo/meteo_du_jour.hpp"
#include "coeur/relais/tests/relais_local.hpp"
#include "coeur/relais/tests/serveur_https_local.hpp"
#include "tests/soutien/absent.hpp"

namespace orvath::coeur::meteo {
namespace {

using donnees::ValeurRequete;
using relais::essais::executer;

TEST(JourDeMeteo, DatesValidesEtRefusees) {
  for (const char* jour : {"2024-02-29", "2000-02-29", "2025-12-31", "2025-04-30"}) EXPECT_TRUE(jour_valide(jour)) << jour;
  for (const char* jour : {"2023-02-29", "1900-02-29", "2024-13-01", "2024-00-10", "2024-04-31", "2024-1-01",
                           "24-01-01", "2024-01-0a", "2024/01/01", "2024-01-001", "", "２０２４-01-01"}) {
    EXPECT_FALSE(jour_valide(jour)) << jour;
  }
}

TEST(AdresseDeMeteo, CoordonneesArrondiesEtVirgulesEchappees) {
  EXPECT_EQ(ecrire_coordonnee(arrondir_coordonnee(48.8566)), "48.85");
  EXPECT_EQ(ecrire_coordonnee(arrondir_coordonnee(2.3522)), "2.35");
  EXPECT_EQ(ecrire_coordonnee(arrondir_coordonnee(45.01)), "45");
  EXPECT_EQ(ecrire_coordonnee(arrondir_coordonnee(-0.525)), "-0.55");
  EXPECT_EQ(ecrire_coordonnee(arrondir_coordonnee(-0.01)), "0");
  const auto adresse = adresse_du_jour("https://m/v1/forecast", 48.8566, 2.3522, "2025-03-14");
  EXPECT_EQ(adresse,
            "https://m/v1/forecast?latitude=48.85&longitude=2.35&hourly=temperature_2m%2Capparent_temperature%2C"
            "weather_code%2Cis_day%2Cprecipitation_probability%2Cprecipitation%2Crelative_humidity_2m%2C"
            "dew_point_2m%2Cwind_speed_10m%2Cwind_gusts_10m%2Cwind_direction_10m%2Cuv_index%2Cvisibility%2C"
            "surface_pressure&daily=sunrise%2Csunset&start_date=2025-03-14&end_date=2025-03-14&timezone=auto");
}

TEST(TexteDeMeteo, CodesVentEtUv) {
  struct Temps {
    std::int64_t code;
    bool jour;
    std::string_view texte, symbole;
  };
  for (const auto& t : {Temps{0, false, "Ciel dégagé", "moon.stars.fill"}, Temps{0, true, "Ciel dégagé", "sun.max.fill"},
                        Temps{2, true, "Peu nuageux", "cloud.sun.fill"}, Temps{1, false, "Peu nuageux", "cloud.moon.fill"},
                        Temps{3, false, "Couvert", "cloud.fill"}, Temps{48, true, "Brouillard", "cloud.fog.fill"},
                        Temps{53, true, "Bruine", "cloud.rain.fill"}, Temps{82, false, "Pluie", "cloud.rain.fill"},
                        Temps{86, true, "Neige", "cloud.snow.fill"}, Temps{96, true, "Orage", "cloud.bolt.rain.fill"},
                        Temps{4, true, "Temps variable", "cloud.sun.fill"},
                        Temps{68, false, "Temps variable", "cloud.moon.fill"}}) {
    EXPECT_EQ(texte_du_temps(t.code), t.texte) << t.code;
    EXPECT_EQ(symbole_du_temps(t.code, t.jour), t.symbole) << t.code;
  }
  struct Vent {
    double direction;
    std::string_view secteur;
  };
  for (const auto& v : {Vent{350, "N"}, Vent{22.5, "NE"}, Vent{-90, "O"}, Vent{720, "N"}, Vent{337.5, "N"},
                        Vent{337.4, "NO"}, Vent{180, "S"}, Vent{225, "SO"}}) {
    EXPECT_EQ(boussole(v.direction), v.secteur) << v.direction;
  }
  EXPECT_EQ(texte_uv(2), "Faible");
  EXPECT_EQ(texte_uv(3), "Modéré");
  EXPECT_EQ(texte_uv(7), "Élevé");
  EXPECT_EQ(texte_uv(10), "Très élevé");
  EXPECT_EQ(texte_uv(11), "Extrême");
}

// A service answer of two or more hours; `remplacer` swaps in members.
std::string reponse_du_service(std::string_view uv = R"("uv_index":[2.5,10.4,11],)",
                               std::string_view soleil = R"("sunrise":["2025-03-14T07:12"],"sunset":["2025-03-14T18:40"])") {
  return std::string(R"({"hourly":{"time":["2025-03-14T00:00","2025-03-14T01:00","2025-03-14T13:00"],)"
                     R"("temperature_2m":[5.5,null,12],"apparent_temperature":[null,1,10.5],)"
                     R"("weather_code":[0,3,53],"is_day":[0,0,1],"precipitation_probability":[10,null,80],)"
                     R"("precipitation":[0,0,1.2],"relative_humidity_2m":[90,91,60],"dew_point_2m":[4,4,3.5],)"
                     R"("wind_speed_10m":[10,11,20],"wind_gusts_10m":[null,20,35.5],)"
                     R"("wind_direction_10m":[350,10,-90],)") +
         std::string(uv) + R"("visibility":[24140,null,10000],"surface_pressure":[1013.2,1013,1009]},)" +
         R"("daily":{)" + std::string(soleil) + "}}";
}

TEST(ReponseDeMeteo, HeuresTextesEtSoleil) {
  auto decodee = decoder_reponse_du_jour(reponse_du_service());
  ASSERT_TRUE(decodee) << decodee.error();
  auto reponse = reponse_du_jour("2025-03-14", *decodee);
  ASSERT_TRUE(reponse);
  EXPECT_EQ(donnees::ecrire_json_compact(*reponse),
            R"({"date":"2025-03-14","heures":[)"
            R"({"heure":0,"temperature":5.5,"ressenti":5.5,"texte":"Ciel dégagé","symbole":"moon.stars.fill",)"
            R"("pluie":10,"precipitation":0.0,"humidite":90,"rosee":4.0,"vent":10.0,"direction":350.0,)"
            R"("boussole":"N","uv":3,"uv_texte":"Modéré","visibilite":24.14,"pression":1013.2},)"
            R"({"heure":13,"temperature":12.0,"ressenti":10.5,"texte":"Bruine","symbole":"cloud.rain.fill",)"
            R"("pluie":80,"precipitation":1.2,"humidite":60,"rosee":3.5,"vent":20.0,"rafales":35.5,)"
            R"("direction":-90.0,"boussole":"O","uv":11,"uv_texte":"Extrême","visibilite":10.0,"pression":1009.0}],)"
            R"("lever":"07:12","coucher":"18:40"})");

  auto sans_lever = decoder_reponse_du_jour(reponse_du_service(R"("uv_index":[0,0,0],)",
                                                               R"("sunrise":[],"sunset":["2025-03-14T18:40"])"));
  ASSERT_TRUE(sans_lever);
  auto r = reponse_du_jour("2025-03-14", *sans_lever);
  EXPECT_FALSE(r->trouver("lever"));
  EXPECT_EQ(*r->trouver("coucher")->comme_texte(), "18:40");
}

TEST(ReponseDeMeteo, DecodageRefuseAvecLeMembreEnCause) {
  auto sans_uv = decoder_reponse_du_jour(reponse_du_service(""));
  ASSERT_FALSE(sans_uv);
  EXPECT_NE(sans_uv.error().find("uv_index"), std::string::npos) << sans_uv.error();
  auto texte_pour_nombre = decoder_reponse_du_jour(reponse_du_service(R"("uv_index":["fort",0,0],)"));
  ASSERT_FALSE(texte_pour_nombre);
  EXPECT_NE(texte_pour_nombre.error().find("uv_index"), std::string::npos);
  EXPECT_FALSE(decoder_reponse_du_jour(R"({"hourly":{}})"));
  EXPECT_FALSE(decoder_reponse_du_jour("pas du json"));
}

class MeteoContreServeur : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto absent = relais::essais::ServeurHttpsLocal::absent();
    if (!absent.empty()) ORVATH_ABSENT() << "serveur HTTPS local indisponible : " << absent;
    serveur = std::make_unique<relais::essais::ServeurHttpsLocal>();
    ASSERT_TRUE(serveur->pret());
    reglages.adresse = serveur->adresse() + "/v1/forecast";
    reglages.confiance = serveur->confiance();
  }
  std::unique_ptr<relais::essais::ServeurHttpsLocal> serveur;
  ReglagesMeteo reglages;
};

TEST_F(MeteoContreServeur, JourDemandeEtRepondu) {
  serveur->regler("/v1/forecast", 200, reponse_du_service());
  auto meteo = executer(meteo_du_jour(48.8566, 2.3522, "2025-03-14", reglages));
  ASSERT_TRUE(meteo) << meteo.error();
  EXPECT_EQ(meteo->trouver("heures")->taille(), 2u);
  const auto journal = serveur->journal();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(*journal[0].trouver("methode")->comme_texte(), "GET");
  const auto& url = *journal[0].trouver("url")->comme_texte();
  EXPECT_TRUE(url.starts_with("/v1/forecast?latitude=48.85&longitude=2.35&hourly=temperature_2m%2C")) << url;
  EXPECT_EQ(url.find(','), std::string::npos);
}

TEST_F(MeteoContreServeur, EchecsEtLeursTextes) {
  EXPECT_EQ(executer(meteo_du_jour(0, 0, "2023-02-29", reglages)), std::unexpected(std::string("Jour inconnu.")));
  EXPECT_TRUE(serveur->journal().empty());

  serveur->regler("/v1/forecast", 500, reponse_du_service());
  EXPECT_EQ(executer(meteo_du_jour(0, 0, "2025-03-14", reglages)),
            std::unexpected(std::string("Le détail de ce jour n'est pas disponible.")));

  serveur->regler("/v1/forecast", 200, reponse_du_service(""));
  auto illisible = executer(meteo_du_jour(0, 0, "2025-03-14", reglages));
  ASSERT_FALSE(illisible);
  EXPECT_TRUE(illisible.error().starts_with("Météo illisible : ")) << illisible.error();
  EXPECT_NE(illisible.error().find("uv_index"), std::string::npos);

  // A server the client does not trust is no forecast either.
  reglages.confiance = {};
  EXPECT_EQ(executer(meteo_du_jour(0, 0, "2025-03-14", reglages)),
            std::unexpected(std::string("Le détail de ce jour n'est pas disponible.")));
}

}  // namespace
}  // namespace orvath::coeur::meteo
