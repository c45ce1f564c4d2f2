// Binary property lists ("bplist00"): the value model, a strict decoder,
// the encoder and writer of whole files, and the reload of the settings
// table from its file through the store.
//
// Only booleans, integers, reals, dates, data, texts, arrays (and sets, read
// as arrays) and dictionaries are read and written. The decoder trusts no
// count or offset of the file: every length is checked against the bytes
// before the offset table before anything is copied, at most 4,096 elements
// are reserved before they are read, and the total work of expanding shared
// objects is bounded.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace orvath::donnees {

class Magasin;

// A date: seconds since 2001-01-01 00:00:00 UTC.
struct DatePlist {
  double secondes = 0;
  bool operator==(const DatePlist&) const = default;
};

class ValeurPlist {
 public:
  enum class Genre : std::uint8_t {
    Booleen,
    Entier,
    Reel,
    Date,
    Donnees,
    Texte,
    Liste,
    Dictionnaire
  };
  using Liste = std::vector<ValeurPlist>;
  // Kept in the order read, repeated keys included.
  using Dictionnaire = std::vector<std::pair<std::string, ValeurPlist>>;

  ValeurPlist() : v_(false) {}
  ValeurPlist(bool b) : v_(b) {}
  ValeurPlist(std::int64_t n) : v_(n) {}
  ValeurPlist(int n) : v_(static_cast<std::int64_t>(n)) {}
  ValeurPlist(double r) : v_(r) {}
  ValeurPlist(DatePlist d) : v_(d) {}
  ValeurPlist(std::vector<std::uint8_t> donnees) : v_(std::move(donnees)) {}
  ValeurPlist(std::string texte) : v_(std::move(texte)) {}
  ValeurPlist(const char* texte) : v_(std::string(texte)) {}
  ValeurPlist(Liste liste) : v_(std::move(liste)) {}
  ValeurPlist(Dictionnaire dictionnaire) : v_(std::move(dictionnaire)) {}

  Genre genre() const { return static_cast<Genre>(v_.index()); }

  bool booleen() const { return std::get<bool>(v_); }
  std::int64_t entier() const { return std::get<std::int64_t>(v_); }
  double reel() const { return std::get<double>(v_); }
  DatePlist date() const { return std::get<DatePlist>(v_); }
  const std::vector<std::uint8_t>& donnees() const { return std::get<std::vector<std::uint8_t>>(v_); }
  const std::string& texte() const { return std::get<std::string>(v_); }
  const Liste& liste() const { return std::get<Liste>(v_); }
  Liste& liste() { return std::get<Liste>(v_); }
  const Dictionnaire& dictionnaire() const { return std::get<Dictionnaire>(v_); }
  Dictionnaire& dictionnaire() { return std::get<Dictionnaire>(v_); }

  // Deep equality (reals compare as numbers: NaN differs from itself).
  bool operator==(const ValeurPlist&) const = default;

 private:
  std::variant<bool, std::int64_t, double, DatePlist, std::vector<std::uint8_t>, std::string,
               Liste, Dictionnaire>
      v_;
};

// Decodes a whole file into the value of its top object, or answers the
// first error: "pas une liste binaire", "fin de liste invalide", "table trop
// grande", "table des objets hors de la liste", "objet hors de la liste",
// "référence hors du tableau", "trop profonde", "objet tronqué", "objet nul
// ou de remplissage", "entier trop grand", "réel de taille inconnue", "objet
// de genre inconnu", "longueur sans entier", "longueur trop grande", "texte
// trop long", "UTF-16 invalide", "cycle", "clé qui n'est pas un texte", and
// "liste trop grande une fois développée" when shared objects would expand
// beyond the decoder's bounds. Nothing partial is ever answered.
std::expected<ValeurPlist, std::string> decoder_plist(std::span<const std::uint8_t> octets);

// Appends the integer object for `n` (also the form of every length of 15
// or more): negative values take 8 bytes, others the smallest of 1, 2, 4, 8.
void ecrire_entier_plist(std::int64_t n, std::vector<std::uint8_t>& destination);

// Encodes `valeur` and all it contains into `objets` (one byte string per
// object, indexed by object number, numbers given in pre-order), with
// references of `r` bytes. Answers the value's object number. Dictionary
// keys are written in increasing byte order (stable among equal keys), each
// as an object of its own.
std::uint64_t ajouter_objet_plist(const ValeurPlist& valeur,
                                  std::vector<std::vector<std::uint8_t>>& objets, unsigned r);

// The number of objects that `ajouter_objet_plist` makes for `valeur`.
std::uint64_t compter_objets_plist(const ValeurPlist& valeur);

// The size in bytes (1, 2, 4 or 8) of an unsigned number up to `plus_grand`.
unsigned taille_pour(std::uint64_t plus_grand);

// A whole file with `valeur` as its top object (object 0).
std::vector<std::uint8_t> encoder_plist(const ValeurPlist& valeur);

// The settings of one domain, and the domains, both ordered by key bytes.
using EspaceDeReglages = std::map<std::string, ValeurPlist>;
using TableDesEspaces = std::map<std::string, EspaceDeReglages>;

// The part of the settings table that the reload works on. Whoever calls
// `lire_plist_binaire` has the table to itself.
struct TableDeReglages {
  std::filesystem::path chemin;
  TableDesEspaces travail = {};     // what the program reads and changes
  TableDesEspaces instantane = {};  // the file's last loaded content
  bool a_relire = false;            // the owner must reload before its next use
};

// Reloads the table from its file. Missing file: the flag is cleared and
// the tables stay. Unreadable file (already journaled): the flag is set so
// that the owner tries again. Content that is not a valid settings list:
// "{fichier} n'a pas pu être décodé : {erreur}" is journaled and the file
// is moved aside so that the next save does not destroy it; the flag is
// cleared only when the file could be moved. Otherwise the loaded values
// are merged into the working table (missing domains and keys are added;
// values already there are kept), the loaded table becomes the snapshot and
// the flag is cleared. A failure changes neither table.
void lire_plist_binaire(TableDeReglages& reglages, Magasin& magasin);

// The two-level table of a settings file's top value, or the error ("pas
// un dictionnaire", "espace qui n'est pas un dictionnaire").
std::expected<TableDesEspaces, std::string> table_des_reglages(const ValeurPlist& racine);

// The top value of a settings file for a table: a dictionary of domains.
ValeurPlist valeur_des_reglages(const TableDesEspaces& table);

}  // namespace orvath::donnees
