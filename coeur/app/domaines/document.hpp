#pragma once

// The scanned documents of the documents space and their page references,
// kept in "documents.json": one flat list [UUID text of the key, document,
// ...], written compact with the keys of every object sorted by their
// bytes and dates in milliseconds since 1970.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "donnees/foundation_json/dates.hpp"
#include "donnees/foundation_json/erreur_json.hpp"
#include "donnees/foundation_json/uuid.hpp"
#include "donnees/foundation_json/valeur.hpp"
#include "donnees/magasin.hpp"

namespace orvath::coeur::domaines {

using donnees::OctetsUuid;

// One attachment stored in chunks.
struct ReferenceDePiece {
  std::string id;
  std::uint64_t parts = 0;
  std::uint64_t size = 0;
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::optional<std::vector<std::uint8_t>> key;
  std::optional<std::vector<std::uint8_t>> token;
  std::optional<std::vector<std::uint8_t>> digest;

  friend bool operator==(const ReferenceDePiece&, const ReferenceDePiece&) = default;
};

// Dates are seconds since 2001-01-01 UTC.
struct Document {
  OctetsUuid id{};
  OctetsUuid space{};
  std::string title;
  std::string kind;
  std::optional<std::string> issuer;
  std::optional<double> date;
  std::optional<double> amount;
  std::string text;
  std::vector<ReferenceDePiece> pages;
  double scanned = 0;
  double updated = 0;

  friend bool operator==(const Document&, const Document&) = default;
};

using Documents = std::vector<std::pair<OctetsUuid, Document>>;

// The document's object: "id", "space", "title", "kind", "issuer"?,
// "date"?, "amount"?, "text", "pages", "scanned", "updated". A date or an
// amount that is not finite fails with the writer's invalid-number error.
std::expected<donnees::Valeur, donnees::ErreurJson> ecrire_document(const Document& document,
                                                                    donnees::StrategieDate strategie);

// The reference's object: "id", "parts", "size", "width", "height",
// "key"?, "token"?, "digest"? (byte strings in standard Base64).
std::expected<donnees::Valeur, donnees::ErreurJson> ecrire_reference_de_piece(
    const ReferenceDePiece& reference);

// Readers: keys in any order, unknown keys ignored, the first of a
// repeated key kept, optional keys absent or null give none, a missing
// required key fails with "missing field `{}`" in the declared order. The
// four counts are non-negative whole numbers (a negative or fractional one
// fails); "amount" accepts any number.
std::expected<Document, donnees::ErreurJson> lire_document(donnees::Valeur valeur,
                                                           donnees::StrategieDate strategie);
std::expected<ReferenceDePiece, donnees::ErreurJson> lire_reference_de_piece(donnees::Valeur valeur);

// The text of "documents.json" for the pairs, or the writer's error.
std::expected<std::string, donnees::ErreurJson> texte_du_fichier_documents(const Documents& documents);

// Writes the file at `chemin` through the store (sealed when it seals state
// files). When a document cannot be encoded nothing is written and the
// journal gets "{fichier} n'a pas pu être encodé : {erreur}".
void ecrire_fichier_documents(donnees::Magasin& magasin, const Documents& documents,
                              const std::filesystem::path& chemin);

}  // namespace orvath::coeur::domaines
