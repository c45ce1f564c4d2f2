// orvath: the desktop program.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bureau/programme.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv, argv + argc);
  const int statut = orvath::bureau::executer_orvath(arguments);
  // The door, the hook server and the core run on detached threads until
  // the very end: no static object may be destroyed under them.
  std::fflush(nullptr);
  std::_Exit(statut);
}
