// Sealed state files through the store: whole-file writes (seal, write,
// flush, rename, folder flush) and reads (read, open) per second, for a
// 16 KiB file under the local seal.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "coeur/messagerie/sceau_local.hpp"
#include "donnees/magasin.hpp"
#include "tests/soutien/dossier_temporaire.hpp"

namespace {

using orvath::coeur::ErreurDuSceau;
using orvath::coeur::SceauLocal;
using orvath::coeur::SourceDesClesDuStockage;
using orvath::donnees::Magasin;

constexpr std::size_t TAILLE_DU_FICHIER = 16 * 1024;

class CleFixe : public SourceDesClesDuStockage {
 public:
  std::expected<orvath::protocole::Octets, ErreurDuSceau> cle_courante() override {
    return orvath::protocole::Octets(32, 0x42);
  }
  std::expected<std::optional<orvath::protocole::Octets>, ErreurDuSceau> cle_suivante() override {
    return std::nullopt;
  }
};

struct Banc {
  orvath::essais::DossierTemporaire temporaire{"orvath-banc"};
  std::filesystem::path dossier = temporaire.chemin();
  std::shared_ptr<Magasin> magasin;
  std::vector<std::uint8_t> contenu;

  Banc() {
    auto sceau = std::make_shared<SceauLocal>(std::vector<std::filesystem::path>{dossier},
                                              std::make_shared<CleFixe>());
    magasin = std::make_shared<Magasin>(sceau);
    contenu.resize(TAILLE_DU_FICHIER);
    for (std::size_t i = 0; i < contenu.size(); ++i) contenu[i] = static_cast<std::uint8_t>(i * 31);
  }
};

// Files per second of wall-clock time: a write waits on the disk, so the
// processor time alone would overstate it.
void fichiers_par_seconde(benchmark::State& etat, std::chrono::steady_clock::time_point debut) {
  const std::chrono::duration<double> duree = std::chrono::steady_clock::now() - debut;
  if (duree.count() > 0) {
    etat.counters["items_per_second"] =
        benchmark::Counter(static_cast<double>(etat.iterations()) / duree.count());
  }
}

void ecriture_scellee(benchmark::State& etat) {
  Banc banc;
  const auto chemin = banc.dossier / "etat.json";
  const auto debut = std::chrono::steady_clock::now();
  for (auto _ : etat) {
    auto ecrit = banc.magasin->ecrire_fichier(banc.contenu, chemin, false);
    if (!ecrit) {
      etat.SkipWithError(ecrit.error().c_str());
      break;
    }
  }
  fichiers_par_seconde(etat, debut);
}

void lecture_scellee(benchmark::State& etat) {
  Banc banc;
  const auto chemin = banc.dossier / "etat.json";
  if (!banc.magasin->ecrire_fichier(banc.contenu, chemin, false)) {
    etat.SkipWithError("écriture impossible");
    return;
  }
  const auto debut = std::chrono::steady_clock::now();
  for (auto _ : etat) {
    auto lu = banc.magasin->lire_fichier(chemin);
    if (!lu.est_lu() || lu.contenu.size() != TAILLE_DU_FICHIER) {
      etat.SkipWithError("lecture impossible");
      break;
    }
    benchmark::DoNotOptimize(lu.contenu.data());
  }
  fichiers_par_seconde(etat, debut);
}

}  // namespace

BENCHMARK(ecriture_scellee)->Name("magasin/ecriture-scellee/orvath");
BENCHMARK(lecture_scellee)->Name("magasin/lecture-scellee/orvath");

BENCHMARK_MAIN();
