#pragma once
// The sample bridge's own state: the documents that only requests read and
// change (the contacts, the user's stories and the stories seen, the muted
// mentions, a pending group invitation, the history transfer's start, the
// contacts' personalisations, a few settings), built once when the sample
// mode starts, behind one lock "l'état du pont d'exemple". Nothing of it is
// saved: every start begins from the same content.
//
// The bridge state's lock may be held while the sample state's is taken,
// never the reverse.

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "donnees/requete/valeur_requete.hpp"

namespace orvath::bureau::exemple {

struct EtatPontExemple {
  donnees::ValeurRequete::Tableau contacts;
  // Person identifier text -> {"nom", "photo"}.
  std::map<std::string, donnees::ValeurRequete, std::less<>> personnalisations;
  std::vector<std::string> mentions_coupees;  // conversation identifier texts
  donnees::ValeurRequete::Tableau mes_stories;
  std::vector<std::string> stories_vues;
  donnees::ValeurRequete::Tableau invitations_de_groupe;
  // The update document {"etat", "fraction", "essai"}.
  donnees::ValeurRequete etat_maj;
  // When the history transfer was asked, on the sample clock.
  std::optional<std::chrono::steady_clock::time_point> historique_demande_a;
  std::optional<std::int64_t> discret_jusqua;
  std::optional<std::int64_t> eveil_jusqua;
  bool son_code = true;
  std::optional<std::int64_t> automatique_jusqua;
  std::string lien_crochets = "relie";
  std::string scenario_code = "tous";
};

struct EtatPontPartage {
  std::mutex verrou;  // "l'état du pont d'exemple"
  EtatPontExemple etat;
};

// The sample contact of index 1 to 255: its number (32 bytes of the index
// in Base64), name, the two flags, the safety code to compare when it is
// not verified, its conversation and person identifier texts (the index as
// their last group), no space, the date it was added and its two devices.
donnees::ValeurRequete identifiants_exemple(std::uint8_t index, std::string_view nom, bool verifie, bool bloque);

// The safety code of every unverified sample contact.
inline constexpr std::string_view code_de_securite_exemple[6] = {"3141", "5926", "5358", "9793", "2384", "6264"};

// The assistant model catalogue: "Vuriduvur 3B" and "Vuriduvur 8B".
donnees::ValeurRequete::Tableau catalogue_exemple();

// The bridge state as the sample mode starts: the six contacts, the user's
// one story, the update document, the group invitation, the settings.
EtatPontExemple reponses_exemple_messagerie();

// "00000000-0000-0000-0000-" and the handle in twelve (or more) upper-case
// hexadecimal digits.
std::string texte_d_identifiant_exemple(std::uint64_t poignee);
// The hexadecimal value of the text's last "-"-separated group (the whole
// text without "-"): one optional "+", then hexadecimal digits, within 64
// bits; none otherwise.
std::optional<std::uint64_t> identifiant_de_texte_exemple(std::string_view texte);

// The user's person identifier in the sample mode.
inline constexpr std::string_view personne_moi_exemple = "00000000-0000-0000-0001-000000000000";

}  // namespace orvath::bureau::exemple
