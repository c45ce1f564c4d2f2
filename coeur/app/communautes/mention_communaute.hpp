#pragma once

// Mentions of community and private chat messages: {"qui", "debut",
// "longueur"}, "qui" naming everyone ("everyone"), the members present
// ("here"), the holders of a role ("role:{n}", n from 1 to 10000) or one
// member (the Base64 text of its identifier bytes).

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/erreur_json.hpp"
#include "donnees/foundation_json/valeur.hpp"

namespace orvath::coeur::communautes {

struct MentionDeTous {
  friend bool operator==(const MentionDeTous&, const MentionDeTous&) = default;
};
struct MentionDesPresents {
  friend bool operator==(const MentionDesPresents&, const MentionDesPresents&) = default;
};
struct MentionDeRole {
  std::int64_t role = 1;  // 1 to 10000
  friend bool operator==(const MentionDeRole&, const MentionDeRole&) = default;
};
struct MentionDeMembre {
  std::vector<std::uint8_t> membre;
  friend bool operator==(const MentionDeMembre&, const MentionDeMembre&) = default;
};
using CibleDeMention = std::variant<MentionDeTous, MentionDesPresents, MentionDeRole, MentionDeMembre>;

struct MentionCommunaute {
  CibleDeMention qui;
  // Kept as given; their units belong to the message text's owner.
  std::uint64_t debut = 0;
  std::uint64_t longueur = 0;

  friend bool operator==(const MentionCommunaute&, const MentionCommunaute&) = default;
};

// The target of a "qui" text, tested in this order: exactly "here",
// exactly "everyone", a role ("role:" and a number from 1 to 10000 with an
// optional sign), else the Base64 bytes of a member; a text that is none of
// these fails with the error text "qui".
std::expected<CibleDeMention, donnees::ErreurJson> lire_cible_de_mention(std::string_view texte);

// The mentions from the reader's pending value: "valeur sans clé" when
// nothing is pending, none for null, else a list of objects; "debut" and
// "longueur" are unsigned, read by the signed bit pattern; missing keys are
// reported in the order qui, debut, longueur; the first failing item fails
// the list.
std::expected<std::optional<std::vector<MentionCommunaute>>, donnees::ErreurJson> lire_mentions(
    donnees::AccesObjet& acces);
std::expected<std::optional<std::vector<MentionCommunaute>>, donnees::ErreurJson> lire_mentions(
    donnees::Valeur valeur, donnees::StrategieDate strategie);

// "everyone", "here", "role:{n}" or the member's Base64 text.
std::string texte_de_cible(const CibleDeMention& cible);

// The list of {"qui", "debut", "longueur"} objects, in order; never fails.
donnees::Valeur ecrire_mentions(std::span<const MentionCommunaute> mentions);

}  // namespace orvath::coeur::communautes
