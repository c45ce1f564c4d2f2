// libFuzzer target of the stored contact and public-keys records, typed
// records read through the object reader: any document is read or refused
// with an error, and a contact read is written and read back equal.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "donnees/cles_publiques.hpp"
#include "donnees/contact.hpp"
#include "donnees/foundation_json/lecture.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille) {
  using namespace orvath::donnees;
  auto v = lire_valeur_octets(std::span<const std::uint8_t>(octets, taille));
  if (!v) return 0;
  const auto strategie = static_cast<StrategieDate>(taille % 4);
  (void)lire_cles_publiques(*v, strategie);
  auto contact = lire_contact(std::move(*v), strategie);
  if (!contact) return 0;
  auto ecrit = ecrire_contact(*contact, strategie);
  if (!ecrit) return 0;  // a date that this strategy cannot write
  auto relu = lire_contact(std::move(*ecrit), strategie);
  if (!relu || !(*relu == *contact)) std::abort();
  return 0;
}
