// Safe file names: a name from another person or from the user's disk
// turned into one path component that every desktop file system takes,
// never empty.
//
//   nom_de_fichier_sur("../../etc/passwd")     == "passwd"
//   nom_de_fichier_sur("a:b*c?.txt")           == "abc.txt"
//   nom_de_fichier_sur("nul")                  == "_nul"
//   nom_de_fichier_sur("   ")                  == "Fichier"
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvath::coeur::messagerie {

inline constexpr std::size_t grappes_de_nom_max = 255;
inline constexpr std::size_t octets_de_nom_max = 255;
inline constexpr std::size_t grappes_d_extension_max = 16;

// The byte offsets of the extended grapheme cluster boundaries of UTF-8
// text, 0 and the end included (the text is taken as it is, a byte that
// is not UTF-8 counting as a cluster of its own).
std::vector<std::size_t> bornes_de_grappes(std::string_view texte);

// Without tabs and space separators (Zs) at both ends.
std::string rogner_espaces(std::string_view texte);

// The last non-empty piece between "/" and "\", without control, format
// and ":*?\"<>|" characters, trimmed, without leading dots and trailing
// spaces and dots, "_" before a reserved device name, at most 255 grapheme
// clusters and 255 bytes (the extension of at most 16 clusters kept), and
// "Fichier" when nothing is left.
std::string nom_de_fichier_sur(std::string_view nom);

}  // namespace orvath::coeur::messagerie
