// Canonical field encoding: the one byte layout over which every protocol
// value is hashed, signed, derived or exchanged.
//
// A record is a list of fields, each written as a 4-byte big-endian length
// followed by its content, so that two different field lists never give the
// same bytes. The layout carries no type tag, field count or version: the
// reader knows the record's shape from its first field or from context.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

namespace orvath::protocole {

// Owned bytes and a read-only view of bytes, used throughout the layer.
using Octets = std::vector<std::uint8_t>;
using VueOctets = std::span<const std::uint8_t>;

// A 16-byte identifier (message, conversation, group, device, session).
using Identifiant16 = std::array<std::uint8_t, 16>;

// The UTF-8 bytes of a text, viewed without copy.
inline VueOctets octets_du_texte(std::string_view texte) noexcept {
  return {reinterpret_cast<const std::uint8_t*>(texte.data()), texte.size()};
}

// One field to encode. `Octets` and `Texte` borrow the caller's memory: the
// field list must not outlive what it points to. A `Liste` owns its entries,
// each entry being itself a field list written with no length of its own.
class ChampCanonique {
 public:
  using Entree = std::vector<ChampCanonique>;
  using Entrees = std::vector<Entree>;
  enum class Genre : std::uint8_t { Octets, Texte, Entier, Liste };

  static ChampCanonique octets(VueOctets octets) { return ChampCanonique(octets); }
  static ChampCanonique texte(std::string_view texte) { return ChampCanonique(texte); }
  static ChampCanonique entier(std::uint64_t valeur) { return ChampCanonique(valeur); }
  static ChampCanonique liste(Entrees entrees) { return ChampCanonique(std::move(entrees)); }

  Genre genre() const noexcept { return static_cast<Genre>(valeur_.index()); }
  const std::variant<VueOctets, std::string_view, std::uint64_t, Entrees>& valeur() const noexcept {
    return valeur_;
  }

 private:
  explicit ChampCanonique(VueOctets v) : valeur_(std::in_place_index<0>, v) {}
  explicit ChampCanonique(std::string_view v) : valeur_(std::in_place_index<1>, v) {}
  explicit ChampCanonique(std::uint64_t v) : valeur_(std::in_place_index<2>, v) {}
  explicit ChampCanonique(Entrees v) : valeur_(std::in_place_index<3>, std::move(v)) {}

  std::variant<VueOctets, std::string_view, std::uint64_t, Entrees> valeur_;
};

// Why a decoder refused its input. No text: callers map it to their own
// result or message.
enum class ErreurCanonique : std::uint8_t {
  // The input ends inside a length prefix or a field, has fewer fields than
  // required, is empty, or (for lists) is shorter than 4 bytes or announces
  // more than `entrees_de_liste_max` entries.
  Tronque,
  // Bytes remain after the required fields or entries, or the input holds
  // more than `champs_max` fields where that many at most are allowed.
  Surplus,
};

// Readers accept at most this many entries in one list and this many fields
// in an open-ended record; both bound the work a hostile input can cause.
inline constexpr std::uint32_t entrees_de_liste_max = 10000;
inline constexpr std::size_t champs_max = 64;

// Exact encoded size of a field list.
std::uint64_t taille_canonique(std::span<const ChampCanonique> champs) noexcept;

// Appends the encoding of the list to `tampon`.
//
// A field whose content reaches 2^32 bytes, or a list of 2^32 entries or
// more, has no encoding: its length would not fit its 4-byte prefix. The
// system never builds one (its largest field is an attachment chunk of about
// 1 MiB); such a field stops the program instead of writing a wrong length.
void ecrire_canonique(std::span<const ChampCanonique> champs, Octets& tampon);

// The encoding of the list in a buffer sized exactly, allocated once.
Octets encoder_canonique(std::span<const ChampCanonique> champs);
inline Octets encoder_canonique(std::initializer_list<ChampCanonique> champs) {
  return encoder_canonique(std::span<const ChampCanonique>(champs.begin(), champs.size()));
}

// Cuts `octets` into exactly `n` fields (views into `octets`). A count of 0
// accepts nothing: an empty input is `Tronque`, any other `Surplus`.
std::expected<std::vector<VueOctets>, ErreurCanonique> decoder_canonique(VueOctets octets,
                                                                         std::size_t n);

// Cuts `octets` into between max(minimum, 1) and `champs_max` fields, for
// records whose trailing fields are optional or open-ended.
std::expected<std::vector<VueOctets>, ErreurCanonique> decoder_champs(VueOctets octets,
                                                                      std::size_t minimum);

// Reads the content of a `Liste` field (without the field's own length):
// a 4-byte count, then that many entries of exactly `k` fields each.
std::expected<std::vector<std::vector<VueOctets>>, ErreurCanonique> decoder_liste_canonique(
    VueOctets octets, std::size_t k);

// Reads one whole `Liste` field (with its length) of single-field entries and
// keeps the entries that are exactly 16 bytes, in order. Any defect of the
// field gives an empty list; entries of another length are skipped.
std::vector<Identifiant16> decoder_liste_identifiants(VueOctets octets);

// Reads a field that stands for an `Entier`: exactly 8 bytes, big-endian.
// Absent for any other length.
std::optional<std::uint64_t> lire_entier_canonique(VueOctets champ) noexcept;

}  // namespace orvath::protocole
