// Helpers shared by the provider's tests: reading the published vector
// files and hexadecimal texts, and running a node peer script.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "donnees/requete/valeur_requete.hpp"
#include "protocole/canon.hpp"

namespace orvath::protocole::vecteurs_fournisseur {

// The folder of published vectors, or empty when it is absent.
std::string dossier_vecteurs();

// Reads a vector file of the folder as a request value; absent when the file
// is missing. A file that exists but does not read is a test failure.
std::optional<donnees::ValeurRequete> lire_vecteurs(std::string_view nom);

Octets hexa(std::string_view texte);
// The hexadecimal text member `cle` of an object as bytes, empty when missing.
Octets champ_hexa(const donnees::ValeurRequete& objet, std::string_view cle);

// The text member `cle` of an object, empty when missing.
std::string texte_de(const donnees::ValeurRequete& objet, std::string_view cle);

// True when the npm peers are installed (ORVATH_PAIRS/node_modules).
bool pairs_node_presents();

// Runs the node script `script` (a path below the source root) with `entree`
// on its standard input and answers its standard output; absent when node
// fails or exits with a non-zero status.
std::optional<std::string> executer_node(std::string_view script, std::string_view entree);

// The words of a line of a peer's answer, and its lines that are not empty.
std::vector<std::string> mots(const std::string& ligne);
std::vector<std::string> lignes(const std::string& texte);

}  // namespace orvath::protocole::vecteurs_fournisseur
