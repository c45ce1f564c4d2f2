#pragma once

// Short French texts of the screens: the relative date beside
// conversations, messages and sessions, the one-line preview of a message,
// a notification sound's number from its stored name, and the frame meter
// that counts how often named views draw.
//
//   date_relative(secondes);            // "14:05", "Hier", "mardi", "3 févr."
//   apercu_du_message(contenu);         // "📷 Photo"
//
// `date_relative` reads the local time zone (TZ) at each call.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace orvath::bureau {

// A moment relative to today in local time: its time "%H:%M" for today or
// a later day, "Hier" for the day before, the weekday for two to six days
// before, else the day and the abbreviated month ("3 févr."); never the
// year. A moment the calendar cannot hold counts as now.
std::string date_relative(std::int64_t secondes_unix);
// The same against a given "now" (tests).
std::string date_relative(std::int64_t secondes_unix, std::int64_t maintenant_unix);

}  // namespace orvath::bureau

namespace orvath::composants {

using bureau::date_relative;

// The content of a message as the screens' models hold it.
namespace contenu {
struct Texte { std::string texte; };
struct Photo { bool gif = false; };
struct Video {};
struct Fichier { std::string nom; };
struct MessageVocal {};
struct Position {};
struct Appel { bool manque = false; bool video = false; };
struct Ephemere { bool video = false; };
struct Autocollant {};
struct Gif {};
struct Supprime {};
struct Autre { std::string texte; };
}  // namespace contenu
using ContenuDeMessage =
    std::variant<contenu::Texte, contenu::Photo, contenu::Video, contenu::Fichier, contenu::MessageVocal,
                 contenu::Position, contenu::Appel, contenu::Ephemere, contenu::Autocollant, contenu::Gif,
                 contenu::Supprime, contenu::Autre>;

std::string apercu_du_message(const ContenuDeMessage& contenu);

// "orvath" 0 (and any name not listed), "carillon" 1, "classique" 2,
// "pulsation" 3, "douce" 4, "systeme" 5; names compared exactly.
std::uint8_t son_par_nom(std::string_view nom);

// Counts one drawing of the view named by the key when ORVATH_MESURE_IMAGES
// was set at the first call; once a second, prints "[images] key n/s, ..."
// to the error stream and starts a new window. Any thread.
void horodater_cle(std::string_view cle);
// The same at a given monotonic instant, with the switch given (tests).
void horodater_cle(std::string_view cle, std::chrono::steady_clock::time_point maintenant, bool actif);

}  // namespace orvath::composants
