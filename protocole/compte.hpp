// The account message: the plaintext of every end-to-end envelope, and the
// body layouts of the kinds that the protocol itself reads (account data,
// identifier lists, simple texts, mentions and labels in the annex).
//
//   1 Texte  genre        the kind word (UTF-8)
//   2 Octets id           16 bytes, random
//   3 Octets destination  16 bytes (a group) or 32 bytes (an identity)
//   4 Entier creation     milliseconds since the Unix epoch
//   5 Octets corps        the body, laid out by kind
//   6 Octets reponse      empty or 16 bytes
//   7 Octets album        empty or 16 bytes
//   8 Octets annexe       written only when not empty
//
// A reader takes 7 to 64 fields and ignores those after the 8th.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocole/canon.hpp"

namespace orvath::protocole {

struct MessageDeCompte {
  std::string genre;
  Octets id;
  Octets destination;
  std::uint64_t creation = 0;
  Octets corps;
  Octets reponse;
  Octets album;
  Octets annexe;

  friend bool operator==(const MessageDeCompte&, const MessageDeCompte&) = default;
};

// The content reader; none when the plaintext breaks any rule of the record.
std::optional<MessageDeCompte> lire_message_de_compte(VueOctets octets);
// The content writer: 7 fields, and `annexe` as the 8th only when not empty.
Octets ecrire_message_de_compte(const MessageDeCompte& message);

// True for exactly "groupe", "groupe-depart", "groupe-piece",
// "groupe-adhesion" and "groupe-invitation".
bool est_message_de_groupe(std::string_view genre) noexcept;

// --- Annex: mentions and label ----------------------------------------------

struct Annexe {
  Octets mentions;  // one length-prefixed field, or empty
  std::string etiquette;
};

inline constexpr std::size_t etiquette_scalaires_max = 64;

// The annex bytes for mentions and a label; empty when both are empty.
Octets ecrire_annexe(VueOctets mentions, std::string_view etiquette);
Annexe lire_annexe(VueOctets annexe);

// One mention of a text: a person (32 bytes) or a word ("everyone", "here",
// "role:N" with N from 1 to 10000), where it starts and how long it is.
struct Mention {
  Octets cible;
  std::uint64_t debut = 0;   // at most 2147483647
  std::uint64_t longueur = 0;  // 1 to 120

  friend bool operator==(const Mention&, const Mention&) = default;
};

Octets ecrire_mentions(std::span<const Mention> mentions);
// The valid entries, in order; entries that break a rule are skipped and a
// value that is not one field holding a list reads as no mentions.
std::vector<Mention> lire_mentions(VueOctets mentions);

// --- Bodies -----------------------------------------------------------------

// The body of "compte": a variant word ("piece" or "etat") and a value.
struct CorpsCompte {
  std::string variante;
  Octets valeur;
};
std::optional<CorpsCompte> lire_corps_compte(VueOctets corps);
Octets ecrire_corps_compte(std::string_view variante, VueOctets valeur);

// `ListeIdentifiants`: one field holding a list of single 16-byte fields.
// Reading is `decoder_liste_identifiants` of the canonical encoding.
Octets encoder_liste_octets(std::span<const Identifiant16> identifiants);

// `TexteSimple`: a 4-byte big-endian length, then exactly that many bytes
// of UTF-8.
Octets ecrire_texte_simple(std::string_view texte);
std::optional<std::string> lire_texte_simple(VueOctets corps);

}  // namespace orvath::protocole
