#include "coeur/messagerie/sceau_du_lancement.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "coeur/messagerie/scelle_du_lancement.hpp"
#include "protocole/aleatoire.hpp"

namespace orvath::coeur {

namespace {

constexpr std::string_view ligne_scellee = "ORVATH-SCELLE-1\n";

bool commence_scelle(const std::filesystem::path& chemin) {
  const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char tete[16];
  std::size_t lus = 0;
  while (lus < sizeof tete) {
    const auto n = ::read(fd, tete + lus, sizeof tete - lus);
    if (n <= 0) break;
    lus += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return lus == sizeof tete && std::memcmp(tete, ligne_scellee.data(), sizeof tete) == 0;
}

}  // namespace

ClesDuCoffre::ClesDuCoffre(std::shared_ptr<CoffreDuStockage> coffre, std::vector<std::filesystem::path> racines)
    : coffre_(std::move(coffre)), racines_(std::move(racines)) {}

std::expected<protocole::Octets, ErreurDuSceau> ClesDuCoffre::cle_courante() {
  auto lue = coffre_->lire(secret_cle_courante);
  if (!lue) return std::unexpected(lue.error());
  if (*lue) {
    if ((*lue)->size() != 32) return std::unexpected(ErreurDuSceau{ErreurDuSceau::Genre::Malformee, {}});
    return std::move(**lue);
  }
  {
    std::lock_guard garde(orphelins_mutex_);
    if (!orphelins_) {
      bool trouve = false;
      for (const auto& chemin : fichiers_a_sceller(racines_)) {
        if (commence_scelle(chemin)) {
          trouve = true;
          break;
        }
      }
      orphelins_ = trouve;
      if (trouve) {
        coffre_->journaliser(
            "la clé du stockage manque alors que des fichiers scellés existent : aucune nouvelle clé n'est créée");
      }
    }
    if (*orphelins_) return std::unexpected(ErreurDuSceau{ErreurDuSceau::Genre::Manquante, {}});
  }
  const protocole::Cle32 cle = protocole::tirer_cle();
  if (auto ecrit = ecrire_cle_locale(*coffre_, secret_cle_courante, cle); !ecrit) {
    return std::unexpected(ecrit.error());
  }
  return protocole::Octets(cle.data(), cle.data() + cle.size());
}

std::expected<std::optional<protocole::Octets>, ErreurDuSceau> ClesDuCoffre::cle_suivante() {
  return coffre_->lire(secret_cle_suivante);
}

SceauDuLancement preparer_sceau_du_lancement(const std::filesystem::path& dossier,
                                             std::shared_ptr<CoffreDuStockage> coffre,
                                             std::function<void(std::string)> journal) {
  const std::vector<std::filesystem::path> racines{dossier};
  auto sceau = std::make_shared<SceauLocal>(racines, std::make_shared<ClesDuCoffre>(coffre, racines));
  inscrire_sceau_du_processus(sceau);
  SceauDuLancement resultat;
  resultat.sceau = sceau;
  resultat.passe = [sceau, coffre = std::move(coffre), dossier, journal = std::move(journal)] {
    ContexteDuScelle contexte;
    contexte.dossier = dossier;
    contexte.sceau = sceau.get();
    contexte.coffre = coffre.get();
    contexte.journal = journal;
    contexte.dormir = [](std::chrono::milliseconds duree) { std::this_thread::sleep_for(duree); };
    scelle_du_lancement(contexte);
  };
  return resultat;
}

}  // namespace orvath::coeur
