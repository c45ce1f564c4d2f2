#pragma once

// The journal of what happened to the notes of shared spaces, kept in
// "notes-activite.json" of the notes folder: {"e": [entries]}, each entry
// written compact with its keys sorted ("a", "d", "k", "n", "q").

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "donnees/foundation_json/erreur_json.hpp"
#include "donnees/magasin.hpp"

namespace orvath::coeur::domaines {

enum class SorteDActivite : std::uint8_t { Cree, Modifie, Joint, Mentionne };

// "cree", "modifie", "joint", "mentionne".
std::string_view nom_de_sorte(SorteDActivite sorte) noexcept;

struct ActiviteDeNote {
  std::string note;                   // "n": the note's key
  std::optional<std::string> auteur;  // "a": "moi" for the user's own changes
  std::optional<std::string> detail;  // "d"
  std::int64_t quand = 0;             // "q": milliseconds since 1970
  SorteDActivite sorte = SorteDActivite::Cree;  // "k"

  friend bool operator==(const ActiviteDeNote&, const ActiviteDeNote&) = default;
};

// The file's text for the entries, in their order.
std::expected<std::string, donnees::ErreurJson> texte_de_l_activite(
    std::span<const ActiviteDeNote> entrees);

// Writes `dossier`/"notes-activite.json" through the store (sealed when it
// seals state files; a failed write is journalled by the store). Nothing is
// reported to the caller.
void ecrire_activite_des_notes(donnees::Magasin& magasin, const std::filesystem::path& dossier,
                               std::span<const ActiviteDeNote> entrees);

}  // namespace orvath::coeur::domaines
