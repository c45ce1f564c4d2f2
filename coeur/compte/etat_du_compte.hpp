// The account state of this device as the core knows it, and the bridge's
// answer to "compte.etat" made from it.
//
// The document is an object with these members, in this order:
// - "phase", one of:
//     "absent"     no account on this device (no account secret), or no
//                  opening was started;
//     "ouverture"  the account's opening is under way;
//     "pret"       the account is open; the messaging too, unless
//                  "erreur" says why it stayed closed;
//     "erreur"     the account cannot open; "probleme" says why;
// - "probleme", a French text, only with the phase "erreur";
// - "erreur", a French text, only when the account is open but its
//   messaging did not open (no relay set, the device's registration failed).
// A member without a value is left out.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace orvath::coeur::pont {
class Pont;
}

namespace orvath::coeur::compte {

enum class PhaseDuCompte { absent, ouverture, pret, erreur };

// The text of the member "phase".
std::string_view nom_de_phase(PhaseDuCompte phase) noexcept;

struct EtatDuCompte {
  PhaseDuCompte phase = PhaseDuCompte::absent;
  std::optional<std::string> probleme;
  std::optional<std::string> erreur;
  friend bool operator==(const EtatDuCompte&, const EtatDuCompte&) = default;
};

// The account state shared by the opening, which writes it, and the
// bridge's answer, which reads it. Callable from any thread.
class SuiviDuCompte {
 public:
  EtatDuCompte lire() const;
  // The opening begins: phase "ouverture", no text.
  void commencer();
  // No account secret on this device: phase "absent".
  void sans_compte();
  // The account cannot open: phase "erreur" with the problem.
  void bloquer(std::string probleme);
  // The account is open; `erreur` tells why the messaging stayed closed.
  void ouvrir(std::optional<std::string> erreur = std::nullopt);

 private:
  mutable std::mutex verrou_;
  EtatDuCompte etat_;
};

// The answer document of a state (compact JSON).
std::string document_de_l_etat(const EtatDuCompte& etat);

// Registers, for the bridge's messaging family, the handler that answers
// "compte.etat" from `suivi` (arguments ignored, no topic marked) and passes
// every other name on.
void inscrire_etat_du_compte(pont::Pont& pont, std::shared_ptr<const SuiviDuCompte> suivi);

}  // namespace orvath::coeur::compte
