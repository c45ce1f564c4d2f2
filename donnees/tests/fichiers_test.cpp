// The file helpers under the store: path components, whole-file reads, the
// atomic durable write and the clean-up of temporaries left by dead writers.
#include "donnees/fichiers.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "tests/soutien/dossier_temporaire.hpp"

namespace orvath::donnees {
namespace {

using orvath::essais::lire_fichier;
using orvath::essais::DossierTemporaire;
using essais::octets_de;
using orvath::essais::ecrire_fichier;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string temporaire_attendu(std::string_view nom, std::uint64_t tirage) {
  return fmt::format(".{}.{}-{:016x}.tmp", nom, ::getpid(), tirage);
}

mode_t mode_de(const std::filesystem::path& chemin) {
  struct stat st {};
  EXPECT_EQ(::stat(chemin.c_str(), &st), 0);
  return st.st_mode & 07777;
}

TEST(CheminsDeFichiers, ComposantsNomEtDossierCommeLaPlateforme) {
  struct Cas {
    const char* chemin;
    std::vector<std::string> composants;
    const char* nom;
    const char* dossier;
  };
  const Cas cas[] = {
      {"a//b/", {"a", "b"}, "b", "a"},
      {"a/b/.", {"a", "b"}, "b", "a"},
      {"a/./b", {"a", "b"}, "b", "a"},
      {"./a", {".", "a"}, "a", "."},
      {".", {"."}, "", "."},
      {"/", {"/"}, "", "."},
      {"", {}, "", "."},
      {"a/..", {"a", ".."}, "", "a"},
      {"/x", {"/", "x"}, "x", "/"},
      {"x", {"x"}, "x", "."},
      {"/d//e///f.json", {"/", "d", "e", "f.json"}, "f.json", "/d/e"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.chemin);
    EXPECT_EQ(composants_du_chemin(c.chemin), c.composants);
    EXPECT_EQ(nom_brut(c.chemin), c.nom);
    EXPECT_EQ(dossier_du_fichier(c.chemin), std::filesystem::path(c.dossier));
  }
}

TEST(LectureDeFichierEntier, LitLesFichiersGrandsEtCeuxSansTailleAnnoncee) {
  DossierTemporaire dossier;
  std::string grand(100'000, '\0');
  for (std::size_t i = 0; i < grand.size(); ++i) grand[i] = static_cast<char>(i * 7);
  ecrire_fichier(dossier / "grand", grand);
  auto lu = lire_octets_fichier(dossier / "grand");
  ASSERT_TRUE(lu);
  EXPECT_EQ(essais::texte_de(*lu), grand);

  // A file whose size the system announces as 0 is still read to its end.
  auto cmdline = lire_octets_fichier("/proc/self/cmdline");
  ASSERT_TRUE(cmdline);
  EXPECT_EQ(essais::texte_de(*cmdline), lire_fichier("/proc/self/cmdline"));
  EXPECT_FALSE(cmdline->empty());

  auto manquant = lire_octets_fichier(dossier / "manquant");
  ASSERT_FALSE(manquant);
  EXPECT_EQ(manquant.error().code, ENOENT);
}

TEST(EcritureDurable, RemplaceLeFichierEntierSansLaisserDeTemporaire) {
  DossierTemporaire dossier;
  const auto chemin = dossier / "etat.json";
  ecrire_fichier(chemin, "ancien contenu bien plus long que le nouveau");
  ASSERT_TRUE(ecrire_octets_fichier(chemin, octets_de("neuf")));
  EXPECT_EQ(lire_fichier(chemin), "neuf");
  EXPECT_EQ(mode_de(chemin), 0600u);
  EXPECT_THAT(dossier.noms(), ElementsAre("etat.json"));

  ASSERT_TRUE(ecrire_octets_fichier(chemin, {}));
  EXPECT_EQ(lire_fichier(chemin), "");
}

TEST(EcritureDurable, CreeLesDossiersManquantsEnMode0700) {
  DossierTemporaire dossier;
  const auto chemin = dossier / "a/b/c/etat.json";
  ASSERT_TRUE(ecrire_fichier_durable_avec_dossiers(chemin, octets_de("x")));
  EXPECT_EQ(lire_fichier(chemin), "x");
  EXPECT_EQ(mode_de(dossier / "a"), 0700u);
  EXPECT_EQ(mode_de(dossier / "a/b/c"), 0700u);
}

TEST(EcritureDurable, LeTemporaireEstCreeExclusivementSousSonNom) {
  DossierTemporaire dossier;
  const auto chemin = dossier / "etat.json";
  ecrire_fichier(chemin, "ancien");
  const std::uint64_t tirage = 0xff;
  const std::string temporaire = temporaire_attendu("etat.json", tirage);
  ecrire_fichier(dossier / temporaire, "à quelqu'un d'autre");

  auto ecrit = ecrire_octets_fichier(chemin, octets_de("neuf"), [] { return std::uint64_t{0xff}; });
  ASSERT_FALSE(ecrit);
  EXPECT_EQ(ecrit.error().code, EEXIST);
  // Neither the target nor the name that someone else holds was touched.
  EXPECT_EQ(lire_fichier(chemin), "ancien");
  EXPECT_EQ(lire_fichier(dossier / temporaire), "à quelqu'un d'autre");

  // With a free name the same write goes through.
  ASSERT_TRUE(ecrire_octets_fichier(chemin, octets_de("neuf"), [] { return std::uint64_t{1}; }));
  EXPECT_EQ(lire_fichier(chemin), "neuf");
}

TEST(EcritureDurable, UnEchecLaisseLAncienFichierEtAucunTemporaire) {
  DossierTemporaire dossier;
  struct Cas {
    const char* nom;
    std::filesystem::path chemin;
    int code;
  };
  ecrire_fichier(dossier / "fichier", "pas un dossier");
  std::filesystem::create_directory(dossier / "dossier");
  ecrire_fichier(dossier / "dossier/dedans", "garde");
  const Cas cas[] = {
      // The rename is refused: a folder lies at the target.
      {"renommage", dossier / "dossier", EISDIR},
      // The folder is a file: nothing can be created in it.
      {"dossier qui est un fichier", dossier / "fichier/etat.json", ENOTDIR},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    auto ecrit = ecrire_octets_fichier(c.chemin, octets_de("neuf"));
    ASSERT_FALSE(ecrit);
    EXPECT_EQ(ecrit.error().code, c.code);
    EXPECT_EQ(ecrit.error().texte, std::system_category().message(c.code));
  }
  EXPECT_THAT(dossier.noms(), ElementsAre("dossier", "fichier"));
  EXPECT_EQ(lire_fichier(dossier / "dossier/dedans"), "garde");
  EXPECT_EQ(lire_fichier(dossier / "fichier"), "pas un dossier");
}

TEST(TemporairesAbandonnes, ReconnaitLaFormeDesNomsTemporaires) {
  struct Cas {
    const char* nom;
    std::optional<std::int64_t> pid;
  };
  const Cas cas[] = {
      {".etat.json.1234-00000000000000ff.tmp", 1234},
      {"..5-0123456789abcdef.tmp", 5},
      {".etat.json.1234-00000000000000FF.tmp", std::nullopt},
      {".etat.json.1234-0000000000000ff.tmp", std::nullopt},
      {".etat.json.-00000000000000ff.tmp", std::nullopt},
      {".etat.json.12a4-00000000000000ff.tmp", std::nullopt},
      {"etat.json.1234-00000000000000ff.tmp", std::nullopt},
      {".etat.json.1234-00000000000000ff.tm", std::nullopt},
      {".brouillon.tmp", std::nullopt},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(processus_du_temporaire(c.nom), c.pid);
  }
}

TEST(TemporairesAbandonnes, NeRetireQueCeuxDesProcessusDisparus) {
  DossierTemporaire dossier;
  pid_t enfant = ::fork();
  ASSERT_GE(enfant, 0);
  if (enfant == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(enfant, nullptr, 0), enfant);

  const std::string mort = fmt::format(".etat.json.{}-00000000000000aa.tmp", enfant);
  const std::string moi = fmt::format(".etat.json.{}-00000000000000bb.tmp", ::getpid());
  const std::string parent = fmt::format(".etat.json.{}-00000000000000cc.tmp", ::getppid());
  for (const auto& nom : {mort, moi, parent, std::string(".brouillon.tmp"), std::string("etat.json")}) {
    ecrire_fichier(dossier / nom, "x");
  }
  EXPECT_EQ(retirer_temporaires_abandonnes(dossier.chemin()), 1u);
  EXPECT_FALSE(std::filesystem::exists(dossier / mort));
  EXPECT_EQ(dossier.noms().size(), 4u);
}

}  // namespace
}  // namespace orvath::donnees
