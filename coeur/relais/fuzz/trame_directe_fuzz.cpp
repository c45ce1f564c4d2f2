// libFuzzer target of the direct connection's frame reader. The relay seals
// each frame under the connection's answer key, which it holds, so a hostile
// relay controls the plaintext: the fuzzer's bytes after the first are that
// plaintext, sealed here at the place the first byte gives; when the first
// byte's high bit is set they are the sealed frame itself.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <variant>

#include "coeur/relais/liaison_directe.hpp"
#include "protocole/aead.hpp"
#include "protocole/canon.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille) {
  using namespace orvath;
  using C = protocole::ChampCanonique;
  if (taille == 0) return 0;
  static constexpr std::array<std::uint8_t, 32> cle = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                                       17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
  const std::uint64_t n = octets[0] & 0x7F;
  const protocole::VueOctets reste(octets + 1, taille - 1);
  protocole::Octets trame;
  if (octets[0] & 0x80) {
    trame.assign(reste.begin(), reste.end());
  } else {
    const protocole::Octets associees = protocole::encoder_canonique({C::texte("zerval1-direct-relais"), C::entier(n)});
    const protocole::Nonce nonce{};
    trame = *protocole::sceller_aes_gcm(cle, nonce, reste, associees);
  }
  auto lue = coeur::relais::lire_trame_directe(cle, n, trame);
  if (!lue) return 0;
  if (lue->type.empty() && lue->evenement) std::abort();
  if (lue->evenement) {
    if (const auto* courrier = std::get_if<coeur::relais::EvenementDirect::Courrier>(&lue->evenement->valeur)) {
      if (lue->type != "courrier") std::abort();
      (void)courrier;
    }
  }
  return 0;
}
