#pragma once

// The request value: a general JSON value, the model of bridge requests and
// answers and of relay bodies.
//
// - Objects keep their members in insertion order, and each key occurs at
//   most once: inserting an existing key replaces its value in its place.
// - Numbers keep three kinds apart: non-negative integers held as unsigned
//   64-bit (0 to 18446744073709551615), negative integers held as signed
//   64-bit (-9223372036854775808 to -1), and finite binary64 reals. A real is
//   never NaN nor infinite: JSON has no form for them, so building a value
//   from a non-finite real gives null. Writers may therefore rely on every
//   real being finite.
// - Texts and keys are UTF-8 (the reader checks it; values built in memory
//   are trusted).
//
// Copying a value copies the whole tree. Accessors for one kind
// (`booleen()`, `texte()`, `membres()`, ...) require the value to be of that
// kind: calling them on another kind is a programming error. The `comme_*`
// queries and `exiger_*` checks are the safe forms for untrusted input.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace orvath::donnees {

class ValeurRequete;

// The kind of a request value. The three number kinds are listed apart;
// `est_nombre()` covers them together.
enum class GenreRequete : std::uint8_t {
  Nul,
  Booleen,
  NonSigne,  // integer >= 0, as std::uint64_t
  Negatif,   // integer < 0, as std::int64_t
  Reel,      // finite double
  Texte,
  Tableau,
  Objet,
};

// One member of an object: the key and its value.
using MembreRequete = std::pair<std::string, ValeurRequete>;

class ValeurRequete {
 public:
  using Tableau = std::vector<ValeurRequete>;
  using Membres = std::vector<MembreRequete>;

  // Null.
  ValeurRequete() noexcept = default;
  ValeurRequete(std::nullptr_t) noexcept {}

  ValeurRequete(bool b) noexcept : donnee_(b) {}

  // Any integer type: a negative value becomes `Negatif`, any other
  // `NonSigne`.
  template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> &&
             !std::is_same_v<T, char>)
  ValeurRequete(T n) noexcept {
    if constexpr (std::is_signed_v<T>) {
      if (n < 0) {
        donnee_ = static_cast<std::int64_t>(n);
        return;
      }
    }
    donnee_ = static_cast<std::uint64_t>(n);
  }

  // A real; NaN and the infinities give null (see above).
  ValeurRequete(double r) noexcept;
  ValeurRequete(float r) noexcept : ValeurRequete(static_cast<double>(r)) {}

  ValeurRequete(std::string t) noexcept : donnee_(std::move(t)) {}
  ValeurRequete(std::string_view t) : donnee_(std::string(t)) {}
  ValeurRequete(const char* t) : donnee_(std::string(t)) {}

  ValeurRequete(Tableau elements) noexcept : donnee_(std::move(elements)) {}

  // An array from its elements.
  static ValeurRequete tableau(std::initializer_list<ValeurRequete> elements = {});
  // An object from its members, inserted in order with `inserer` (so a
  // repeated key keeps its first place and its last value).
  static ValeurRequete objet(std::initializer_list<MembreRequete> membres = {});
  // An object from members whose keys the caller knows to be distinct; the
  // order is kept as given.
  static ValeurRequete objet_sans_doublon(Membres membres);

  GenreRequete genre() const noexcept {
    return static_cast<GenreRequete>(donnee_.index());
  }
  bool est_nul() const noexcept { return genre() == GenreRequete::Nul; }
  bool est_booleen() const noexcept { return genre() == GenreRequete::Booleen; }
  bool est_nombre() const noexcept {
    auto g = genre();
    return g == GenreRequete::NonSigne || g == GenreRequete::Negatif ||
           g == GenreRequete::Reel;
  }
  bool est_entier() const noexcept {
    return genre() == GenreRequete::NonSigne || genre() == GenreRequete::Negatif;
  }
  bool est_non_signe() const noexcept { return genre() == GenreRequete::NonSigne; }
  bool est_negatif() const noexcept { return genre() == GenreRequete::Negatif; }
  bool est_reel() const noexcept { return genre() == GenreRequete::Reel; }
  bool est_texte() const noexcept { return genre() == GenreRequete::Texte; }
  bool est_tableau() const noexcept { return genre() == GenreRequete::Tableau; }
  bool est_objet() const noexcept { return genre() == GenreRequete::Objet; }

  // Payload accessors; the value must be of the named kind.
  bool booleen() const { return std::get<bool>(donnee_); }
  std::uint64_t non_signe() const { return std::get<std::uint64_t>(donnee_); }
  std::int64_t negatif() const { return std::get<std::int64_t>(donnee_); }
  double reel() const { return std::get<double>(donnee_); }
  const std::string& texte() const { return std::get<std::string>(donnee_); }
  std::string& texte() { return std::get<std::string>(donnee_); }
  const Tableau& elements() const { return std::get<Tableau>(donnee_); }
  Tableau& elements() { return std::get<Tableau>(donnee_); }
  // The members of an object, in insertion order. Read-only: changing keys
  // in place could break their uniqueness; use `inserer`, `retirer` and
  // `trouver`.
  const Membres& membres() const { return std::get<Objet_>(donnee_).membres; }

  // Safe number views. `comme_i64` gives any integer that fits in int64_t;
  // `comme_u64` any integer >= 0; `comme_f64` any number (integers are
  // rounded to the nearest double). Other kinds give nothing.
  std::optional<std::int64_t> comme_i64() const noexcept;
  std::optional<std::uint64_t> comme_u64() const noexcept;
  std::optional<double> comme_f64() const noexcept;
  std::optional<bool> comme_booleen() const noexcept;
  // The text, or nullptr for another kind.
  const std::string* comme_texte() const noexcept;

  // Checks with the standard type error (see `erreur_de_type`).
  std::expected<std::string_view, std::string> exiger_texte() const;
  std::expected<bool, std::string> exiger_booleen() const;
  std::expected<std::int64_t, std::string> exiger_i64() const;
  std::expected<std::uint64_t, std::string> exiger_u64() const;
  std::expected<double, std::string> exiger_f64() const;

  // Number of elements of an array or members of an object; 0 otherwise.
  std::size_t taille() const noexcept;

  // Object member lookup (linear: request objects are small). Returns
  // nullptr when the value is not an object or has no such key.
  const ValeurRequete* trouver(std::string_view cle) const noexcept;
  ValeurRequete* trouver(std::string_view cle) noexcept;

  // Inserts a member into an object: an existing key has its value replaced
  // in its place, a new key goes last. A null value first becomes an empty
  // object; any other non-object kind is a programming error. Returns the
  // member's value.
  ValeurRequete& inserer(std::string cle, ValeurRequete valeur);
  // Removes a member, keeping the others' order. Returns whether it was
  // there.
  bool retirer(std::string_view cle);

  // Appends to an array. A null value first becomes an empty array; any
  // other non-array kind is a programming error. Returns the new element.
  ValeurRequete& ajouter(ValeurRequete element);

  // Structural equality: same kind (a NonSigne 1 differs from a Reel 1.0),
  // same payload, arrays element by element, objects member by member in
  // order. Reals compare as doubles (0.0 equals -0.0).
  friend bool operator==(const ValeurRequete& a, const ValeurRequete& b) noexcept;

 private:
  struct Objet_ {
    Membres membres;
    // Not defaulted: clang checks a defaulted comparison where it stands,
    // and the member pair needs this class complete; a body is compiled
    // once the class is.
    friend bool operator==(const Objet_& a, const Objet_& b) noexcept { return a.membres == b.membres; }
  };
  std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double,
               std::string, Tableau, Objet_>
      donnee_;
};

// The standard type error of the request-value library, of the same family
// as the dialect's "unknown variant `x`, expected ..." text:
//   "invalid type: {trouvé}, expected {attendu}"
// {trouvé} names the kind found, with its value for scalars: "null",
// "boolean `true`", "integer `5`", "integer `-3`", "floating point `1.5`",
// "string \"abc\"", "sequence", "map". {attendu} is the caller's wording,
// such as "a string".
std::string erreur_de_type(const ValeurRequete& trouvee, std::string_view attendu);

// Reads a standard JSON text (RFC 8259, strict) into a request value.
// - Whitespace is space, tab, line feed and carriage return only; nothing
//   but whitespace may follow the value.
// - Texts must be valid UTF-8 without raw control characters; "\u" escapes
//   take exactly four hexadecimal digits and surrogates must pair.
// - An integer text that fits gives `NonSigne` (>= 0) or `Negatif` (< 0);
//   "-0", fractions, exponents and integers beyond the 64-bit ranges give a
//   correctly rounded `Reel`; a magnitude beyond binary64 is refused, a
//   magnitude too small reads as zero.
// - A key repeated in one object: the later value takes the first one's
//   place.
// - Nesting is limited to 512 levels below the top value.
// An error is the text "lecture JSON : {faute} (octet {position})", the
// position being the 0-based byte index of the fault.
std::expected<ValeurRequete, std::string> lire_json_general(std::string_view texte);

// Writes a value as compact standard JSON, for debugging, logs and tests:
// members in their order, no whitespace, minimal escapes ('/' unescaped),
// integers in decimal, reals in their shortest round-trip digits with ".0"
// added when those digits would read back as an integer (so
// `lire_json_general` gives back an equal value). Not the canonical form
// that is signed or compared, and not the dialect's form.
std::string ecrire_json_compact(const ValeurRequete& valeur);

}  // namespace orvath::donnees
