// libFuzzer target of the account message (the plaintext of every envelope,
// written by the peer) and of what rides in it: the annex with its mentions
// and label, the bodies the protocol reads (account data with the
// attachment descriptor, identifier lists, simple texts), and the peer's
// published device list. Any input is read or refused within its bytes, and
// what reads is written back and read again equal.
#include <cstdint>
#include <cstdlib>

#include "protocole/canon.hpp"
#include "protocole/compte.hpp"
#include "protocole/identite.hpp"
#include "protocole/piece.hpp"

namespace {

using namespace orvath::protocole;

void lire_corps(const MessageDeCompte& m) {
  if (auto corps = lire_corps_compte(m.corps)) {
    if (corps->variante == "piece") {
      if (auto d = lire_descripteur_piece(corps->valeur)) {
        const Octets ecrit = ecrire_descripteur_piece(*d);
        if (ecrit != corps->valeur) std::abort();
      }
    }
    const Octets ecrit = ecrire_corps_compte(corps->variante, corps->valeur);
    auto relu = lire_corps_compte(ecrit);
    if (!relu || relu->variante != corps->variante || relu->valeur != corps->valeur) std::abort();
  }
  if (auto texte = lire_texte_simple(m.corps)) {
    if (ecrire_texte_simple(*texte) != m.corps) std::abort();
  }
  (void)decoder_liste_identifiants(m.corps);
  const Annexe annexe = lire_annexe(m.annexe);
  const auto mentions = lire_mentions(annexe.mentions);
  const Octets mentions_ecrites = ecrire_mentions(mentions);
  if (lire_mentions(mentions_ecrites) != mentions) std::abort();
  (void)ecrire_annexe(mentions_ecrites, annexe.etiquette);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille) {
  const VueOctets entree(octets, taille);
  if (auto m = lire_message_de_compte(entree)) {
    (void)est_message_de_groupe(m->genre);
    lire_corps(*m);
    auto relu = lire_message_de_compte(ecrire_message_de_compte(*m));
    if (!relu || !(*relu == *m)) std::abort();
  }
  if (auto d = lire_descripteur_piece(entree)) {
    if (ecrire_descripteur_piece(*d) != Octets(entree.begin(), entree.end())) std::abort();
  }
  if (auto liste = lire_liste_appareils(entree)) {
    auto relue = lire_liste_appareils(encoder_liste_appareils(*liste));
    if (!relue || !(*relue == *liste)) std::abort();
  }
  return 0;
}
