// libFuzzer target of the hook program's JSON reader, which reads the
// agent's event on standard input and the desktop program's reply: any
// input is read or refused within its bytes and the nesting bound; a value
// read is written sorted, read back and written again to the same bytes;
// an event object makes its request line (with a small limit, so that
// members are dropped), and the same bytes read as a reply give a decision
// or nothing.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "hook/decision.hpp"
#include "hook/ecrivain_trie.hpp"
#include "hook/hote.hpp"
#include "hook/lecteur_json.hpp"
#include "hook/requete.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille) {
  using namespace orvath::hook;
  const std::string_view texte(reinterpret_cast<const char*>(octets), taille);
  (void)decision_depuis_reponse(texte);
  auto valeur = lire_json(texte);
  if (!valeur) return 0;
  std::string ecrit;
  ecrire_json_trie(*valeur, ecrit);
  auto relu = lire_json(ecrit);
  if (!relu) std::abort();
  std::string encore;
  ecrire_json_trie(*relu, encore);
  if (encore != ecrit) std::abort();

  if (Objet* evenement = valeur->objet()) {
    std::string nom;
    if (const Valeur* v = chercher(*evenement, "hook_event_name"); v && v->texte()) nom = *v->texte();
    filtrer_evenement(*evenement, nom);
    const std::optional<Hote> hote = Hote{"/usr/bin/agent", "agent", 42};
    auto ligne = ligne_de_requete(*evenement, hote, 64 + taille / 2);
    if (ligne) {
      if (ligne->size() > 64 + taille / 2 + 1 || ligne->back() != '\n') std::abort();
      if (!lire_json(std::string_view(*ligne).substr(0, ligne->size() - 1))) std::abort();
    }
  }
  return 0;
}
