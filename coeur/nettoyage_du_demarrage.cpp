#include "coeur/nettoyage_du_demarrage.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "donnees/fichiers.hpp"

namespace orvath::coeur {

namespace {

// The entry's status without following a link, when it is ours.
std::optional<struct stat> a_nous(const std::filesystem::path& chemin) {
  struct stat etat {};
  if (::lstat(chemin.c_str(), &etat) != 0) return std::nullopt;
  if (etat.st_uid != ::geteuid()) return std::nullopt;
  return etat;
}

void retirer_si_a_nous(const std::filesystem::path& chemin) {
  if (!a_nous(chemin)) return;
  std::error_code ignore;
  std::filesystem::remove_all(chemin, ignore);
}

std::chrono::system_clock::time_point date_de_modification(const struct stat& etat) {
  using namespace std::chrono;
  return system_clock::time_point(duration_cast<system_clock::duration>(seconds(etat.st_mtim.tv_sec) +
                                                                        nanoseconds(etat.st_mtim.tv_nsec)));
}

// Sweeps the temporaries that killed writers left in the data folder and
// its sub-folders; links are never followed.
void retirer_temporaires_du_dossier(const std::filesystem::path& dossier) {
  std::error_code ignore;
  donnees::retirer_temporaires_abandonnes(dossier);
  std::filesystem::recursive_directory_iterator it(dossier, ignore);
  if (ignore) return;
  for (const std::filesystem::recursive_directory_iterator fin; it != fin; it.increment(ignore)) {
    if (ignore) break;
    if (it->is_directory(ignore) && !it->is_symlink(ignore)) donnees::retirer_temporaires_abandonnes(it->path());
  }
}

}  // namespace

bool envoi_perime(std::chrono::system_clock::time_point modification, std::chrono::system_clock::time_point maintenant) {
  if (modification > maintenant) return true;
  const auto age = std::chrono::floor<std::chrono::seconds>(maintenant - modification);
  return age > age_maximal_des_envois;
}

void nettoyer_au_demarrage(const std::filesystem::path& dossier,
                           const std::optional<std::filesystem::path>& temporaire_systeme,
                           std::chrono::system_clock::time_point maintenant) {
  std::error_code ignore;
  std::filesystem::remove_all(dossier / "Temporaire", ignore);
  retirer_temporaires_du_dossier(dossier);
  if (!temporaire_systeme) return;

  retirer_si_a_nous(*temporaire_systeme / "communautes");
  retirer_si_a_nous(*temporaire_systeme / "communautes-ouverts");

  const std::filesystem::path envois = *temporaire_systeme / "orvath-envoi";
  const auto etat_envois = a_nous(envois);
  if (!etat_envois || !S_ISDIR(etat_envois->st_mode)) return;
  std::filesystem::directory_iterator it(envois, ignore);
  if (ignore) return;
  for (const std::filesystem::directory_iterator fin; it != fin; it.increment(ignore)) {
    if (ignore) break;
    const std::filesystem::path chemin = it->path();
    const auto etat = a_nous(chemin);
    if (!etat) continue;
    if (!envoi_perime(date_de_modification(*etat), maintenant)) continue;
    std::error_code echec;
    std::filesystem::remove_all(chemin, echec);
  }
}

}  // namespace orvath::coeur
