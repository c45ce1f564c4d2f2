#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orvath::coeur {

// The target of a mention in a community message.
struct MentionDeMembre {
  std::array<std::uint8_t, 32> cle{};
  friend bool operator==(const MentionDeMembre&, const MentionDeMembre&) = default;
};
struct MentionDeTous {
  friend bool operator==(const MentionDeTous&, const MentionDeTous&) = default;
};
struct MentionDIci {
  friend bool operator==(const MentionDIci&, const MentionDIci&) = default;
};
struct MentionDeRole {
  std::uint32_t role = 0;  // 1 to 10000
  friend bool operator==(const MentionDeRole&, const MentionDeRole&) = default;
};
using CibleDeMention = std::variant<MentionDeMembre, MentionDeTous, MentionDIci, MentionDeRole>;

// A mention span stored with a room message: its target, and the start and
// length of the covered part of the message text, in UTF-16 code units (a
// character above U+FFFF counts 2, every other 1).
struct PorteeDeMention {
  CibleDeMention cible;
  std::uint64_t debut = 0;
  std::uint64_t longueur = 0;
  friend bool operator==(const PorteeDeMention&, const PorteeDeMention&) = default;
};

// The number of UTF-16 code units of a UTF-8 text.
std::uint64_t unites_utf16(std::string_view texte) noexcept;

// The byte position in `texte` of the first character at which the count of
// UTF-16 units from the start has reached `unites`; the end of the text when
// it ends first. A count that falls inside a character above U+FFFF moves
// to the next character.
std::size_t position_en_octets(std::string_view texte, std::uint64_t unites) noexcept;

// A label to look for in a text and the target it stands for.
struct CandidatDeMention {
  std::string etiquette;
  CibleDeMention cible;
};

// The stored spans of a message over its text, as (covered part, target),
// in the order of the spans. A span whose covered part is empty (it starts
// at or after the text's end, or the text is empty) is passed over; one
// that runs past the end is cut there.
std::vector<CandidatDeMention> portees_du_texte(std::string_view texte, std::span<const PorteeDeMention> portees);

// The spans of `texte` (the new text, already trimmed): each candidate in
// turn is searched from left to right, byte for byte, without overlapping
// its own matches; a match is accepted unless it overlaps a span accepted
// before. The spans come sorted by start (stably), in UTF-16 units. An
// empty label matches nothing.
std::vector<PorteeDeMention> trouver_les_portees(std::string_view texte,
                                                std::span<const CandidatDeMention> candidats);

}  // namespace orvath::coeur
