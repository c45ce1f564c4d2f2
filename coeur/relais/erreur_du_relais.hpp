#pragma once
// The error of every relay request, and its user text.
//
// The kinds keep their identity until a screen shows them: callers match on
// `genre`, and only `texte_erreur_relais` turns one into French words.
// `Invalide` and `Reseau` carry a text (the reason given by the relay or by
// the client, the HTTP client's own failure text); the other kinds carry
// none.

#include <cstdint>
#include <string>
#include <string_view>

namespace orvath::coeur::relais {

enum class GenreErreurDuRelais : std::uint8_t {
  NonReconnu,
  Refuse,
  Introuvable,
  TropDEssais,
  Invalide,
  Illisible,
  Reseau,
  Horloge,
  Conflit,
  BoitePleine,
};

struct ErreurDuRelais {
  GenreErreurDuRelais genre = GenreErreurDuRelais::Illisible;
  // Only for `Invalide` and `Reseau`; empty otherwise.
  std::string texte;

  static ErreurDuRelais de(GenreErreurDuRelais genre) { return {genre, {}}; }
  static ErreurDuRelais invalide(std::string texte) {
    return {GenreErreurDuRelais::Invalide, std::move(texte)};
  }
  static ErreurDuRelais reseau(std::string texte) {
    return {GenreErreurDuRelais::Reseau, std::move(texte)};
  }

  friend bool operator==(const ErreurDuRelais&, const ErreurDuRelais&) = default;
};

// The text shown to the user: for `Invalide` "Requête refusée : " + texte +
// "."; for `Reseau` "Relais injoignable : " + texte, without a full stop.
std::string texte_erreur_relais(const ErreurDuRelais& erreur);

// The form for log lines: the kind's name, followed for `Invalide` and
// `Reseau` by the carried text, quoted, in parentheses.
std::string forme_de_journal(const ErreurDuRelais& erreur);

// The kind's name as written in code ("NonReconnu", "BoitePleine", ...).
std::string_view nom_du_genre(GenreErreurDuRelais genre) noexcept;

}  // namespace orvath::coeur::relais
