#include "coeur/messagerie/scelle_du_lancement.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <thread>

#include "donnees/fichiers.hpp"
#include "donnees/magasin.hpp"

#include <fmt/format.h>

namespace orvath::coeur {

namespace {

constexpr std::string_view ligne_sans_cle = "scellé : la clé du stockage ne se lit pas, les fichiers en clair attendent";

// Whether the file's first 16 bytes are the sealed-file line. A file that
// cannot be opened or is shorter counts as plain.
bool debut_scelle(const std::filesystem::path& chemin) {
  const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::array<std::uint8_t, 16> tete{};
  std::size_t lus = 0;
  while (lus < tete.size()) {
    const auto n = ::read(fd, tete.data() + lus, tete.size() - lus);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    lus += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return lus == tete.size() && donnees::commence_par_la_ligne_scellee(tete);
}

}  // namespace

void scelle_du_lancement(const ContexteDuScelle& c) {
  SceauLocal& sceau = *c.sceau;
  auto dormir = c.dormir ? c.dormir : [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };

  // 1. An interrupted key change.
  if (auto suivante = c.coffre->lire(secret_cle_suivante); suivante && *suivante && (*suivante)->size() == 32) {
    if (auto change = changer_la_cle_locale(sceau, *c.coffre, {c.dossier}); !change) {
      c.coffre->journaliser("le changement de clé du stockage n'a pas pu être fini : " + change.error().affichage());
    }
  }

  // 2, 3. Plain mode: wait and clear it, until it stays clear.
  while (!sceau.actif()) {
    dormir(std::chrono::seconds(5));
    sceau.reprendre();
  }
  // 4, 5. A usable key.
  auto cle = sceau.cle_courante();
  if (!cle) return c.journal(std::string(ligne_sans_cle));
  (void)sceller_fichier_local(*cle, {});

  // 6. Every plain file that the seal covers.
  std::size_t echecs = 0;
  for (const auto& chemin : fichiers_a_sceller({c.dossier})) {
    if (debut_scelle(chemin)) continue;
    const auto avant = donnees::lire_horodatage(chemin);
    auto contenu = donnees::lire_octets_fichier(chemin);
    if (!contenu) {
      ++echecs;
      continue;
    }
    if (donnees::commence_par_la_ligne_scellee(*contenu)) continue;
    auto cle_du_fichier = sceau.cle_courante();
    if (!cle_du_fichier) {
      ++echecs;
      continue;
    }
    const auto scelle = sceller_fichier_local(*cle_du_fichier, *contenu);
    protocole::effacer(*contenu);
    // Rewritten or sealed by the store meanwhile: a later start sees it.
    if (donnees::lire_horodatage(chemin) != avant) continue;
    if (debut_scelle(chemin)) continue;
    if (!donnees::ecrire_fichier_durable_avec_dossiers(chemin, scelle)) ++echecs;
  }
  // 7.
  if (echecs > 0) {
    c.journal(fmt::format("scellé : {} fichier(s) en clair n'ont pas pu être scellés", echecs));
  }
}

}  // namespace orvath::coeur
