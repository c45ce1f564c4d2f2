#pragma once
// The platform object of the core on the Linux desktop: one per started
// core, held by the master thread for the life of the core, through which
// every core module reaches the services that depend on the machine. The
// core sees it through its two interfaces (`coeur::PlateformeDuBureau`, the
// data and temporary folders; `coeur::messagerie::HoteDeLAppareil`, the
// secrets, the device keys and the log); the host calls the rest directly.
//
// Secrets. One file a secret in the secrets folder, named after the secret:
// each ASCII letter or digit, "-", "." and "_" kept, every other character
// (a non-ASCII character counting as one) replaced by "_". Content: a
// 12-byte random nonce, the AES-256-GCM ciphertext of the secret under the
// local secret key (no associated data), the 16-byte tag. Written whole
// through a 0600 temporary file, flushed, renamed, the folder flushed: a
// writer killed at any moment leaves the old secret or the new one. A file
// that is a symbolic link is refused.
//
// Device key. An alias "zerval-signature-" and 32 lower-case hexadecimal
// digits grouped 8-4-4-4-12; "cle-" + alias, a secret file holding the
// P-256 key's PKCS#8 document (138 bytes, with its public point);
// "publique-" + alias, the plain 91-byte DER SubjectPublicKeyInfo. The
// ML-DSA-87 half is a 32-byte seed that no file keeps: the core keeps it
// sealed with the local secret key (60 bytes) and hands it back with the
// alias to load the key (the identity record's "signingBlob" is the alias,
// its "quantumBlob" the sealed seed).
//
// Log. One write a line: the local time "%Y-%m-%d %H:%M:%S", a space, the
// text and a line feed, under the lock "le journal"; no file, no line. The
// same text goes to the process log (target "orvath::coeur"). Secrets never
// reach it.
//
// Thread safety: every operation may be called from any thread; the files
// of one name have one writer at a time (the callers' concern).

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "bureau/demarrage.hpp"
#include "coeur/messagerie/hote_de_l_appareil.hpp"
#include "coeur/plateforme_du_bureau.hpp"
#include "protocole/signature.hpp"

namespace orvath::bureau {

// The texts of the owner check.
inline constexpr std::string_view texte_sans_pkexec =
    "polkit (pkexec) n'est pas installé : Orvath ne peut pas vérifier que c'est bien vous.";
inline constexpr std::string_view texte_verification_annulee = "Vérification annulée.";
inline constexpr std::string_view texte_verification_echouee = "La vérification a échoué.";
inline constexpr std::string_view texte_verification_arretee = "La vérification s'est arrêtée.";

// The loaded device key: its alias, the sealed seed, the two public keys
// and the pair that signs (kept alive by the signers).
struct CleDAppareil {
  std::string alias;
  std::vector<std::uint8_t> graine_scellee;
  protocole::PointP256 point{};
  protocole::pq::CleVerificationMldsaOctets cle_mldsa{};
  std::shared_ptr<const protocole::PaireDeSignature> paire;
};

// A pending owner check: awaiting it runs the system's authentication
// program on a thread of its own; success, or the text to show.
class VerificationDuProprietaire {
 public:
  boost::asio::awaitable<std::expected<void, std::string>> attendre();

 private:
  friend class Plateforme;
  std::vector<std::filesystem::path> programmes_;
  std::vector<std::filesystem::path> commandes_;
};

// Where the machine's facts are read and how the owner is checked; tests
// point them elsewhere.
struct OptionsDeLaPlateforme {
  std::filesystem::path nom_d_hote = "/proc/sys/kernel/hostname";
  std::filesystem::path identifiant_machine = "/etc/machine-id";
  // The authentication program, the first that exists; then the command it
  // authorises, the first that exists ("/bin/true" when none does).
  std::vector<std::filesystem::path> programmes_d_authentification = {"/usr/bin/pkexec", "/bin/pkexec"};
  std::vector<std::filesystem::path> commandes_autorisees = {"/usr/bin/true", "/bin/true"};
};

class Plateforme final : public coeur::PlateformeDuBureau, public coeur::messagerie::HoteDeLAppareil {
 public:
  // `dossiers`: the secrets folder, the local secret key and the log file.
  Plateforme(std::shared_ptr<const DossiersDuCompte> dossiers, std::filesystem::path donnees,
             std::optional<std::filesystem::path> temporaire, OptionsDeLaPlateforme options = {});

  // --- Secrets ----------------------------------------------------------------
  // The secret's bytes; nothing when its file does not exist; "le secret
  // {nom} : {error}" when it cannot be read, "le secret {nom} ne s'ouvre
  // pas" when it is shorter than 28 bytes or does not open.
  std::expected<std::optional<std::vector<std::uint8_t>>, std::string> lire_secret_en_octets(std::string_view nom);
  std::expected<void, std::string> ecrire_secret_en_octets(std::string_view nom, std::span<const std::uint8_t> octets);

  // --- Device key -------------------------------------------------------------
  // (alias, sealed ML-DSA seed).
  std::expected<std::pair<std::string, std::vector<std::uint8_t>>, std::string> creer_cle_d_appareil();
  std::expected<CleDAppareil, std::string> charger_cle_d_appareil(std::span<const std::uint8_t> alias,
                                                                  std::span<const std::uint8_t> graine_scellee);
  // Removes both files of an alias that is UTF-8 and begins with
  // "zerval-signature-"; any other alias is left alone; errors are ignored.
  void effacer_cle_d_appareil(std::span<const std::uint8_t> alias);

  // --- Images (image_reduite.hpp) -------------------------------------------------
  std::optional<std::vector<std::uint8_t>> reduire_en_jpeg(std::span<const std::uint8_t> image, std::uint32_t cote,
                                                           std::span<const double> qualites, std::size_t limite);
  std::optional<std::vector<std::uint8_t>> vignette_carree(std::span<const std::uint8_t> image, std::uint32_t cote,
                                                           std::size_t limite);
  std::optional<std::vector<std::uint8_t>> reduire_en_png(std::span<const std::uint8_t> image, std::uint32_t cote);

  // --- Machine ----------------------------------------------------------------
  // "{host name} (Linux)", or "Linux" when the host name is empty or
  // unreadable (trimmed of Unicode white space).
  std::string nom_de_l_appareil() const;
  // The trimmed machine identifier; nothing when empty or unreadable.
  std::optional<std::string> identifiant_de_la_machine() const;
  // The reason is kept, not shown: the system's authentication agent shows
  // its own text.
  VerificationDuProprietaire verifier_le_proprietaire(std::string raison) const;

  // --- The core's interfaces -----------------------------------------------------
  std::filesystem::path dossier_de_donnees() const override { return donnees_; }
  std::optional<std::filesystem::path> dossier_temporaire() const override { return temporaire_; }
  bool garder_le_temporaire() const override { return false; }

  std::expected<std::optional<std::string>, std::string> lire_secret(std::string_view nom) override;
  std::expected<void, std::string> ecrire_secret(std::string_view nom, std::string_view texte) override;
  std::expected<std::pair<protocole::OctetsSecrets, protocole::OctetsSecrets>, std::string> creer_cles_appareil()
      override;
  std::expected<coeur::messagerie::ClesDeLAppareil, std::string> ouvrir_cles_appareil(
      protocole::VueOctets blob_signature, protocole::VueOctets blob_quantique) override;
  // The damaged secret's file and problem ("le secret {nom} ne s'ouvre
  // pas"), when it was read but does not open; nothing otherwise.
  std::optional<std::string> secret_abime(std::string_view nom) override;
  // Renames the secret's file to "<file>.illisible" (".illisible-2" and so
  // on, never over an earlier copy); the new file's path.
  std::expected<std::string, std::string> mettre_de_cote(std::string_view nom) override;
  // Removes the secret's file; a missing file is no error.
  std::expected<void, std::string> effacer_secret(std::string_view nom) override;
  void journaliser(std::string ligne) override;
  // Level warn of the process log, and the log file.
  void avertir(std::string ligne) override;

 private:
  void ecrire_au_journal(const std::string& ligne);
  std::filesystem::path chemin(std::string_view nom) const;

  std::shared_ptr<const DossiersDuCompte> dossiers_;
  std::filesystem::path donnees_;
  std::optional<std::filesystem::path> temporaire_;
  OptionsDeLaPlateforme options_;
  std::mutex journal_;  // "le journal"
};

}  // namespace orvath::bureau
