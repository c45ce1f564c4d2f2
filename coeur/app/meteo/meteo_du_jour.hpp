#pragma once
// The hour-by-hour weather of one day at one place ("meteo.jour"): asks the
// forecast service over plain HTTPS for the day's hourly values and its
// sunrise and sunset, and turns them into the French texts and symbols the
// screens show. Keeps nothing between calls.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "coeur/relais/https_simple.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::coeur::meteo {

// The service's hourly block: parallel lists, one element per hour; an
// absent element is a null of the answer.
struct HoraireDetaille {
  std::vector<std::string> time;
  std::vector<std::optional<double>> temperature_2m;
  std::vector<std::optional<double>> apparent_temperature;
  std::vector<std::optional<std::int64_t>> weather_code;
  std::vector<std::optional<std::int64_t>> is_day;
  std::vector<std::optional<std::int64_t>> precipitation_probability;
  std::vector<std::optional<double>> precipitation;
  std::vector<std::optional<std::int64_t>> relative_humidity_2m;
  std::vector<std::optional<double>> dew_point_2m;
  std::vector<std::optional<double>> wind_speed_10m;
  std::vector<std::optional<double>> wind_gusts_10m;
  std::vector<std::optional<double>> wind_direction_10m;
  std::vector<std::optional<double>> uv_index;
  std::vector<std::optional<double>> visibility;
  std::vector<std::optional<double>> surface_pressure;
};

// The service's daily block: times in the form YYYY-MM-DDTHH:MM.
struct SoleilDuJour {
  std::vector<std::string> sunrise;
  std::vector<std::string> sunset;
};

struct ReponseDuJour {
  HoraireDetaille hourly;
  SoleilDuJour daily;
};

// One hour as the screens show it.
struct HeureDeMeteo {
  std::optional<double> rafales;
  std::string texte;
  std::string symbole;
  std::string boussole;
  std::string uv_texte;
  std::int64_t heure = 0;
  double temperature = 0;
  double ressenti = 0;
  std::int64_t pluie = 0;
  double precipitation = 0;
  std::int64_t humidite = 0;
  double rosee = 0;
  double vent = 0;
  double direction = 0;
  std::int64_t uv = 0;
  double visibilite = 0;
  double pression = 0;
};

struct ReglagesMeteo {
  // The forecast endpoint, the query goes after it.
  std::string adresse = "https://api.open-meteo.com/v1/forecast";
  relais::ConfianceTls confiance;
};

// Whether the text is a real day of the form YYYY-MM-DD (ASCII digits).
bool jour_valide(std::string_view jour) noexcept;

// A coordinate rounded to the nearest 0.05 degree (halves away from zero).
double arrondir_coordonnee(double degres) noexcept;

// The shortest decimal form that reads back as the same number, without an
// exponent ("45", "-0.5", "48.85").
std::string ecrire_coordonnee(double degres);

// The whole request address, every "," written "%2C".
std::string adresse_du_jour(std::string_view base, double latitude, double longitude, std::string_view jour);

// Reads the service's answer; the error names the record and the member at
// fault.
std::expected<ReponseDuJour, std::string> decoder_reponse_du_jour(std::string_view corps);

std::string_view texte_du_temps(std::int64_t code) noexcept;
std::string_view symbole_du_temps(std::int64_t code, bool de_jour) noexcept;
std::string_view boussole(double direction) noexcept;
std::string_view texte_uv(std::int64_t uv) noexcept;

// One hour per index of "time" whose temperature is present, in order.
std::vector<HeureDeMeteo> heures_de_meteo(const HoraireDetaille& horaire);

// The answer object of "meteo.jour"; fails with "nombre invalide (NaN ou
// infini)" on a real that JSON cannot hold.
std::expected<donnees::ValeurRequete, std::string> reponse_du_jour(std::string_view jour,
                                                                   const ReponseDuJour& reponse);

// The whole request: "Jour inconnu." for a bad day (nothing fetched), "Le
// détail de ce jour n'est pas disponible." when the fetch fails or the
// status is not 200, "Météo illisible : " and the decoder's message.
boost::asio::awaitable<std::expected<donnees::ValeurRequete, std::string>> meteo_du_jour(
    double latitude, double longitude, std::string jour, ReglagesMeteo reglages = {});

}  // namespace orvath::coeur::meteo
