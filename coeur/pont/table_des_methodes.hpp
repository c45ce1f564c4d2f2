#pragma once

// The bridge's method table: every request name that the core serves,
// gathered from the name tables of the families that serve them.
//
// A family is the set of names that one feature's dispatcher answers; the
// method table is the union of the families, and every family is a subset
// of it. A name belongs to a family, or to the table, only when it is equal
// byte for byte: no case folding, no trimming, no prefix match.
//
// Two names belong to two families: "reglages.etat" and
// "recherche.completion" are served by the account family while a messaging
// identity is open, and by the domains otherwise.
//
// Everything here is immutable and safe to call from any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace orvath::coeur::pont {

// The families, in the order in which the bridge classifies a name (the
// first family that holds it is its category).
enum class Famille : std::uint8_t {
  Systeme,       // life cycle and diagnostics of the platform side
  Annonces,      // the names that the platform side polls
  Appels,        // calls, call devices, the call of a community member
  Claude,        // the coding agent
  Bureau,        // desktop services: island, translation, self-update
  Migration,     // device migration
  Installation,  // the assistant's model installation
  Assistant,     // the assistant's conversation and memory, the model trial
  Propositions,  // the assistant's proposals
  Communautes,   // communities
  Mail,          // mail
  Ensemble,      // account operations, moderation, position, search, profile
  Domaines,      // notes, spaces, agenda, reminders, shopping, avatar, settings
  Messagerie,    // private messaging
};

inline constexpr std::size_t nombre_de_familles = 14;

// Every family, in classification order.
std::span<const Famille> toutes_les_familles() noexcept;

// A short French name of the family, for logs and test messages.
std::string_view nom_de_famille(Famille famille) noexcept;

// The family's names, in the order of its own table.
std::span<const std::string_view> noms_de_la_famille(Famille famille) noexcept;

bool dans_la_famille(Famille famille, std::string_view nom) noexcept;

// Whether `nom` is in the method table (the union of the families).
bool dans_la_table_des_methodes(std::string_view nom) noexcept;

// The method table: each name once, in byte order.
std::span<const std::string_view> table_des_methodes() noexcept;

// The first family, in classification order, that holds `nom`; nothing for
// a name outside the table.
std::optional<Famille> categorie_de_methode(std::string_view nom) noexcept;

// The numeric code of a category that the desktop host compares: 2 is the
// communities' category; a name outside the table gives 0.
std::uint8_t code_de_categorie(std::optional<Famille> categorie) noexcept;

// The names that only the desktop program answers: they reach the core
// only by mistake, and the core says so instead of calling them unknown.
bool est_nom_du_bureau(std::string_view nom) noexcept;

// The family tests that other parts of the core use by name. Each is the
// family's table above.
bool est_methode_claude(std::string_view nom) noexcept;     // the 24 coding-agent names
bool famille_annonces(std::string_view nom) noexcept;       // the 17 polled names
bool famille_ilot(std::string_view nom) noexcept;           // the 29 desktop-service names
bool est_methode_suite(std::string_view nom) noexcept;      // the 91 domain names
bool est_methode_communautes(std::string_view nom) noexcept;  // the 158 community names

// The 45 community reading names after which the bridge marks no topic.
bool est_lecture_communautes(std::string_view nom) noexcept;

}  // namespace orvath::coeur::pont
