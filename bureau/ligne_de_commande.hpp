#pragma once
// The desktop program's command line: the start options, the four test
// switches, the log file and the crash trial.
//
// Every option is found by its own scan of the whole argument list, the
// program's path included; a match is an argument equal to the option's
// name. A switch is set by any occurrence. An option with a value takes the
// argument after its first occurrence, unless there is none or it begins
// with "--"; the option then counts as absent. Unknown arguments are
// ignored, and nothing here is an error. Arguments are bytes: an argument
// that is not valid UTF-8 keeps its bytes as a value and is never a deep
// link.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace orvath::bureau {

enum class ModeDeCouleur : std::uint8_t { systeme, clair, sombre };

// The start page, in the order of the pages.
enum class PageDeDepart : std::uint8_t { pour_vous, messages, communautes, espaces, traduire, code, mail };

// Whether and how the settings are asked for: not asked, asked without a
// rubric (value missing or unknown), or one of the rubrics in their order.
enum class RubriqueDeReglages : std::uint8_t {
  non_demandee,
  sans_rubrique,
  veyla,
  messagerie,
  communautes,
  moderation,
  avatar,
  stockage,
  synchronisation,
  apparence,
  sons,
  confidentialite,
  autorisations,
  ordinateur,
  barre,
  claude,
  apropos,
};

// The settings sheet asked for with "--reglages": "memoire", "mentions" or
// "licences" (the sheet of the libraries' licences).
enum class FeuilleDeReglages : std::uint8_t { aucune, memoire, mentions, licences };

// The start options, read once; plain data, cloned where needed.
struct OptionsDeDemarrage {
  std::optional<std::uint64_t> communautes_exemple;
  std::optional<std::string> conversation;  // "_" read as a space
  std::optional<std::string> theme;
  std::optional<std::string> musique;
  std::optional<std::string> ilot;
  std::optional<std::string> module;
  std::optional<std::string> donnees;                       // a folder path
  std::optional<std::pair<std::string, std::string>> relais;  // (address, key)
  std::optional<std::string> appel;
  std::optional<std::string> feuille;
  std::optional<std::string> gestes;  // "_" read as a space
  std::optional<std::string> lien;    // the first deep link
  std::optional<float> largeur;
  std::optional<float> hauteur;
  bool prives = false;
  bool veyla = false;
  bool veyla_prete = false;
  bool musique_apple = false;
  bool sans_ilot = false;
  bool exemple = false;
  bool accueil = false;
  bool migration = false;
  bool arriere_plan = false;
  bool moins_d_animations = false;
  ModeDeCouleur mode = ModeDeCouleur::systeme;
  FeuilleDeReglages feuille_reglages = FeuilleDeReglages::aucune;
  std::optional<PageDeDepart> page;
  RubriqueDeReglages rubrique_reglages = RubriqueDeReglages::non_demandee;

  friend bool operator==(const OptionsDeDemarrage&, const OptionsDeDemarrage&) = default;
};

// Switches that replace the camera, the microphone and the position source
// by fake ones, and the capture mode.
struct DrapeauxDEssai {
  bool camera_factice = false;
  bool micro_factice = false;
  bool mode_capture = false;
  bool position_factice = false;

  friend bool operator==(const DrapeauxDEssai&, const DrapeauxDEssai&) = default;
};

// Everything the command line says.
struct LigneDeCommande {
  OptionsDeDemarrage options;
  DrapeauxDEssai drapeaux;
  // "--journal": the log target instead of the standard error stream, and
  // a crash-report file.
  std::optional<std::string> journal;
  // "--essai-plantage" together with "--donnees": stop at once through the
  // crash path.
  bool essai_plantage = false;
};

// Reads the whole argument list, the program's path first.
LigneDeCommande analyser_ligne_de_commande(std::span<const std::string> arguments);

// Whether `texte` is a deep link: 9 to 2,048 bytes, beginning with
// "orvath://" or "zerval://" in any ASCII case, valid UTF-8 holding no white
// space (the Unicode set) and no control character.
bool est_lien_profond(std::string_view texte);

// The page of that exact name, or nothing.
std::optional<PageDeDepart> page_de_depart(std::string_view nom);

// The process-wide test switches: written once by main before any other
// thread exists, read anywhere afterwards.
void fixer_drapeaux_d_essai(const DrapeauxDEssai& drapeaux);
const DrapeauxDEssai& drapeaux_d_essai();

}  // namespace orvath::bureau
