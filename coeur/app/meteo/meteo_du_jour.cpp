#include "coeur/app/meteo/meteo_du_jour.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace orvath::coeur::meteo {

using donnees::ValeurRequete;

namespace {

bool chiffres(std::string_view texte) noexcept {
  for (const char c : texte) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

int nombre(std::string_view texte) noexcept {
  int n = 0;
  std::from_chars(texte.data(), texte.data() + texte.size(), n);
  return n;
}

std::string manquant(std::string_view record, std::string_view membre) {
  return std::string(record) + " : membre « " + std::string(membre) + " » manquant";
}

std::string mauvais_type(std::string_view record, std::string_view membre, std::string_view attendu) {
  return std::string(record) + " : membre « " + std::string(membre) + " » : " + std::string(attendu) + " attendu";
}

// A member that must be a list.
std::expected<const ValeurRequete::Tableau*, std::string> liste(const ValeurRequete& objet, std::string_view record,
                                                                 std::string_view membre) {
  const auto* valeur = objet.trouver(membre);
  if (!valeur) return std::unexpected(manquant(record, membre));
  if (!valeur->est_tableau()) return std::unexpected(mauvais_type(record, membre, "liste"));
  return &valeur->elements();
}

std::expected<void, std::string> lire_textes(const ValeurRequete& objet, std::string_view record,
                                             std::string_view membre, std::vector<std::string>& sortie) {
  auto elements = liste(objet, record, membre);
  if (!elements) return std::unexpected(elements.error());
  for (const auto& e : **elements) {
    if (!e.est_texte()) return std::unexpected(mauvais_type(record, membre, "liste de textes"));
    sortie.push_back(e.texte());
  }
  return {};
}

std::expected<void, std::string> lire_reels(const ValeurRequete& objet, std::string_view membre,
                                            std::vector<std::optional<double>>& sortie) {
  auto elements = liste(objet, "HoraireDetaille", membre);
  if (!elements) return std::unexpected(elements.error());
  for (const auto& e : **elements) {
    if (e.est_nul()) {
      sortie.emplace_back();
    } else if (const auto r = e.comme_f64()) {
      sortie.emplace_back(*r);
    } else {
      return std::unexpected(mauvais_type("HoraireDetaille", membre, "liste de nombres"));
    }
  }
  return {};
}

std::expected<void, std::string> lire_entiers(const ValeurRequete& objet, std::string_view membre,
                                              std::vector<std::optional<std::int64_t>>& sortie) {
  auto elements = liste(objet, "HoraireDetaille", membre);
  if (!elements) return std::unexpected(elements.error());
  for (const auto& e : **elements) {
    if (e.est_nul()) {
      sortie.emplace_back();
    } else if (const auto n = e.comme_i64()) {
      sortie.emplace_back(*n);
    } else {
      return std::unexpected(mauvais_type("HoraireDetaille", membre, "liste d'entiers"));
    }
  }
  return {};
}

template <class T>
std::optional<T> a(const std::vector<std::optional<T>>& liste, std::size_t i) {
  return i < liste.size() ? liste[i] : std::nullopt;
}

std::int64_t arrondi_entier(double x) noexcept {
  const double r = std::round(x);
  if (!(r > -9.2e18)) return std::numeric_limits<std::int64_t>::min();
  if (!(r < 9.2e18)) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(r);
}

// The hour and minute of a "YYYY-MM-DDTHH:MM" text.
std::string apres_la_date(const std::string& texte) { return texte.size() > 11 ? texte.substr(11) : std::string(); }

}  // namespace

bool jour_valide(std::string_view jour) noexcept {
  if (jour.size() != 10 || jour[4] != '-' || jour[7] != '-') return false;
  const auto annee = jour.substr(0, 4);
  const auto mois = jour.substr(5, 2);
  const auto j = jour.substr(8, 2);
  if (!chiffres(annee) || !chiffres(mois) || !chiffres(j)) return false;
  const int a = nombre(annee);
  const int m = nombre(mois);
  const int d = nombre(j);
  if (m < 1 || m > 12) return false;
  static constexpr int longueurs[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool bissextile = a % 400 == 0 || (a % 4 == 0 && a % 100 != 0);
  const int longueur = m == 2 && bissextile ? 29 : longueurs[m - 1];
  return d >= 1 && d <= longueur;
}

double arrondir_coordonnee(double degres) noexcept { return std::round(degres * 20) / 20; }

std::string ecrire_coordonnee(double degres) {
  if (degres == 0) degres = 0;  // no "-0"
  char tampon[400];
  const auto fin = std::to_chars(tampon, tampon + sizeof tampon, degres, std::chars_format::fixed);
  return std::string(tampon, fin.ptr);
}

std::string adresse_du_jour(std::string_view base, double latitude, double longitude, std::string_view jour) {
  std::string adresse(base);
  adresse += "?latitude=" + ecrire_coordonnee(arrondir_coordonnee(latitude));
  adresse += "&longitude=" + ecrire_coordonnee(arrondir_coordonnee(longitude));
  adresse +=
      "&hourly=temperature_2m,apparent_temperature,weather_code,is_day,precipitation_probability,precipitation,"
      "relative_humidity_2m,dew_point_2m,wind_speed_10m,wind_gusts_10m,wind_direction_10m,uv_index,visibility,"
      "surface_pressure&daily=sunrise,sunset&start_date=";
  adresse += jour;
  adresse += "&end_date=";
  adresse += jour;
  adresse += "&timezone=auto";
  std::string sortie;
  sortie.reserve(adresse.size() + 64);
  for (const char c : adresse) {
    if (c == ',') {
      sortie += "%2C";
    } else {
      sortie.push_back(c);
    }
  }
  return sortie;
}

std::expected<ReponseDuJour, std::string> decoder_reponse_du_jour(std::string_view corps) {
  auto valeur = donnees::lire_json_general(corps);
  if (!valeur) return std::unexpected(valeur.error());
  if (!valeur->est_objet()) return std::unexpected(std::string("ReponseDuJour : objet attendu"));
  const auto* hourly = valeur->trouver("hourly");
  if (!hourly) return std::unexpected(manquant("ReponseDuJour", "hourly"));
  if (!hourly->est_objet()) return std::unexpected(mauvais_type("ReponseDuJour", "hourly", "objet"));
  const auto* daily = valeur->trouver("daily");
  if (!daily) return std::unexpected(manquant("ReponseDuJour", "daily"));
  if (!daily->est_objet()) return std::unexpected(mauvais_type("ReponseDuJour", "daily", "objet"));

  ReponseDuJour reponse;
  auto& h = reponse.hourly;
  std::expected<void, std::string> lu = lire_textes(*hourly, "HoraireDetaille", "time", h.time);
  if (lu) lu = lire_reels(*hourly, "temperature_2m", h.temperature_2m);
  if (lu) lu = lire_reels(*hourly, "apparent_temperature", h.apparent_temperature);
  if (lu) lu = lire_entiers(*hourly, "weather_code", h.weather_code);
  if (lu) lu = lire_entiers(*hourly, "is_day", h.is_day);
  if (lu) lu = lire_entiers(*hourly, "precipitation_probability", h.precipitation_probability);
  if (lu) lu = lire_reels(*hourly, "precipitation", h.precipitation);
  if (lu) lu = lire_entiers(*hourly, "relative_humidity_2m", h.relative_humidity_2m);
  if (lu) lu = lire_reels(*hourly, "dew_point_2m", h.dew_point_2m);
  if (lu) lu = lire_reels(*hourly, "wind_speed_10m", h.wind_speed_10m);
  if (lu) lu = lire_reels(*hourly, "wind_gusts_10m", h.wind_gusts_10m);
  if (lu) lu = lire_reels(*hourly, "wind_direction_10m", h.wind_direction_10m);
  if (lu) lu = lire_reels(*hourly, "uv_index", h.uv_index);
  if (lu) lu = lire_reels(*hourly, "visibility", h.visibility);
  if (lu) lu = lire_reels(*hourly, "surface_pressure", h.surface_pressure);
  if (lu) lu = lire_textes(*daily, "SoleilDuJour", "sunrise", reponse.daily.sunrise);
  if (lu) lu = lire_textes(*daily, "SoleilDuJour", "sunset", reponse.daily.sunset);
  if (!lu) return std::unexpected(lu.error());
  return reponse;
}

std::string_view texte_du_temps(std::int64_t code) noexcept {
  if (code == 0) return "Ciel dégagé";
  if (code == 1 || code == 2) return "Peu nuageux";
  if (code == 3) return "Couvert";
  if (code == 45 || code == 48) return "Brouillard";
  if (code >= 51 && code <= 57) return "Bruine";
  if ((code >= 61 && code <= 67) || (code >= 80 && code <= 82)) return "Pluie";
  if ((code >= 71 && code <= 77) || code == 85 || code == 86) return "Neige";
  if (code >= 95 && code <= 99) return "Orage";
  return "Temps variable";
}

std::string_view symbole_du_temps(std::int64_t code, bool de_jour) noexcept {
  if (code == 0) return de_jour ? "sun.max.fill" : "moon.stars.fill";
  if (code == 3) return "cloud.fill";
  if (code == 45 || code == 48) return "cloud.fog.fill";
  if ((code >= 51 && code <= 67) || (code >= 80 && code <= 82)) return "cloud.rain.fill";
  if ((code >= 71 && code <= 77) || code == 85 || code == 86) return "cloud.snow.fill";
  if (code >= 95 && code <= 99) return "cloud.bolt.rain.fill";
  return de_jour ? "cloud.sun.fill" : "cloud.moon.fill";
}

std::string_view boussole(double direction) noexcept {
  static constexpr std::string_view secteurs[] = {"N", "NE", "E", "SE", "S", "SO", "O", "NO"};
  const double s = std::fmod(std::fmod(direction, 360.0) + 360.0, 360.0);
  if (!std::isfinite(s)) return secteurs[0];
  const auto secteur = static_cast<std::int64_t>((s + 22.5) / 45.0) % 8;
  return secteurs[secteur];
}

std::string_view texte_uv(std::int64_t uv) noexcept {
  if (uv <= 2) return "Faible";
  if (uv <= 5) return "Modéré";
  if (uv <= 7) return "Élevé";
  if (uv <= 10) return "Très élevé";
  return "Extrême";
}

std::vector<HeureDeMeteo> heures_de_meteo(const HoraireDetaille& h) {
  std::vector<HeureDeMeteo> heures;
  for (std::size_t i = 0; i < h.time.size(); ++i) {
    const auto temperature = a(h.temperature_2m, i);
    if (!temperature) continue;
    HeureDeMeteo heure;
    const auto& temps = h.time[i];
    if (temps.size() >= 13 && chiffres(std::string_view(temps).substr(11, 2))) {
      heure.heure = nombre(std::string_view(temps).substr(11, 2));
    }
    heure.temperature = *temperature;
    heure.ressenti = a(h.apparent_temperature, i).value_or(*temperature);
    const auto code = a(h.weather_code, i).value_or(0);
    const auto jour = a(h.is_day, i);
    const bool de_jour = !(jour && *jour == 0);
    heure.texte = texte_du_temps(code);
    heure.symbole = symbole_du_temps(code, de_jour);
    heure.pluie = a(h.precipitation_probability, i).value_or(0);
    heure.precipitation = a(h.precipitation, i).value_or(0);
    heure.humidite = a(h.relative_humidity_2m, i).value_or(0);
    heure.rosee = a(h.dew_point_2m, i).value_or(0);
    heure.vent = a(h.wind_speed_10m, i).value_or(0);
    heure.rafales = a(h.wind_gusts_10m, i);
    heure.direction = a(h.wind_direction_10m, i).value_or(0);
    heure.boussole = boussole(heure.direction);
    heure.uv = arrondi_entier(a(h.uv_index, i).value_or(0));
    heure.uv_texte = texte_uv(heure.uv);
    heure.visibilite = a(h.visibility, i).value_or(0) / 1000;
    heure.pression = a(h.surface_pressure, i).value_or(0);
    heures.push_back(std::move(heure));
  }
  return heures;
}

std::expected<ValeurRequete, std::string> reponse_du_jour(std::string_view jour, const ReponseDuJour& reponse) {
  bool fini = true;
  const auto reel = [&fini](double x) {
    fini = fini && std::isfinite(x);
    return ValeurRequete(x);
  };
  ValeurRequete::Tableau heures;
  for (const auto& h : heures_de_meteo(reponse.hourly)) {
    ValeurRequete::Membres m;
    m.emplace_back("heure", h.heure);
    m.emplace_back("temperature", reel(h.temperature));
    m.emplace_back("ressenti", reel(h.ressenti));
    m.emplace_back("texte", h.texte);
    m.emplace_back("symbole", h.symbole);
    m.emplace_back("pluie", h.pluie);
    m.emplace_back("precipitation", reel(h.precipitation));
    m.emplace_back("humidite", h.humidite);
    m.emplace_back("rosee", reel(h.rosee));
    m.emplace_back("vent", reel(h.vent));
    if (h.rafales) m.emplace_back("rafales", reel(*h.rafales));
    m.emplace_back("direction", reel(h.direction));
    m.emplace_back("boussole", h.boussole);
    m.emplace_back("uv", h.uv);
    m.emplace_back("uv_texte", h.uv_texte);
    m.emplace_back("visibilite", reel(h.visibilite));
    m.emplace_back("pression", reel(h.pression));
    heures.push_back(ValeurRequete::objet_sans_doublon(std::move(m)));
  }
  if (!fini) return std::unexpected(std::string("nombre invalide (NaN ou infini)"));
  ValeurRequete::Membres membres;
  membres.emplace_back("date", std::string(jour));
  membres.emplace_back("heures", ValeurRequete(std::move(heures)));
  if (!reponse.daily.sunrise.empty()) membres.emplace_back("lever", apres_la_date(reponse.daily.sunrise.front()));
  if (!reponse.daily.sunset.empty()) membres.emplace_back("coucher", apres_la_date(reponse.daily.sunset.front()));
  return ValeurRequete::objet_sans_doublon(std::move(membres));
}

boost::asio::awaitable<std::expected<ValeurRequete, std::string>> meteo_du_jour(double latitude, double longitude,
                                                                               std::string jour,
                                                                               ReglagesMeteo reglages) {
  if (!jour_valide(jour)) co_return std::unexpected(std::string("Jour inconnu."));
  relais::initialiser_tls();
  relais::ClientHttp client({.delai_total = std::chrono::milliseconds(30000),
                             .delai_de_connexion = std::nullopt,
                             .suivre_redirections = true,
                             .corps_max = std::nullopt,
                             .confiance = std::move(reglages.confiance)});
  relais::RequeteSimple requete;
  requete.url = adresse_du_jour(reglages.adresse, latitude, longitude, jour);
  auto envoi = client.envoyer(std::move(requete));
  auto reponse = co_await std::move(envoi);
  if (!reponse || reponse->statut != 200) {
    co_return std::unexpected(std::string("Le détail de ce jour n'est pas disponible."));
  }
  const std::string_view corps(reinterpret_cast<const char*>(reponse->corps.data()), reponse->corps.size());
  auto decodee = decoder_reponse_du_jour(corps);
  if (!decodee) co_return std::unexpected("Météo illisible : " + decodee.error());
  co_return reponse_du_jour(jour, *decodee);
}

}  // namespace orvath::coeur::meteo
