// The change of the local storage key, and the listing of the files that
// the local seal covers.
//
// A change keeps or creates the next key ("stockage-local-suivant"), makes
// it the current key of the seal (the old one stays as the previous key, so
// every file still opens), re-seals the covered files with it, and only
// when no file is left under the old key stores it as "stockage-local",
// deletes "stockage-local-suivant" and forgets the old key. Interrupted at
// any point, it leaves "stockage-local-suivant" behind and is resumed by the
// next start; a file is never left sealed under a key that is no longer
// kept anywhere.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "coeur/messagerie/sceau_local.hpp"
#include "protocole/canon.hpp"

namespace orvath::coeur {

inline constexpr std::string_view secret_cle_courante = "stockage-local";
inline constexpr std::string_view secret_cle_suivante = "stockage-local-suivant";

// The platform's secret vault as the key change uses it, and its log.
class CoffreDuStockage {
 public:
  virtual ~CoffreDuStockage() = default;
  // Absent when no such secret is stored.
  virtual std::expected<std::optional<protocole::Octets>, ErreurDuSceau> lire(std::string_view nom) = 0;
  virtual std::expected<void, ErreurDuSceau> ecrire(std::string_view nom, protocole::VueOctets valeur) = 0;
  // Deleting a secret that is not there succeeds.
  virtual std::expected<void, ErreurDuSceau> supprimer(std::string_view nom) = 0;
  virtual void journaliser(std::string ligne) = 0;
};

// Writes a key and reads it back: `Manquante` when it does not read back
// equal.
std::expected<void, ErreurDuSceau> ecrire_cle_locale(CoffreDuStockage& coffre, std::string_view nom,
                                                     const protocole::Cle32& cle);

// The files under `racines` that the seal does not exempt, in a stable
// order (sorted by path); exempt folders are not walked. Symbolic links are
// not followed. Unreadable folders are passed over.
std::vector<std::filesystem::path> fichiers_a_sceller(const std::vector<std::filesystem::path>& racines);

// Runs the key change over `racines`; answers the number of files sealed
// under the new key. A change that could not re-seal every file still
// sealed under the old key keeps both keys stored and answers an error, so
// that the next start resumes it.
std::expected<std::size_t, ErreurDuSceau> changer_la_cle_locale(SceauLocal& sceau, CoffreDuStockage& coffre,
                                                                const std::vector<std::filesystem::path>& racines);

}  // namespace orvath::coeur
