#pragma once

// The outcome of one family handler of the bridge, the one result type of
// every dispatcher that the bridge calls:
//
// - an answer: the answer text (compact JSON) and the change-feed topics
//   that the bridge marks, in their order, as it hands the text back;
// - an error: a French text that the bridge answers as {"erreur": text}
//   and that marks nothing;
// - pass-on: the name is not this handler's; the bridge offers it to the
//   next handler, and when none takes it, checks it against the method
//   table.
//
// Several dispatchers signal pass-on with an error of empty text: `erreur`
// keeps that convention, so an empty error text is a pass-on.

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace orvath::coeur::pont {

class ReponseDePont {
 public:
  struct Reponse {
    std::string texte;
    std::vector<std::string> sujets;
    friend bool operator==(const Reponse&, const Reponse&) = default;
  };
  struct Erreur {
    std::string texte;  // never empty
    friend bool operator==(const Erreur&, const Erreur&) = default;
  };
  struct Suivant {
    friend bool operator==(const Suivant&, const Suivant&) = default;
  };

  // Pass-on.
  ReponseDePont() = default;

  static ReponseDePont reponse(std::string texte, std::vector<std::string> sujets = {}) {
    ReponseDePont r;
    r.issue_ = Reponse{std::move(texte), std::move(sujets)};
    return r;
  }
  // An error; an empty text gives pass-on.
  static ReponseDePont erreur(std::string texte) {
    ReponseDePont r;
    if (!texte.empty()) r.issue_ = Erreur{std::move(texte)};
    return r;
  }
  static ReponseDePont suivant() { return {}; }

  bool est_reponse() const noexcept { return std::holds_alternative<Reponse>(issue_); }
  bool est_erreur() const noexcept { return std::holds_alternative<Erreur>(issue_); }
  bool est_suivant() const noexcept { return std::holds_alternative<Suivant>(issue_); }

  // The answer or the error; nullptr for another outcome.
  const Reponse* comme_reponse() const noexcept { return std::get_if<Reponse>(&issue_); }
  Reponse* comme_reponse() noexcept { return std::get_if<Reponse>(&issue_); }
  const Erreur* comme_erreur() const noexcept { return std::get_if<Erreur>(&issue_); }

  friend bool operator==(const ReponseDePont&, const ReponseDePont&) = default;

 private:
  std::variant<Suivant, Reponse, Erreur> issue_;
};

// The answer "{}" with the given topics.
inline ReponseDePont reponse_vide(std::vector<std::string> sujets = {}) {
  return ReponseDePont::reponse("{}", std::move(sujets));
}

}  // namespace orvath::coeur::pont
