// libFuzzer target of the coding agent's transcripts, JSON Lines files that
// the agent writes and the desktop program reads: the input is the file.
// It is read from the start and from the end with limits that cut lines,
// as a conversation and for its last answer, and each line's timestamp,
// words and tool summary are read; nothing may fail but by giving less.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "coeur/app/claude_code/transcription.hpp"

namespace {

// The transcript lives in memory, under a path that the readers open.
struct Fichier {
  Fichier() : fd(memfd_create("transcription", MFD_CLOEXEC)) {
    if (fd < 0) std::abort();
    chemin = "/proc/self/fd/" + std::to_string(fd);
  }
  void ecrire(const std::uint8_t* octets, std::size_t taille) const {
    if (ftruncate(fd, 0) != 0) std::abort();
    std::size_t fait = 0;
    while (fait < taille) {
      const ssize_t n = pwrite(fd, octets + fait, taille - fait, static_cast<off_t>(fait));
      if (n <= 0) std::abort();
      fait += static_cast<std::size_t>(n);
    }
  }
  int fd;
  std::string chemin;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille) {
  using namespace orvath::coeur::claude_code;
  static const Fichier fichier;
  fichier.ecrire(octets, taille);
  const std::uint64_t limite = 1 + taille / 2;

  auto lignes = lire_lignes_jsonl(fichier.chemin, false, taille + 1);
  for (const auto& ligne : lignes) {
    if (!ligne.est_objet()) std::abort();
    (void)mots_de_l_utilisateur(ligne);
    if (const auto* entree = membre(ligne, "input")) (void)detail_d_outil(*entree);
    if (auto t = membre_texte(ligne, "timestamp")) (void)lire_horodatage(*t);
  }
  (void)entrees_de_conversation(lignes);
  (void)lire_lignes_jsonl(fichier.chemin, false, limite);
  (void)lire_lignes_jsonl(fichier.chemin, true, limite);
  auto conversation = lire_conversation(fichier.chemin, limite);
  if (conversation.tronquee != (taille > limite)) std::abort();
  (void)dernier_texte_assistant(fichier.chemin);
  (void)lire_horodatage(std::string_view(reinterpret_cast<const char*>(octets), taille));
  return 0;
}
