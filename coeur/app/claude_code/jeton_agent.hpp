#pragma once

// The user's long-lived access token for the agent (the line that the
// agent's "claude setup-token" prints): checked when pasted, kept in the
// secret vault under "claude-jeton" (never in the program's own files),
// handed to the screen that starts the agent, with the date it was saved
// (setting "zerval-claude-token-date") and whether the agent refused it.
//
// The token is a secret: nothing here logs it, and the only answer that
// carries it is "claude.jeton", which the screen that starts the agent asks
// for. Runs on the master thread.

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "coeur/app/claude_code/coffre.hpp"
#include "coeur/app/claude_code/installation_crochet.hpp"
#include "donnees/foundation_json/valeur.hpp"
#include "donnees/plist.hpp"

namespace orvath::coeur::claude_code {

// The prefix of every long-lived token of the agent's vendor.
inline constexpr std::string_view prefixe_des_jetons = "sk-ant-";
inline constexpr std::string_view entree_du_jeton = "claude-jeton";
inline constexpr std::string_view reglage_date_du_jeton = "zerval-claude-token-date";
// A token is shown as valid for 365 days after it was saved.
inline constexpr double validite_du_jeton = 31'536'000.0;
inline constexpr std::string_view texte_jeton_refuse =
    "Ce n'est pas un jeton de Claude Code : copiez la ligne qu'affiche « claude setup-token ».";

// The account's settings as the token uses them.
class ReglagesDuCompte {
 public:
  virtual ~ReglagesDuCompte() = default;
  virtual std::optional<donnees::ValeurPlist> lire_reglage(std::string_view cle) = 0;
  // Stores the value, or removes the key when given nothing.
  virtual void ecrire_reglage(std::string_view cle, std::optional<donnees::ValeurPlist> valeur) = 0;
};

// The text of "claude.jeton.enregistrer" (an empty argument text reads as
// "{}"), or "Les données reçues ne se lisent pas : " and the reason.
std::expected<std::string, std::string> lire_requete_jeton(std::string_view arguments);

// The pasted text is a token: trimmed of Unicode white space, at least 40
// characters, no white space inside, and the vendor's prefix.
bool ressemble_a_un_jeton(std::string_view texte_rogne);

class JetonDeLAgent {
 public:
  JetonDeLAgent(std::shared_ptr<Coffre> coffre, std::shared_ptr<ReglagesDuCompte> reglages, HorlogeMurale horloge);

  // "claude.jeton.enregistrer": checks the text, stores the trimmed token
  // in the vault, then the saving date, and clears the refusal. A refused
  // text or a vault failure changes nothing.
  std::expected<void, std::string> enregistrer(std::string_view texte);

  // "claude.jeton": the token when a saving date is set and the vault
  // gives valid UTF-8; nothing in every other case.
  std::optional<std::string> jeton();

  // "claude.jeton.retirer": the vault entry and the date removed, the
  // refusal cleared.
  void retirer();

  // "claude.jeton.refuse": the agent refused the token; it stays stored.
  void signaler_refus() { refuse_ = true; }
  bool refuse() const { return refuse_; }

  // The saving date, seconds since 2001-01-01, when the setting holds one.
  std::optional<double> date_d_enregistrement();

 private:
  std::shared_ptr<Coffre> coffre_;
  std::shared_ptr<ReglagesDuCompte> reglages_;
  HorlogeMurale horloge_;
  bool refuse_ = false;  // in memory only: false after a restart
};

// {"jeton": the token or null}.
donnees::Valeur reponse_du_jeton(const std::optional<std::string>& jeton);

// The answer of "claude.jeton.etat": "enregistre" and "expire"
// (milliseconds since 1970, left out without a saving date) and "refuse".
std::expected<donnees::Valeur, std::string> ecrire_etat_du_jeton(std::optional<double> enregistre, bool refuse);

}  // namespace orvath::coeur::claude_code
