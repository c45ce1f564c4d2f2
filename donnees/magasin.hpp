// The store of state files (`Magasin`): the one object through which the
// core reads, writes, seals and sets aside the files of its data folder.
//
// Reads open sealed files transparently and turn a covered plain file into
// sealed form; writes are atomic and durable and sealed unless the caller
// keeps the file plain; an unreadable file is moved aside, never overwritten
// silently; every storage failure leaves one French line in the journal,
// which never carries a file's content. Reload hooks let the owner of a file
// re-read it after another device replaced it on disk.
//
// One store per core, shared by reference counting; usable from several
// threads. Its locks ("journal", "relectures" and the list of live stores)
// are each held for one short step, never nested and never while a hook or
// the sealer runs.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "donnees/fichiers.hpp"

namespace orvath::donnees {

// The first 16 bytes of a sealed local file. The store recognises sealed
// bytes by this line alone.
inline constexpr std::string_view LIGNE_SCELLEE = "ORVATH-SCELLE-1\n";

// True when `octets` has at least 16 bytes and begins with the line.
bool commence_par_la_ligne_scellee(std::span<const std::uint8_t> octets);

// The local sealer as the store sees it. Implementations are shared by all
// threads that use the store and must be safe to call concurrently.
class Sceau {
 public:
  virtual ~Sceau() = default;
  // Whether the bytes are in sealed form.
  virtual bool est_scelle(std::span<const std::uint8_t> octets) const = 0;
  // Seals with the current storage key; fails when no key can be had.
  virtual std::expected<std::vector<std::uint8_t>, std::string> sceller(
      std::span<const std::uint8_t> octets) = 0;
  // Opens sealed bytes; fails on bytes that do not open with a known key.
  virtual std::expected<std::vector<std::uint8_t>, std::string> ouvrir(
      std::span<const std::uint8_t> octets) = 0;
  // Whether new writes are to be sealed at present.
  virtual bool actif() const = 0;
  // Whether the file at this path is one that is kept sealed.
  virtual bool concerne(const std::filesystem::path& chemin) const = 0;
};

// The result of reading a file.
struct LectureDeFichier {
  enum class Genre : std::uint8_t {
    Absent,   // there is no file
    Contenu,  // the plain content
    Echec,    // the file exists but could not be read or opened; journaled
  };
  Genre genre = Genre::Absent;
  std::vector<std::uint8_t> contenu;  // only for `Contenu`

  static LectureDeFichier absent() { return {}; }
  static LectureDeFichier echec() { return {Genre::Echec, {}}; }
  static LectureDeFichier lu(std::vector<std::uint8_t> octets) {
    return {Genre::Contenu, std::move(octets)};
  }
  bool est_absent() const { return genre == Genre::Absent; }
  bool est_lu() const { return genre == Genre::Contenu; }
  bool est_echec() const { return genre == Genre::Echec; }
};

// The last name of the path as text, each invalid UTF-8 sequence replaced
// by U+FFFD; empty for "..", a leading ".", the root or an empty path.
// Every journal line names its file with this text.
std::string nom_de_fichier(const std::filesystem::path& chemin);

class Magasin {
 public:
  // Receives the store; true: done, drop me; false: run me again next time.
  using CrochetDeRelecture = std::move_only_function<bool(Magasin&)>;

  // Without a sealer every file is read and written plain. `tirage` draws
  // the numbers of temporary names (the system's random source by default).
  explicit Magasin(std::shared_ptr<Sceau> sceau = nullptr, TirageAleatoire tirage = {});

  Magasin(const Magasin&) = delete;
  Magasin& operator=(const Magasin&) = delete;

  // Appends a line to the journal. Owners of files use it for their own
  // texts too; a line must name the file, never quote its content.
  void ajouter_au_journal(std::string ligne);
  // A copy of the journal, oldest line first.
  std::vector<std::string> journal() const;

  const std::shared_ptr<Sceau>& sceau() const { return sceau_; }

  // Reads the whole file. `Absent` only when nothing lies at the path (no
  // such file, or a component that is not a folder); any other failure is
  // `Echec` with its journal line, so that an owner never starts empty and
  // then overwrites a file that it merely could not read. A sealed file is
  // opened; a covered plain file is rewritten in sealed form when the
  // sealer is active and the file did not change since it was read.
  LectureDeFichier lire_fichier(const std::filesystem::path& chemin);

  // Replaces the file whole with `octets`, sealed unless `en_clair` or the
  // sealer is inactive. On failure the former file is untouched, the line
  // is journaled and also answered.
  std::expected<void, std::string> ecrire_fichier(std::span<const std::uint8_t> octets,
                                                  const std::filesystem::path& chemin,
                                                  bool en_clair);

  // Moves an unreadable file aside to "{chemin}.illisible", or, when that
  // name is taken, to "{chemin}.illisible.2", ".3" and so on: an earlier
  // copy is never replaced and the unreadable file never stays where a
  // fresh file would overwrite it. True when the file no longer lies at
  // `chemin` (moved, or already gone); false with a journal line otherwise.
  bool mettre_a_l_ecart(const std::filesystem::path& chemin);

  // Registers `crochet` for the file; replaces a hook already registered
  // for the same path (paths compared component by component).
  void enregistrer_relecture(const std::filesystem::path& chemin, CrochetDeRelecture crochet);

  // Runs every registered hook with no store lock held; keeps those that
  // answer false, unless a newer hook was registered for the same path
  // meanwhile. True when no hook remains registered.
  bool lancer_relectures();

 private:
  mutable std::mutex journal_mutex_;
  std::vector<std::string> journal_;
  std::shared_ptr<Sceau> sceau_;
  std::mutex relectures_mutex_;
  std::map<std::vector<std::string>, CrochetDeRelecture> relectures_;
  TirageAleatoire tirage_;
};

// Typed state files, read and written by their owners through one pattern.
//
// `lire_document` reads the file; `Absent` and `Echec` are answered as
// they are; the content goes to `decoder`, and when it fails the store
// journals "{fichier} n'a pas pu être décodé : {erreur}" (with any file
// content that the error quotes masked), moves the file aside and answers
// `Echec`. On success it answers `Contenu` (with an empty `contenu`: the
// decoder kept what it read).
using DecodeurDeDocument =
    std::function<std::expected<void, std::string>(std::span<const std::uint8_t>)>;
LectureDeFichier::Genre lire_document(Magasin& magasin, const std::filesystem::path& chemin,
                                      const DecodeurDeDocument& decoder);

// `texte` is the record already written as text, or the encoder's error:
// then "{fichier} n'a pas pu être encodé : {erreur}" is journaled and the
// file is left alone.
std::expected<void, std::string> ecrire_document(
    Magasin& magasin, const std::filesystem::path& chemin,
    const std::expected<std::string, std::string>& texte, bool en_clair);

// An error text fit for the journal: the fragments in which a reader
// quotes what it found in the file (an unknown variant name) are masked.
std::string erreur_sans_contenu(std::string_view erreur);

// Enters a newly created store in the process-wide list of live stores
// (held weakly; stores that are gone are dropped at each registration).
void enregistrer_magasin(const std::shared_ptr<Magasin>& magasin);

// Opens sealed bytes with the sealer of any live store, for code that
// holds no store. Fails when no store's sealer gives plain bytes.
std::expected<std::vector<std::uint8_t>, std::string> ouvrir_avec_les_magasins(
    std::span<const std::uint8_t> octets);

}  // namespace orvath::donnees
