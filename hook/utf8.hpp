#pragma once
// UTF-8 helpers of the hook program: validation, lossy conversion of bytes
// that the system hands over (link targets, password entries) and decoding
// of Unicode scalar values. They are the data layer's own (header-only, so
// the hook program still links nothing of the desktop program), so both
// sides of the hook socket read texts by the same rules.

#include "donnees/utf8.hpp"

namespace orvath::hook {

using donnees::ajouter_scalaire;
using donnees::caractere_de_remplacement;
using donnees::est_utf8_valide;
using donnees::lire_scalaire;
using donnees::longueur_utf8_valide;
using donnees::utf8_avec_remplacement;

}  // namespace orvath::hook
