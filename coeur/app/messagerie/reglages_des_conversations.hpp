#pragma once

// The settings of the private conversations: the file
// "conversations-reglages.json" of the messaging folder and the synced
// domain "conversation-setting" that carries them to the user's other
// devices.
//
// The file is a flat dictionary [UUID text, settings object, ...]: keys
// written as upper-case UUID texts (either case read), objects as
// `ReglagesConversation` with dates in seconds since 2001, compact, keys
// sorted, "/" escaped. A synced entry is keyed by the conversation's
// upper-case UUID text and holds the settings object alone with dates in
// milliseconds since 1970, written the same way.
//
// Everything here runs on the master thread, on the messaging state.

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "coeur/app/messagerie/reglages_conversation.hpp"
#include "coeur/pont/registre_de_synchro.hpp"
#include "donnees/foundation_json/uuid.hpp"
#include "donnees/magasin.hpp"

namespace orvath::coeur::messagerie {

inline constexpr std::string_view nom_fichier_reglages_conversations =
    "conversations-reglages.json";
inline constexpr std::string_view nom_domaine_reglages_conversations = "conversation-setting";

// (conversation, settings), in their order; a conversation appears once.
using ListeDeReglages = std::vector<std::pair<donnees::OctetsUuid, ReglagesConversation>>;

// The settings as the messaging state holds them: absent until loaded.
// One cache serves the conversation list, the setters below and the sync
// domain, for as long as the messaging state lives.
struct ReglagesDesConversations {
  ReglagesDesConversations(std::filesystem::path c, std::shared_ptr<donnees::Magasin> m)
      : chemin(std::move(c)), magasin(std::move(m)) {}
  std::optional<ListeDeReglages> liste;
  std::filesystem::path chemin;
  std::shared_ptr<donnees::Magasin> magasin;
  // The file exists but could not be read when the cache was loaded: it is
  // never written over (the changes stay in the cache).
  bool fichier_illisible = false;
};

// The end of a mute asked as "15m", "1h", "8h", "24h" (from now) or
// "toujours" (3000-01-01); any other text, or none, gives none.
std::optional<double> fin_de_sourdine(const std::optional<std::string>& duree, double maintenant);

// The cached list, loaded on first use: the file's entries, or an empty
// list when it is absent, does not decode (set aside) or cannot be read.
const ListeDeReglages& reglages_charges(ReglagesDesConversations& reglages);
// The conversation's settings; none when it has none.
std::optional<ReglagesConversation> reglages_de(ReglagesDesConversations& reglages, const donnees::OctetsUuid& id);

// The setters. Each works out the new settings from the old ones (none
// counting as nothing set); when they are equal it stops; otherwise it
// updates the entry in place, appends it, or removes it when nothing is
// left set, writes the whole file, and answers true.
//   pin: pinning keeps an earlier pin date, else `maintenant` (whole
//     milliseconds); unpinning clears it; the mute is kept.
//   mute: until `fin`; without `fin` the mute and the muted mentions both
//     go; the pin is kept.
//   mentions: muted or not; the pin and the mute are kept.
bool epingler_conversation(ReglagesDesConversations& reglages, const donnees::OctetsUuid& id, bool oui,
                           double maintenant);
bool couper_conversation(ReglagesDesConversations& reglages, const donnees::OctetsUuid& id,
                         std::optional<double> fin);
bool couper_mentions(ReglagesDesConversations& reglages, const donnees::OctetsUuid& id, bool oui);

// Decodes the file's bytes. Errors: the type errors ("une liste attendu,
// {} trouvé" for the top value, "un objet attendu, {} trouvé" for a
// settings value), "UUID invalide : {}" for a key, and "dictionnaire à
// plat : une clé sans valeur" for a key without value. A conversation met
// again keeps its first place and takes the later settings.
std::expected<ListeDeReglages, donnees::ErreurJson> decoder_reglages_conversations(
    std::span<const std::uint8_t> octets);

// Reads the file: nothing when there is none; the list; an empty list when
// the file does not decode (journaled and set aside as "{nom}.illisible");
// the error when the file exists but cannot be read (left in place).
std::expected<std::optional<ListeDeReglages>, std::string> charger_reglages_conversations(
    donnees::Magasin& magasin, const std::filesystem::path& chemin);

// Writes the whole list through the store (sealed when the store seals).
// An encoding failure is journaled as "{nom} n'a pas pu être encodé :
// {erreur}" and writes nothing.
std::expected<void, std::string> enregistrer_reglages_conversations(
    donnees::Magasin& magasin, const std::filesystem::path& chemin, const ListeDeReglages& liste);

// The domain's export, ordered by key bytes whatever the list order. Uses
// the loaded settings, or the file read for this call only.
pont::EntreesDeDomaine exporter_reglages_conversations(const ReglagesDesConversations& reglages);

// The domain's import: loads the settings when needed (nothing is done
// when the file cannot be read); a received record that carries a setting
// replaces the conversation's settings or is appended, one that carries
// none removes them; deleted UUID keys are removed; malformed entries are
// skipped. The file is then written, changed or not.
void importer_reglages_conversations(ReglagesDesConversations& reglages,
                                     const pont::ChangementsRecus& changements);

// Ready when loaded; else when the file, read for this call only, is
// absent, reads, or does not decode; not ready when it cannot be read.
bool reglages_conversations_prets(const ReglagesDesConversations& reglages);

class DomaineReglagesConversations final : public pont::DomaineDeSynchro {
 public:
  explicit DomaineReglagesConversations(std::shared_ptr<ReglagesDesConversations> reglages)
      : reglages_(std::move(reglages)) {}
  std::string nom() const override { return std::string(nom_domaine_reglages_conversations); }
  pont::EntreesDeDomaine exporter() override { return exporter_reglages_conversations(*reglages_); }
  void appliquer(const pont::ChangementsRecus& changements) override {
    importer_reglages_conversations(*reglages_, changements);
  }
  bool pret() const override { return reglages_conversations_prets(*reglages_); }

 private:
  std::shared_ptr<ReglagesDesConversations> reglages_;
};

}  // namespace orvath::coeur::messagerie
