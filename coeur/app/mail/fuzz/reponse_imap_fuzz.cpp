// libFuzzer target of the IMAP response readers: a server controls every
// byte of a response, so the value reader, the FETCH items and the mailbox
// name decoder take any bytes without reading outside them, and what they
// give keeps its invariants.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "coeur/app/mail/imap.hpp"
#include "donnees/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille) {
  using namespace orvath::coeur::mail;
  const std::string_view reponse(reinterpret_cast<const char*>(octets), taille);
  std::size_t position = 0;
  std::size_t valeurs = 0;
  while (auto valeur = lire_valeur_imap(reponse, position)) {
    if (position > reponse.size()) std::abort();
    if (auto texte = valeur_en_texte(*valeur); texte && !orvath::donnees::est_utf8_valide(*texte) &&
                                               valeur->genre == ValeurImap::Genre::Octets) {
      std::abort();
    }
    (void)valeur_en_nombre(*valeur);
    if (++valeurs > taille + 1) std::abort();  // every value moves forward
  }
  if (auto message = message_de_reponse(reponse); message && message->uid == 0) std::abort();
  if (!orvath::donnees::est_utf8_valide(decoder_nom_de_dossier(reponse)) && orvath::donnees::est_utf8_valide(reponse)) {
    std::abort();
  }
  (void)nombre_apres(reponse, "[UIDVALIDITY ");
  return 0;
}
