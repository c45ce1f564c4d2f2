#pragma once

// The dialect value: the in-memory form of every document, state file and
// record that the system writes in its JSON dialect.
//
// A value keeps every distinction that the text carries and that the writer
// must reproduce byte for byte:
// - numbers keep their kind (signed, unsigned, 64-bit real, 32-bit real);
// - an object is a sequence of entries, not a map: entries stay in reading
//   or appending order and a key may occur more than once. Nothing at this
//   level hashes, sorts or looks up keys; what a repeated key means is the
//   business of whoever interprets the object (the typed object reader keeps
//   the first occurrence).
// A value owns its children; copying it copies the whole tree.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace orvath::donnees {

// A dialect number. The kind survives from reading to writing and decides
// how the number is written. The reader never gives `Reel32`; values built
// in memory may carry it. A real may hold NaN or an infinity in memory, but
// such a number cannot be written.
class Nombre {
 public:
  enum class Genre : std::uint8_t { Entier, NonSigne, Reel, Reel32 };

  constexpr Nombre() noexcept = default;  // Entier(0)
  static constexpr Nombre entier(std::int64_t n) noexcept { return Nombre(n); }
  static constexpr Nombre non_signe(std::uint64_t n) noexcept { return Nombre(n); }
  static constexpr Nombre reel(double r) noexcept { return Nombre(r); }
  static constexpr Nombre reel32(float r) noexcept { return Nombre(r); }

  constexpr Genre genre() const noexcept { return static_cast<Genre>(v_.index()); }
  // Payload accessors; the number must be of the named kind.
  constexpr std::int64_t entier() const { return std::get<std::int64_t>(v_); }
  constexpr std::uint64_t non_signe() const { return std::get<std::uint64_t>(v_); }
  constexpr double reel() const { return std::get<double>(v_); }
  constexpr float reel32() const { return std::get<float>(v_); }

  // The number as a 64-bit real: `Entier` and `NonSigne` rounded to the
  // nearest double, `Reel` unchanged, `Reel32` widened exactly.
  double en_reel() const noexcept;

  // Diagnostic form: the kind name and the payload in parentheses, as in
  // Entier(5), NonSigne(18446744073709551615), Reel(2.0), Reel(1e19),
  // Reel(1e-5), Reel32(0.5), Reel(NaN), Reel(-inf). Reals show their
  // shortest round-trip digits with at least one decimal digit, in exponent
  // form when the magnitude is at least 1e16 or below 1e-4 (and not zero).
  std::string affichage() const;

  // Same kind and same payload; reals compare by bits (so NaN equals the
  // same NaN, and 0.0 differs from -0.0), as the text would tell them apart.
  friend bool operator==(const Nombre& a, const Nombre& b) noexcept;

 private:
  explicit constexpr Nombre(std::int64_t n) noexcept : v_(n) {}
  explicit constexpr Nombre(std::uint64_t n) noexcept : v_(n) {}
  explicit constexpr Nombre(double r) noexcept : v_(r) {}
  explicit constexpr Nombre(float r) noexcept : v_(r) {}
  std::variant<std::int64_t, std::uint64_t, double, float> v_;
};

struct EntreeObjet;

class Valeur {
 public:
  // The kinds, in their index order.
  enum class Genre : std::uint8_t { Nul, Booleen, Nombre, Texte, Liste, Objet };
  using Liste = std::vector<Valeur>;
  using Objet = std::vector<EntreeObjet>;

  Valeur() noexcept = default;  // Nul
  explicit Valeur(bool b) noexcept : v_(b) {}
  explicit Valeur(Nombre n) noexcept : v_(n) {}
  explicit Valeur(std::string t) noexcept : v_(std::move(t)) {}
  explicit Valeur(Liste l) noexcept : v_(std::move(l)) {}
  explicit Valeur(Objet o) noexcept;

  static Valeur entier(std::int64_t n) noexcept { return Valeur(Nombre::entier(n)); }
  static Valeur non_signe(std::uint64_t n) noexcept { return Valeur(Nombre::non_signe(n)); }
  static Valeur reel(double r) noexcept { return Valeur(Nombre::reel(r)); }
  static Valeur reel32(float r) noexcept { return Valeur(Nombre::reel32(r)); }
  static Valeur de_texte(std::string_view t) { return Valeur(std::string(t)); }
  static Valeur nouvelle_liste() noexcept { return Valeur(Liste{}); }
  static Valeur nouvel_objet() noexcept;

  Genre genre() const noexcept { return static_cast<Genre>(v_.index()); }
  bool est_nul() const noexcept { return genre() == Genre::Nul; }
  bool est_booleen() const noexcept { return genre() == Genre::Booleen; }
  bool est_nombre() const noexcept { return genre() == Genre::Nombre; }
  bool est_texte() const noexcept { return genre() == Genre::Texte; }
  bool est_liste() const noexcept { return genre() == Genre::Liste; }
  bool est_objet() const noexcept { return genre() == Genre::Objet; }

  // The words by which typed errors name this value's kind: "null",
  // "un booléen", "un nombre", "un texte", "une liste", "un objet".
  std::string_view nom_du_genre() const noexcept;

  // Payload accessors; the value must be of the named kind (calling one on
  // another kind is a programming error). The mutable forms let readers move
  // texts and lists out rather than copy them.
  bool booleen() const { return std::get<bool>(v_); }
  const Nombre& nombre() const { return std::get<Nombre>(v_); }
  const std::string& texte() const { return std::get<std::string>(v_); }
  std::string& texte() { return std::get<std::string>(v_); }
  const Liste& liste() const { return std::get<Liste>(v_); }
  Liste& liste() { return std::get<Liste>(v_); }
  const Objet& entrees() const;
  Objet& entrees();

  // Appends an element to a `Liste`.
  void ajouter(Valeur element);
  // Appends an entry to an `Objet`, without looking for an existing key.
  void ajouter_entree(std::string cle, Valeur valeur);

  // Same kind, same payload, same entries in the same order.
  friend bool operator==(const Valeur& a, const Valeur& b) noexcept;

 private:
  std::variant<std::monostate, bool, Nombre, std::string, Liste, Objet> v_;
};

// One entry of an `Objet`: a key and its value.
struct EntreeObjet {
  std::string cle;
  Valeur valeur;

  friend bool operator==(const EntreeObjet&, const EntreeObjet&) = default;
};

inline Valeur::Valeur(Objet o) noexcept : v_(std::move(o)) {}
inline Valeur Valeur::nouvel_objet() noexcept { return Valeur(Objet{}); }
inline const Valeur::Objet& Valeur::entrees() const { return std::get<Objet>(v_); }
inline Valeur::Objet& Valeur::entrees() { return std::get<Objet>(v_); }

// The variant shape of an enumeration: with a variant name, a new `Objet`
// holding the single entry (name, value); without one, the value unchanged.
Valeur envelopper_variante(std::optional<std::string_view> variante, Valeur valeur);

}  // namespace orvath::donnees
