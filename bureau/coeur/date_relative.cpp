#include "bureau/coeur/date_relative.hpp"

#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string_view>

#include <fmt/format.h>

namespace orvath::bureau {

namespace {

constexpr std::string_view jours[] = {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"};
constexpr std::string_view mois[] = {"janv.", "févr.", "mars", "avr.", "mai", "juin",
                                     "juil.", "août", "sept.", "oct.", "nov.", "déc."};

// Days since 1970-01-01 of a local civil date.
std::int64_t jour_civil(const tm& t) {
  std::int64_t y = std::int64_t{t.tm_year} + 1900;
  const unsigned m = static_cast<unsigned>(t.tm_mon + 1);
  const unsigned d = static_cast<unsigned>(t.tm_mday);
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

std::string date_relative(std::int64_t secondes_unix, std::int64_t maintenant_unix) {
  ::tzset();
  const time_t n = static_cast<time_t>(maintenant_unix);
  tm aujourd_hui{};
  if (::localtime_r(&n, &aujourd_hui) == nullptr) return {};
  time_t t = static_cast<time_t>(secondes_unix);
  tm local{};
  if (::localtime_r(&t, &local) == nullptr) local = aujourd_hui;  // out of the calendar: now
  const std::int64_t ecart = jour_civil(aujourd_hui) - jour_civil(local);
  if (ecart <= 0) return fmt::format("{:02}:{:02}", local.tm_hour, local.tm_min);
  if (ecart == 1) return "Hier";
  if (ecart < 7) return std::string(jours[local.tm_wday]);
  return fmt::format("{} {}", local.tm_mday, mois[local.tm_mon]);
}

std::string date_relative(std::int64_t secondes_unix) {
  return date_relative(secondes_unix, static_cast<std::int64_t>(::time(nullptr)));
}

}  // namespace orvath::bureau

namespace orvath::composants {

namespace {
template <class... F>
struct Selon : F... {
  using F::operator()...;
};
}  // namespace

std::string apercu_du_message(const ContenuDeMessage& c) {
  return std::visit(
      Selon{[](const contenu::Texte& t) { return t.texte; },
            [](const contenu::Photo& p) { return std::string(p.gif ? "🎞️ GIF" : "📷 Photo"); },
            [](const contenu::Gif&) { return std::string("🎞️ GIF"); },
            [](const contenu::Video&) { return std::string("🎬 Vidéo"); },
            [](const contenu::Fichier& f) { return "📄 " + f.nom; },
            [](const contenu::MessageVocal&) { return std::string("🎙️ Message vocal"); },
            [](const contenu::Position&) { return std::string("📍 Position"); },
            [](const contenu::Appel& a) {
              return std::string(a.manque ? "Appel manqué" : a.video ? "Appel vidéo" : "Appel audio");
            },
            [](const contenu::Ephemere& e) { return std::string(e.video ? "🔥 Vidéo éphémère" : "🔥 Photo éphémère"); },
            [](const contenu::Autocollant&) { return std::string("🏷️ Autocollant"); },
            [](const contenu::Supprime&) { return std::string("Message supprimé"); },
            [](const contenu::Autre& a) { return a.texte; }},
      c);
}

std::uint8_t son_par_nom(std::string_view nom) {
  if (nom == "carillon") return 1;
  if (nom == "classique") return 2;
  if (nom == "pulsation") return 3;
  if (nom == "douce") return 4;
  if (nom == "systeme") return 5;
  return 0;
}

namespace {

struct Compteur {
  std::mutex verrou;
  bool cree = false;
  std::map<std::string, std::uint64_t, std::less<>> comptes;
  std::chrono::steady_clock::time_point debut;
};

}  // namespace

void horodater_cle(std::string_view cle) {
  static const bool actif = std::getenv("ORVATH_MESURE_IMAGES") != nullptr;
  if (actif) horodater_cle(cle, std::chrono::steady_clock::now(), true);
}

void horodater_cle(std::string_view cle, std::chrono::steady_clock::time_point maintenant, bool actif) {
  if (!actif) return;
  static Compteur c;
  std::lock_guard verrou(c.verrou);
  if (!c.cree) {
    c.cree = true;
    c.debut = maintenant;
  }
  auto it = c.comptes.find(cle);
  if (it == c.comptes.end()) c.comptes.emplace(std::string(cle), 1);
  else ++it->second;
  const double ecoule = std::chrono::duration<double>(maintenant - c.debut).count();
  if (ecoule < 1.0) return;
  std::string ligne = "[images] ";
  bool premier = true;
  for (const auto& [k, n] : c.comptes) {
    if (!premier) ligne += ", ";
    premier = false;
    ligne += fmt::format("{} {}/s", k, std::llround(static_cast<double>(n) / ecoule));
  }
  ligne += '\n';
  std::fputs(ligne.c_str(), stderr);
  c.comptes.clear();
  c.debut = maintenant;
}

}  // namespace orvath::composants
