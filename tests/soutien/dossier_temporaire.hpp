#pragma once
// A fresh folder for one test, created exclusively (mode 0700) in the
// system's temporary folder and removed with everything in it when the
// object goes; and the small file helpers that tests share.
//
//   essais::DossierTemporaire dossier;
//   essais::ecrire_fichier(dossier / "a/etat.json", "{}");
//   EXPECT_EQ(essais::lire_fichier(dossier / "a/etat.json"), "{}");
//
// Its path is canonical, so that paths the code under test resolves compare
// equal to the ones the test builds.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvath::essais {

class DossierTemporaire {
 public:
  // A folder "<prefixe>-XXXXXX"; aborts the test program when none can be
  // made (the machine cannot run any test then).
  explicit DossierTemporaire(std::string_view prefixe = "orvath-essai");
  ~DossierTemporaire();
  DossierTemporaire(const DossierTemporaire&) = delete;
  DossierTemporaire& operator=(const DossierTemporaire&) = delete;

  const std::filesystem::path& chemin() const { return chemin_; }
  std::filesystem::path operator/(const std::filesystem::path& nom) const { return chemin_ / nom; }

  // Writes the file `nom` inside the folder, creating its folders; its path.
  std::filesystem::path ecrire(const std::filesystem::path& nom, std::string_view contenu = "x") const;
  // Creates the folder `nom` (and its parents) inside the folder; its path.
  std::filesystem::path dossier(const std::filesystem::path& nom) const;
  // The names in the folder (not below it), sorted.
  std::vector<std::string> noms() const;

 private:
  std::filesystem::path chemin_;
};

// The whole file, or the empty text when it cannot be read.
std::string lire_fichier(const std::filesystem::path& chemin);
// Replaces the file with `contenu` (not atomically: a test's fixture).
void ecrire_fichier(const std::filesystem::path& chemin, std::string_view contenu);

inline std::vector<std::uint8_t> octets_de(std::string_view texte) { return {texte.begin(), texte.end()}; }
inline std::string texte_de(const std::vector<std::uint8_t>& octets) { return {octets.begin(), octets.end()}; }

}  // namespace orvath::essais
