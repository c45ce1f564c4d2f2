#pragma once

// The permission history: one record for every permission request that
// reached an end, and for every tool use that ran under the automatic
// approval. Kept in memory, oldest first, and in "claude-history.json" of
// the data folder through the file store, which seals it like every state
// file (the records hold commands). It covers at most the last 30 days and
// at most 5,000 records.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvath::coeur::claude_code {

enum class IssueDeDemande : std::uint8_t { AutoAllowed, Allowed, Denied, Returned, SettledElsewhere, Ran };

// "autoAllowed", "allowed", "denied", "returned", "settledElsewhere", "ran".
std::string_view texte_de_l_issue(IssueDeDemande issue) noexcept;
// The outcome's French label shown with the record.
std::string_view libelle_de_l_issue(IssueDeDemande issue) noexcept;

struct EntreeHistorique {
  std::array<std::uint8_t, 16> id{};
  double date = 0;  // seconds since 2001-01-01 00:00:00 UTC
  std::string session;
  std::string cwd;
  std::optional<std::string> hote;
  std::string outil;
  std::string detail;
  IssueDeDemande issue = IssueDeDemande::Ran;
  std::optional<std::string> raison;
  friend bool operator==(const EntreeHistorique&, const EntreeHistorique&) = default;
};

inline constexpr std::string_view fichier_de_l_historique = "claude-history.json";
inline constexpr double age_maximal_de_l_historique = 2'592'000.0;  // 30 days
inline constexpr std::size_t taille_maximale_de_l_historique = 5000;
// Seconds between 1970-01-01 and 2001-01-01.
inline constexpr double decalage_2001 = 978'307'200.0;
inline constexpr std::string_view raison_toujours = "Toujours : la règle est ajoutée aux réglages de Claude Code";

// Keeps the records at most 30 days old at `maintenant` (Unix seconds),
// then at most the last 5,000.
void elaguer_historique(std::vector<EntreeHistorique>& historique, double maintenant);

// {"records":[…]} compact, keys in record order, "/" written "\/", dates
// as plain numbers; the writer's error text when a date is not finite.
std::expected<std::string, std::string> encoder_historique(std::span<const EntreeHistorique> historique);

// The records of the file, or the reader's error text.
std::expected<std::vector<EntreeHistorique>, std::string> decoder_historique(std::span<const std::uint8_t> octets);

}  // namespace orvath::coeur::claude_code
