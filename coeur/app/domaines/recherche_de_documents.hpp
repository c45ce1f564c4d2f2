#pragma once

// Search and ordering of the stored documents: the normal form of texts
// for matching, the words of a search, the relevance score and the two
// orderings of a listing.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "coeur/app/domaines/document.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"

namespace orvath::coeur::domaines {

// Full Unicode lower case, "œ" as "oe", "’" as "'", then accents folded.
std::string normaliser_pour_recherche(std::string_view texte);

// The pieces of the search text between spaces (U+0020 only), empty ones
// dropped, each normalised.
std::vector<std::string> mots_de_la_recherche(std::string_view recherche);

// The relevance of a document (title, text, optional date in seconds since
// 2001) for the words, taken in order: a word that names a month (French,
// normalised) adds 2 when the document's local month is that month and
// otherwise makes the whole score 0; a word that reads as an integer of
// 1991 or more does the same with the local year; any other word, without
// one final "s", adds 2 when the normalised title contains it, else 1 when
// the normalised text does. `decalage` is the local offset in seconds.
std::uint64_t pertinence_du_document(std::span<const std::string> mots, std::string_view titre,
                                     std::string_view texte, std::optional<double> date,
                                     std::int64_t decalage);

// The date a document sorts by: its date when present, else when scanned.
double date_de_tri(const Document& document) noexcept;

// Higher score first, then the later sort date; stable.
void trier_documents_par_pertinence(std::vector<std::pair<Document, std::uint64_t>>& documents);
// The later sort date first; stable.
void trier_documents_par_date(std::vector<Document>& documents);

// Appends (cle, list) with one element per optional text: the text, or null
// when absent. The key is always written, an empty list included.
void ecrire_champ_textes_optionnels(donnees::ObjetEnConstruction& objet, std::string_view cle,
                                    std::span<const std::optional<std::string>> textes);

}  // namespace orvath::coeur::domaines
