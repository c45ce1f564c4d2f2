#include "coeur/messagerie/changement_de_cle_locale.hpp"

#include <algorithm>
#include <system_error>

#include "donnees/fichiers.hpp"
#include "donnees/magasin.hpp"
#include "protocole/aleatoire.hpp"

namespace orvath::coeur {

namespace fs = std::filesystem;

namespace {

constexpr int passes_max = 3;

std::optional<protocole::Cle32> cle_de_32(const protocole::Octets& octets) {
  if (octets.size() != 32) return std::nullopt;
  return protocole::Cle32{std::span<const std::uint8_t, 32>(octets.data(), 32)};
}

void parcourir(const fs::path& dossier, std::vector<std::string>& relatif, std::vector<fs::path>& sortie) {
  std::error_code ec;
  fs::directory_iterator it(dossier, ec);
  if (ec) return;
  for (const auto& entree : it) {
    const std::string nom = entree.path().filename().string();
    relatif.push_back(nom);
    std::error_code ec_statut;
    const auto statut = entree.symlink_status(ec_statut);
    if (!ec_statut) {
      if (fs::is_directory(statut)) {
        if (!exempte_du_sceau(relatif, true)) parcourir(entree.path(), relatif, sortie);
      } else if (fs::is_regular_file(statut) && !exempte_du_sceau(relatif, false)) {
        sortie.push_back(entree.path());
      }
    }
    relatif.pop_back();
  }
}

}  // namespace

std::expected<void, ErreurDuSceau> ecrire_cle_locale(CoffreDuStockage& coffre, std::string_view nom,
                                                     const protocole::Cle32& cle) {
  if (auto ecrit = coffre.ecrire(nom, cle.vue()); !ecrit) return ecrit;
  auto relu = coffre.lire(nom);
  if (!relu) return std::unexpected(std::move(relu.error()));
  const auto vue = cle.vue();
  if (!*relu || !std::ranges::equal(**relu, vue)) return std::unexpected(ErreurDuSceau{ErreurDuSceau::Genre::Manquante, {}});
  return {};
}

std::vector<fs::path> fichiers_a_sceller(const std::vector<fs::path>& racines) {
  std::vector<fs::path> fichiers;
  for (const auto& racine : racines) {
    std::vector<fs::path> ici;
    std::vector<std::string> relatif;
    parcourir(racine, relatif, ici);
    std::ranges::sort(ici);
    fichiers.insert(fichiers.end(), ici.begin(), ici.end());
  }
  return fichiers;
}

std::expected<std::size_t, ErreurDuSceau> changer_la_cle_locale(SceauLocal& sceau, CoffreDuStockage& coffre,
                                                                const std::vector<fs::path>& racines) {
  auto ancienne = sceau.cle_courante();
  if (!ancienne) return std::unexpected(std::move(ancienne.error()));

  std::optional<protocole::Cle32> nouvelle;
  auto gardee = coffre.lire(secret_cle_suivante);
  if (!gardee) return std::unexpected(std::move(gardee.error()));
  if (*gardee) nouvelle = cle_de_32(**gardee);
  if (!nouvelle) {
    nouvelle = protocole::tirer_cle();
    if (auto ecrit = ecrire_cle_locale(coffre, secret_cle_suivante, *nouvelle); !ecrit)
      return std::unexpected(std::move(ecrit.error()));
  }
  // A change resumed after the new key already became the cached current
  // one has nothing to swap.
  if (!std::ranges::equal(ancienne->vue(), nouvelle->vue())) sceau.basculer_vers(*nouvelle);

  std::size_t traites = 0;
  bool restent = true;
  bool echecs = false;
  for (int passe = 0; passe < passes_max && restent; ++passe) {
    restent = false;
    echecs = false;
    for (const auto& chemin : fichiers_a_sceller(racines)) {
      const auto avant = donnees::lire_horodatage(chemin);
      auto octets = donnees::lire_octets_fichier(chemin);
      if (!octets) continue;
      protocole::Octets clair;
      if (donnees::commence_par_la_ligne_scellee(*octets)) {
        // Already under the new key, or under no key we hold: left alone.
        auto ouvert = ouvrir_fichier_local_avec(*ancienne, *octets);
        if (!ouvert) continue;
        clair = std::move(*ouvert);
      } else {
        if (!sceau.actif()) continue;
        clair = std::move(*octets);
      }
      const auto scelle = sceller_fichier_local(*nouvelle, clair);
      protocole::effacer(clair);
      if (donnees::lire_horodatage(chemin) != avant) {
        // Rewritten meanwhile by the store, which seals with the new key.
        restent = true;
        continue;
      }
      if (auto ecrit = donnees::ecrire_fichier_durable_avec_dossiers(chemin, scelle); !ecrit) {
        coffre.journaliser(chemin.string() + " n'a pas pu être rescellé : " + ecrit.error().texte);
        echecs = true;
        continue;
      }
      ++traites;
    }
  }
  // Files still sealed under the old key would not open once it is gone:
  // the change stays open, with both keys kept, until they are re-sealed.
  if (echecs) {
    return std::unexpected(
        ErreurDuSceau{ErreurDuSceau::Genre::Plateforme, "des fichiers n'ont pas pu être rescellés"});
  }
  if (auto ecrit = ecrire_cle_locale(coffre, secret_cle_courante, *nouvelle); !ecrit)
    return std::unexpected(std::move(ecrit.error()));
  if (auto supprime = coffre.supprimer(secret_cle_suivante); !supprime)
    return std::unexpected(std::move(supprime.error()));
  sceau.oublier_cle_precedente();
  return traites;
}

}  // namespace orvath::coeur
