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
//
// Ownership. A value owns its children: destroying it destroys them, moving
// it moves them (the source becomes `Nul`), copying it copies the whole
// tree. A value is a 16-byte node; short texts and keys (up to 14 and 15
// bytes) live inside it, longer ones and the elements of lists and objects
// in a block that the node owns. The text reader puts all the blocks of a
// document in one reference-counted arena, so that reading and releasing a
// document cost a handful of allocations; every node holding an arena block
// keeps the arena alive, wherever it is moved. Values built in memory use
// ordinary heap blocks. Nothing of this shows in the interface, except
// memory: a small part moved out of a large document and kept long keeps
// the whole document's arena; copy it instead (a copy always goes to the
// heap) when the document should be let go.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace orvath::donnees {

namespace detail {
class Arene;
class Construction;
struct Liberation;

// Reading the fields of a node's 16 bytes (little-endian layout).
inline std::size_t longueur_du_corps(const unsigned char* corps) noexcept {
  std::uint64_t v = 0;
  std::memcpy(&v, corps + 2, 6);
  return static_cast<std::size_t>(v);
}
template <typename T>
T* pointeur_du_corps(const unsigned char* corps) noexcept {
  std::uintptr_t v;
  std::memcpy(&v, corps + 8, sizeof v);
  return reinterpret_cast<T*>(v);
}
}  // namespace detail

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

// A text owned by a value (an object's key): UTF-8 bytes, any byte allowed
// (NUL included). Converts to std::string_view; compares as bytes.
class Chaine {
 public:
  Chaine() noexcept { vider(); }
  Chaine(std::string_view t) { initialiser(t); }
  Chaine(const char* t) : Chaine(std::string_view(t)) {}
  Chaine(const std::string& t) : Chaine(std::string_view(t)) {}
  Chaine(const Chaine& autre) : Chaine(autre.vue()) {}
  Chaine(Chaine&& autre) noexcept : corps_(autre.corps_) { autre.vider(); }
  Chaine& operator=(const Chaine& autre);
  Chaine& operator=(Chaine&& autre) noexcept;
  ~Chaine() { liberer(); }

  std::string_view vue() const noexcept {
    const unsigned char mode = corps_.octets[0];
    if (mode >= 2) return {reinterpret_cast<const char*>(corps_.octets + 1), mode - 2u};
    return {detail::pointeur_du_corps<const char>(corps_.octets),
            detail::longueur_du_corps(corps_.octets)};
  }
  operator std::string_view() const noexcept { return vue(); }
  const char* data() const noexcept { return vue().data(); }
  std::size_t size() const noexcept { return vue().size(); }
  bool empty() const noexcept { return size() == 0; }

  friend bool operator==(const Chaine& a, const Chaine& b) noexcept { return a.vue() == b.vue(); }
  friend bool operator==(const Chaine& a, std::string_view b) noexcept { return a.vue() == b; }
  friend bool operator==(const Chaine& a, const char* b) noexcept { return a.vue() == b; }
  friend auto operator<=>(const Chaine& a, const Chaine& b) noexcept { return a.vue() <=> b.vue(); }
  friend auto operator<=>(const Chaine& a, std::string_view b) noexcept { return a.vue() <=> b; }

 private:
  friend class detail::Construction;
  friend class Valeur;
  // Byte 0: 0 heap block, 1 arena block, 2 + n for n inline bytes (n <= 15,
  // in bytes 1 to 15). Blocks: length in bytes 2 to 7, pointer in 8 to 15.
  struct Corps {
    alignas(8) unsigned char octets[16];
  };
  Corps corps_;

  void vider() noexcept {
    // An empty inline key: mode byte 2, every other byte zero.
    corps_ = Corps{};
    corps_.octets[0] = 2;
  }
  void initialiser(std::string_view t);
  void liberer() noexcept;
  void liberer_dans(detail::Liberation& l) noexcept;
};

struct EntreeObjet;

class Valeur {
 public:
  // The kinds, in their index order.
  enum class Genre : std::uint8_t { Nul, Booleen, Nombre, Texte, Liste, Objet };
  // Building forms of lists and objects: a value takes their elements over.
  using Liste = std::vector<Valeur>;
  using Objet = std::vector<EntreeObjet>;

  Valeur() noexcept { corps_ = Corps{}; }  // Nul
  explicit Valeur(bool b) noexcept;
  explicit Valeur(Nombre n) noexcept;
  explicit Valeur(std::string_view t);
  explicit Valeur(const std::string& t) : Valeur(std::string_view(t)) {}
  explicit Valeur(const char* t) : Valeur(std::string_view(t)) {}
  explicit Valeur(Liste l);
  explicit Valeur(Objet o);

  Valeur(const Valeur& autre);
  Valeur(Valeur&& autre) noexcept : corps_(autre.corps_) { autre.corps_ = Corps{}; }
  Valeur& operator=(const Valeur& autre);
  Valeur& operator=(Valeur&& autre) noexcept;
  ~Valeur() {
    if (corps_.octets[0] >= static_cast<unsigned char>(Genre::Texte)) liberer();
  }

  static Valeur entier(std::int64_t n) noexcept { return Valeur(Nombre::entier(n)); }
  static Valeur non_signe(std::uint64_t n) noexcept { return Valeur(Nombre::non_signe(n)); }
  static Valeur reel(double r) noexcept { return Valeur(Nombre::reel(r)); }
  static Valeur reel32(float r) noexcept { return Valeur(Nombre::reel32(r)); }
  static Valeur de_texte(std::string_view t) { return Valeur(t); }
  static Valeur nouvelle_liste() { return Valeur(Liste{}); }
  static Valeur nouvel_objet();

  Genre genre() const noexcept { return static_cast<Genre>(corps_.octets[0]); }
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
  // another kind is a programming error, caught by an assertion in debug
  // builds). Texts stay valid as long as the value is not changed.
  bool booleen() const noexcept { return corps_.octets[8] != 0; }
  Nombre nombre() const noexcept {
    std::uint64_t bits;
    std::memcpy(&bits, corps_.octets + 8, 8);
    switch (static_cast<Nombre::Genre>(corps_.octets[1])) {
      case Nombre::Genre::Entier:
        return Nombre::entier(static_cast<std::int64_t>(bits));
      case Nombre::Genre::NonSigne:
        return Nombre::non_signe(bits);
      case Nombre::Genre::Reel:
        return Nombre::reel(std::bit_cast<double>(bits));
      case Nombre::Genre::Reel32:
        break;
    }
    return Nombre::reel32(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
  }
  std::string_view texte() const noexcept {
    const unsigned char mode = corps_.octets[1];
    if (mode >= 2) return {reinterpret_cast<const char*>(corps_.octets + 2), mode - 2u};
    return {detail::pointeur_du_corps<const char>(corps_.octets),
            detail::longueur_du_corps(corps_.octets)};
  }
  // The elements of a list and the entries of an object; the mutable forms
  // allow changing elements in place (moving them out, for instance).
  std::span<const Valeur> liste() const noexcept { return elements_de<const Valeur>(); }
  std::span<Valeur> liste() noexcept { return elements_de<Valeur>(); }
  std::span<const EntreeObjet> entrees() const noexcept {
    return elements_de<const EntreeObjet>();
  }
  std::span<EntreeObjet> entrees() noexcept { return elements_de<EntreeObjet>(); }

  // Appends an element to a `Liste`.
  void ajouter(Valeur element);
  // Appends an entry to an `Objet`, without looking for an existing key.
  void ajouter_entree(Chaine cle, Valeur valeur);

  // Same kind, same payload, same entries in the same order.
  friend bool operator==(const Valeur& a, const Valeur& b) noexcept;

 private:
  friend class detail::Construction;
  // Byte 0: the kind. Byte 1: for numbers their kind; for texts, lists and
  // objects 0 (heap block) or 1 (arena block), or for a text 2 + n with n
  // inline bytes (n <= 14, in bytes 2 to 15). Blocks: length or count in
  // bytes 2 to 7, pointer in 8 to 15. Scalars: payload in bytes 8 to 15.
  struct Corps {
    alignas(8) unsigned char octets[16];
  };
  Corps corps_;

  void liberer() noexcept;
  void liberer_dans(detail::Liberation& l) noexcept;
  template <typename T>
  std::span<T> elements_de() const noexcept {
    return {detail::pointeur_du_corps<T>(corps_.octets), detail::longueur_du_corps(corps_.octets)};
  }
  template <typename T>
  void ajouter_element(T element);
};

// One entry of an `Objet`: a key and its value.
struct EntreeObjet {
  Chaine cle;
  Valeur valeur;

  friend bool operator==(const EntreeObjet&, const EntreeObjet&) = default;
};

// Defined once the entry type is complete (clang instantiates the vector
// where the body stands).
inline Valeur Valeur::nouvel_objet() { return Valeur(Objet{}); }

// The variant shape of an enumeration: with a variant name, a new `Objet`
// holding the single entry (name, value); without one, the value unchanged.
Valeur envelopper_variante(std::optional<std::string_view> variante, Valeur valeur);

}  // namespace orvath::donnees
