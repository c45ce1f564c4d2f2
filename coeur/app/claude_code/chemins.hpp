#pragma once

// Path helpers of the coding-agent supervision. Paths are UTF-8 texts with
// "/" separators; the comparisons are on bytes. Only `resoudre_chemin`,
// `resoudre_etapes`, `resoudre_liens`, `canoniser_ou_garder` and
// `cle_de_dossier` look at the file system (link status, canonical path,
// link target); the others are pure text work.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvath::coeur::claude_code {

// The folder and the name joined with one "/": the name alone when the
// folder is empty, no "/" added when the folder already ends with one.
// Nothing is resolved.
std::string joindre_chemin(std::string_view dossier, std::string_view nom);

// The text before the last "/" once trailing "/" are removed; "/" when
// that "/" is the first character; empty without any "/". So "/a/b/" gives
// "/a", "/a" gives "/", "a" and "/" give "".
std::string dossier_parent(std::string_view chemin);

// Every "\" as "/", and one trailing "/" removed from a text of two
// characters or more.
std::string unifier_separateurs(std::string_view chemin);

// Lexical normal form of an absolute path: empty parts and "." dropped,
// ".." removes the part before it (nothing at the root). Always begins with
// "/".
std::string normaliser_absolu(std::string_view chemin);

// Lexical normal form of a relative path ("..": kept); an absolute text goes
// to `normaliser_absolu`.
std::string normaliser_relatif(std::string_view chemin);

// The last part of the path, trailing "/" ignored; "/" for a text made
// only of "/", "" for an empty text.
std::string dernier_composant(std::string_view chemin);

// The canonical path (every link resolved by the system); else the
// canonical parent joined with the last part; else the text itself. Always
// in `normaliser_absolu` form.
std::string canoniser_ou_garder(std::string_view chemin);

// The absolute path through the real path of its longest existing part,
// symbolic links followed to a depth of 16 so that a loop ends.
std::string resoudre_liens(std::string_view chemin, int profondeur = 0);

// One step of the walk of an absolute path: the folder reached, and whether
// reaching it went through a symbolic link.
struct EtapeDeChemin {
  std::string dossier;
  bool par_un_lien = false;
  friend bool operator==(const EtapeDeChemin&, const EtapeDeChemin&) = default;
};

// The walk of an absolute path part by part, each part resolved through
// the links of the file system.
std::vector<EtapeDeChemin> resoudre_etapes(std::string_view chemin);

// Within its scope, on the calling thread, each path is resolved through
// the file system once: one verdict asks for the same folders several
// times. Scopes nest (the outermost one holds); nothing outlives it, so a
// link made between two verdicts is always seen.
class PorteeDeResolution {
 public:
  PorteeDeResolution();
  ~PorteeDeResolution();
  PorteeDeResolution(const PorteeDeResolution&) = delete;
  PorteeDeResolution& operator=(const PorteeDeResolution&) = delete;

 private:
  bool proprietaire_ = false;
};

// An absolute path resolved through the file system (its last step, "/"
// without any); an empty or relative one normalised lexically.
std::string resoudre_chemin(std::string_view chemin);

// a is b or one of its folders: true when a is empty or "/", a = b, or b
// begins with a + "/".
bool est_dans(std::string_view a, std::string_view b);

// a is b or lies below it: false when b is empty or "/"; true when a = b
// or a begins with b + "/".
bool est_sous(std::string_view a, std::string_view b);

// The path equals or lies below one of the folders, separators unified and
// case folded on both sides.
bool est_dans_une_liste(std::string_view chemin, std::span<const std::string> dossiers);

// The folder contains the path, separators unified and case folded; a
// root, a single part or a drive and one part contain everything.
bool contient_le_dossier(std::string_view dossier, std::string_view chemin);

// "C:\" or "c:/" at the start of the text.
bool commence_par_un_lecteur_windows(std::string_view texte);

// A drive as above, or "\\" at the start of the text.
bool commence_par_un_chemin_windows(std::string_view texte);

// The path named by the detail of a file tool: white space trimmed, "~/"
// taken from the home folder, a relative path joined to the project,
// then resolved.
std::string chemin_de_l_outil(std::string_view detail, std::string_view maison, std::string_view projet);

// The form of a folder path used as a key of the risk memory: trimmed,
// resolved, "\" as "/", no trailing "/" beyond the root.
std::string cle_de_dossier(std::string_view chemin);

}  // namespace orvath::coeur::claude_code
