// orvath-hook: run by the coding agent for each hook event. Arguments are
// ignored; the exit status is always 0.

#include "hook/crochet.hpp"

int main() {
  orvath::hook::executer_crochet();
  return 0;
}
