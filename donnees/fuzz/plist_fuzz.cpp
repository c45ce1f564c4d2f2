// libFuzzer target of the binary property-list decoder: any input is decoded
// or refused within its bytes and the decoder's bounds, and every value
// decoded is encoded, decoded and encoded again to the same bytes (the
// encoder sorts dictionary keys, so the first decoded value may differ).
#include <cstdint>
#include <cstdlib>
#include <span>

#include "donnees/plist.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille) {
  using namespace orvath::donnees;
  auto valeur = decoder_plist(std::span<const std::uint8_t>(octets, taille));
  if (!valeur) return 0;
  // The settings table's view of the top value.
  if (auto table = table_des_reglages(*valeur)) (void)valeur_des_reglages(*table);
  const auto encodee = encoder_plist(*valeur);
  auto relue = decoder_plist(encodee);
  if (!relue || relue->genre() != valeur->genre()) std::abort();
  if (encoder_plist(*relue) != encodee) std::abort();
  return 0;
}
