#pragma once

// The journal of the additions the assistant made on its own initiative
// (an agenda event, a reminder, a remembered fact), kept so that the user
// can review and undo them: "proactif.json" in the personal state's folder,
// one object {"actions": [...], "seen": [...]}. It lives in the assistant's
// personal state on the master thread; every change rewrites the whole
// file.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "donnees/foundation_json/uuid.hpp"
#include "donnees/magasin.hpp"

namespace orvath::coeur::veyla {

enum class GenreDAction : std::uint8_t { Event, Reminder, Fact };

// One addition. Dates are seconds since 2001-01-01 00:00:00 UTC.
struct ActionProactive {
  donnees::OctetsUuid id{};
  GenreDAction kind = GenreDAction::Fact;
  std::string title;
  std::optional<double> date;  // none for facts
  std::string source;
  std::string reference;
  double created = 0;
  bool undone = false;
  friend bool operator==(const ActionProactive&, const ActionProactive&) = default;
};

inline constexpr std::size_t actions_gardees = 200;
inline constexpr std::size_t cles_vues_gardees = 4000;

struct JournalProactif {
  JournalProactif(std::filesystem::path c, std::shared_ptr<donnees::Magasin> m)
      : chemin(std::move(c)), magasin(std::move(m)) {}

  // Newest first, at most 200.
  std::vector<ActionProactive> actions;
  // Opaque keys of the items already looked at, oldest first.
  std::vector<std::string> vus;
  bool charge = false;
  std::filesystem::path chemin;
  std::shared_ptr<donnees::Magasin> magasin;
};

// Loads the file into the journal. A missing file counts as empty; a file
// that does not decode is set aside (".illisible") and counts as empty; a
// file that exists but cannot be read leaves the journal unchanged and not
// loaded, and that read failure is the result. Otherwise the actions held
// in memory stay first, followed by the file's actions whose identifier is
// not among them, cut to 200; the file's seen keys not in memory come
// first, then those in memory, cut to the last 4,000.
std::expected<void, std::string> charger_journal_actions(JournalProactif& journal);

// Writes the whole journal (loading it first when it is not loaded; an
// existing file that cannot be read is never replaced). Compact form, keys
// in their order, "/" escaped; a date that cannot be encoded leaves the
// file as it was, with a line in the store's journal.
std::expected<void, std::string> ecrire_journal_actions(JournalProactif& journal);

// Prepends an addition, dropping the entries beyond the 200th, then writes.
std::expected<void, std::string> ajouter_action_proactive(JournalProactif& journal,
                                                          ActionProactive action);

std::vector<ActionProactive> copier_actions(const std::vector<ActionProactive>& actions);

}  // namespace orvath::coeur::veyla
