// libFuzzer target of the shell splitter and of the risk verdict built on
// it: any command line the agent asks to run is split or refused, judged by
// the rules and the word-by-word check, without running anything and
// without stepping outside its bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "coeur/app/claude_code/decoupage_shell.hpp"
#include "coeur/app/claude_code/regles_risque.hpp"
#include "coeur/app/claude_code/verification_shell.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille) {
  using namespace orvath::coeur::claude_code;
  const std::string_view ligne(reinterpret_cast<const char*>(octets), taille);
  if (auto d = decouper_commande_shell(ligne)) {
    if (d->motifs.size() != d->commandes.size()) std::abort();
    for (const auto& c : d->cibles_de_sortie)
      if (c.commande > d->commandes.size()) std::abort();
    for (const auto& c : d->cibles_d_entree)
      if (c.commande > d->commandes.size()) std::abort();
    for (std::size_t i = 0; i < d->commandes.size(); ++i)
      for (std::size_t position : d->motifs[i])
        if (position >= d->commandes[i].size()) std::abort();
  }
  (void)couper_au_premier(ligne, '=');
  (void)commence_par_un_chiffre(ligne);
  (void)chercher_regle_de_risque(ligne, "/home/personne");
  // A project folder that does not exist: no word resolves into it.
  (void)analyser_commande_shell(ligne, "/nulle-part/projet", ContexteShell{});
  return 0;
}
