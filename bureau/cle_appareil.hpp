#pragma once
// The device key: the 32-byte key that seals every file of the secrets
// folder.
//
// On the standard data folder it lives in the session's secret service,
// reached through its command-line tool ("secret-tool lookup" and "store"
// with the attributes "service" = "Orvath" and "compte" =
// "cle-de-l-appareil", label "Orvath", the key as 44 Base64 characters); a
// clear key file found in the secrets folder is moved into the keyring,
// overwritten and deleted. On a data folder named with "--donnees" it lives
// in the file ".enveloppe" of the secrets folder (0600) and the keyring is
// never consulted. A new key is made only while no file of the secrets
// folder could depend on a missing one.

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "protocole/cle.hpp"

namespace orvath::bureau {

using CleDeLAppareil = protocole::Cle32;

inline constexpr std::string_view texte_cle_abimee_au_trousseau =
    "La clé de cet appareil, dans le trousseau du système, est abîmée.";
inline constexpr std::string_view texte_fichier_de_cle_abime = "Le fichier de la clé de cet appareil est abîmé.";
inline constexpr std::string_view texte_cle_disparue =
    "La clé de cet appareil a disparu, alors que des secrets de Orvath en dépendent. Orvath n'en crée pas de "
    "nouvelle : ces secrets deviendraient illisibles.";
inline constexpr std::string_view texte_sans_trousseau =
    "Aucun trousseau du système ne répond, et Orvath ne garde jamais la clé de cet appareil en clair à côté de vos "
    "données. Installez un trousseau et son outil (GNOME Trousseau : les paquets gnome-keyring et libsecret-tools ; "
    "ou KWallet avec son Secret Service, et libsecret-tools), ouvrez à nouveau votre session, puis relancez Orvath. "
    "Rien n'est perdu : vos données attendent.";
inline constexpr std::string_view texte_cle_pas_passee_au_trousseau =
    "La clé de cet appareil n'a pas pu passer au trousseau du système ; elle reste où elle était. Relancez Orvath "
    "une fois le trousseau ouvert.";

// The keyring's "no answer" text with the tool's detail.
std::string texte_trousseau_sans_reponse(std::string_view detail);

// "la clé de l'appareil : " and the system error's text.
std::string texte_erreur_cle(int erreur);

// The outcome of one lookup.
struct ReponseDuTrousseau {
  enum class Genre : std::uint8_t { trouvee, absente, sans_reponse, sans_trousseau, abimee };
  Genre genre = Genre::sans_trousseau;
  std::optional<CleDeLAppareil> cle;  // trouvee
  std::string texte;                  // sans_reponse: the detail; abimee: the text
};

// How the keyring is reached: its tool, and how to wait between lookups.
struct Trousseau {
  std::string outil = "secret-tool";
  std::function<void(std::chrono::seconds)> attendre = [](std::chrono::seconds s) {
    std::this_thread::sleep_for(s);
  };
};

ReponseDuTrousseau chercher_au_trousseau(const Trousseau& trousseau);

// Looks up again while the keyring does not answer, after waits of 1, 2,
// 3, 5, 8, 10 and 10 seconds (eight lookups at most); the last outcome.
ReponseDuTrousseau chercher_au_trousseau_avec_reprises(const Trousseau& trousseau);

// Stores the key; true only when a lookup then gives back exactly it.
bool ranger_au_trousseau(const Trousseau& trousseau, const CleDeLAppareil& cle);

// A fresh key from the calling thread's random source, unless the secrets
// folder holds a file whose name does not begin with ".enveloppe".
std::expected<CleDeLAppareil, std::string> nouvelle_cle_de_l_appareil(const std::filesystem::path& secrets);

// The key of the secrets folder, by the custom folder's file or by the
// keyring; a French text on failure.
std::expected<CleDeLAppareil, std::string> charger_cle_de_l_appareil(const std::filesystem::path& secrets,
                                                                     bool personnalise,
                                                                     const Trousseau& trousseau = {});

}  // namespace orvath::bureau
