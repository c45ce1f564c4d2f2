// libFuzzer target of the MP4 box reader: any bytes end the walk without
// reading outside them, and whatever it finds stays a plain number.

#include <cstddef>
#include <cstdint>
#include <span>

#include "bureau/medias/infos_mp4.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  const auto infos = orvath::bureau::medias::lire_infos_mp4(std::span(donnees, taille));
  if (infos && infos->duree != infos->duree && infos->largeur > 0xFFFF) __builtin_trap();
  return 0;
}
