#pragma once
// Starts the built hook program as the coding agent does: the event on
// standard input, standard output and standard error captured, and the exit
// status collected. Optionally under a chain of parent processes that are
// copies of /bin/sh renamed in a temporary folder, so that the host walk
// meets program names the test chooses.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace orvath::hook::essai {

struct Lancement {
  std::string entree;
  std::vector<std::string> arguments;
  // "NAME=value" entries; XDG_RUNTIME_DIR, XDG_CACHE_HOME and HOME are
  // taken from here only, never from the test's own environment.
  std::vector<std::string> environnement;
  // Program names of the parents, outermost first; their copies live in
  // `dossier`.
  std::vector<std::string> parents;
  std::filesystem::path dossier;
  // Close the reading end of standard output at once: the program then
  // writes into a pipe that nobody reads.
  bool sortie_sans_lecteur = false;
};

struct Issue {
  bool termine = false;     // ended by itself before the test's time limit
  bool signale = false;     // ended by a signal
  int statut = -1;          // exit status when not signalled
  std::string sortie;
  std::string erreurs;
  bool entree_entiere = false;  // every input byte was taken by the program
  std::chrono::milliseconds duree{0};
  std::vector<pid_t> pids_des_parents;  // outermost first
};

// Path of the built program.
const char* programme_crochet();

Issue lancer_crochet(const Lancement& lancement);

// The path of the copy of /bin/sh that `lancer_crochet` makes for a parent.
std::filesystem::path copie_de_parent(const std::filesystem::path& dossier, std::string_view nom);

}  // namespace orvath::hook::essai
