// The local seal: keeps the state files of the data folder sealed at rest
// under the 32-byte local storage key. It is the sealer that the store of
// state files consults on every read and write.
//
// Sealed local file, byte for byte: the 16-byte line "ORVATH-SCELLE-1\n",
// a 12-byte nonce drawn for this sealing from the thread's secure random
// source, then the AES-256-GCM ciphertext of the content and its 16-byte
// tag, with no associated data (the line is not authenticated). A sealed
// file is the content plus 44 bytes. Bytes that do not begin with the line
// are plain content.
//
// Keys: the current storage key ("stockage-local"), the previous key while
// a key change is under way (kept in memory only), and the next key
// ("stockage-local-suivant", stored while a change is under way or was
// interrupted). Opening tries them in this order, so a file sealed under
// any of them opens at any moment of a change. Where the keys are kept
// (the system's secret store) is the key source's business.
#pragma once

#include <atomic>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "donnees/magasin.hpp"
#include "protocole/canon.hpp"
#include "protocole/cle.hpp"

namespace orvath::coeur {

// The error of the key operations.
struct ErreurDuSceau {
  enum class Genre : std::uint8_t {
    Malformee,   // a stored key whose length is not 32 bytes
    Manquante,   // no key while sealed files exist, or a key that does not read back
    Plateforme,  // the secret store's own error
  };
  Genre genre = Genre::Manquante;
  std::string texte_plateforme;  // for `Plateforme`

  // "Malformee", "Manquante", or "Plateforme(\"{texte}\")".
  std::string affichage() const;
};

// Where the storage keys come from. The bytes answered are checked here
// (a key of another length than 32 is refused) and wiped after use.
class SourceDesClesDuStockage {
 public:
  virtual ~SourceDesClesDuStockage() = default;
  // "stockage-local": the current key. The source creates it when none is
  // stored and no sealed file would be orphaned, and fails otherwise.
  virtual std::expected<protocole::Octets, ErreurDuSceau> cle_courante() = 0;
  // "stockage-local-suivant": absent when none is stored.
  virtual std::expected<std::optional<protocole::Octets>, ErreurDuSceau> cle_suivante() = 0;
};

// Seals `clair` into a sealed local file under `cle`, with a fresh nonce
// from the calling thread's random source.
protocole::Octets sceller_fichier_local(const protocole::Cle32& cle, protocole::VueOctets clair);

// Opens a sealed local file with one key: absent when the bytes are
// shorter than 44, lack the line, or do not authenticate under `cle`.
std::optional<protocole::Octets> ouvrir_fichier_local_avec(const protocole::Cle32& cle,
                                                           protocole::VueOctets octets);

// Whether the local seal leaves alone a path given relative to a root, as
// its components (plain names only). For a file: a name that begins with
// "." and ends with ".tmp" (the store's temporary files); directly in the
// root "calcul-llama.txt", "voice.sock" and "hook.sock"; anything under the
// folders "MisesAJour", "Veyla", "Modeles", "voice", "Messagerie",
// "Temporaire" and "Mail"; anything under "transfert" whose entry there
// begins with "don-" or "recu". For a folder: those seven folders at the
// top, the "transfert" entries above, and anything under the seven.
bool exempte_du_sceau(const std::vector<std::string>& relatif, bool est_dossier);

class SceauLocal final : public donnees::Sceau {
 public:
  // `racines`: the folders whose files the seal covers (the data folder).
  SceauLocal(std::vector<std::filesystem::path> racines,
             std::shared_ptr<SourceDesClesDuStockage> source);

  // At least 16 bytes, beginning with the sealed-file line.
  bool est_scelle(std::span<const std::uint8_t> octets) const override;
  // Seals with the current key; fails when it cannot be had.
  std::expected<std::vector<std::uint8_t>, std::string> sceller(
      std::span<const std::uint8_t> octets) override;
  // Opens with the current, then the previous, then the next key.
  std::expected<std::vector<std::uint8_t>, std::string> ouvrir(
      std::span<const std::uint8_t> octets) override;
  // False while sealing is suspended.
  bool actif() const override;
  // True when the path lies under a root, has only plain names below it,
  // and is not exempt as a file.
  bool concerne(const std::filesystem::path& chemin) const override;

  // While suspended, the store writes files plain.
  void suspendre();
  void reprendre();

  // The current key, from the cache or else from the source (then cached).
  std::expected<protocole::Cle32, ErreurDuSceau> cle_courante();

  // The two steps of a key change that touch the cache: `basculer_vers`
  // makes the current key the previous one and `nouvelle` the current one,
  // so new sealings use `nouvelle` while files sealed under the old key
  // still open; `oublier_cle_precedente` ends the change.
  void basculer_vers(const protocole::Cle32& nouvelle);
  void oublier_cle_precedente();

  // The keys this seal holds in memory now: the current one once read,
  // then the previous one during a change. Asks the key source nothing.
  std::vector<protocole::Cle32> cles_en_memoire();

 private:
  std::vector<std::vector<std::string>> racines_;
  std::shared_ptr<SourceDesClesDuStockage> source_;
  std::mutex cles_mutex_;  // "clés du scellé"
  std::optional<protocole::Cle32> courante_;
  std::optional<protocole::Cle32> precedente_;
  std::atomic<bool> suspendu_{false};
};

// The local seals of this process, for readers of files that may be
// sealed without going through the store (a received picture saved in the
// data folder). A seal is listed while it lives.
void inscrire_sceau_du_processus(const std::shared_ptr<SceauLocal>& sceau);

// Opens a sealed local file with each key that a living seal of the process
// holds in memory, in the order of inscription; the first result that does
// not itself begin with the sealed-file line is the plain content. None when
// no key opens it.
std::optional<std::vector<std::uint8_t>> ouvrir_avec_les_cles_du_processus(std::span<const std::uint8_t> octets);

}  // namespace orvath::coeur
