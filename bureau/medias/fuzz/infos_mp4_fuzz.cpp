// libFuzzer target of the MP4 box reader: any bytes end the walk without
// reading outside them, and a walk that succeeds gives the same values
// through the in-memory and the positional reads.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "bureau/medias/infos_mp4.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  using namespace orvath::bureau::medias;
  const std::span<const std::uint8_t> octets(donnees, taille);
  const auto infos = lire_infos_mp4(octets);
  // The same walk through the reader the files use.
  const LecturePositionnelle lire = [octets](std::uint64_t position, std::span<std::uint8_t> sortie) {
    if (position > octets.size() || octets.size() - position < sortie.size()) return false;
    std::memcpy(sortie.data(), octets.data() + position, sortie.size());
    return true;
  };
  InfosVideo autres;
  const bool lu = parcourir_boites_mp4(lire, 0, octets.size(), 0, autres);
  if (lu != infos.has_value()) std::abort();
  if (infos && !(autres.largeur == infos->largeur && autres.hauteur == infos->hauteur &&
                 autres.quart_de_tour == infos->quart_de_tour &&
                 (autres.duree == infos->duree || (autres.duree != autres.duree && infos->duree != infos->duree))))
    std::abort();
  return 0;
}
