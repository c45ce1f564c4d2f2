// Crash blocks: their first line, their two frame sections, and the files
// they go to.

#include <gtest/gtest.h>

#include "bureau/plantage.hpp"
#include "bureau/tests/outils_essai.hpp"
#include "coeur/fil/fil_nomme.hpp"
#include "coeur/service_de_version.hpp"
#include "donnees/texte/motif.hpp"

namespace orvath::bureau {
namespace {

TEST(Plantage, EnteteDuBloc) {
  const std::string entete =
      entete_de_plantage("2026-01-02 03:04:05", "le plantage d'essai", {"bureau/programme.cpp", 27, 5}, "main");
  EXPECT_TRUE(entete.starts_with("2026-01-02 03:04:05 plantage : panique « le plantage d'essai » à "
                                 "bureau/programme.cpp:27:5, fil « main », Orvath " +
                                 std::string(coeur::version_du_programme)))
      << entete;
  EXPECT_EQ(entete.find('\n'), std::string::npos);
  EXPECT_NE(entete_de_plantage("t", "m", {}, "f").find(" à ?:0:0, fil « f »"), std::string::npos);
}

TEST(Plantage, BlocAjouteAChaqueFichier) {
  essai::DossierTemporaire dossier;
  const auto journal = dossier / "orvath.log";
  const auto sous_dossier = dossier / "cree/ici/journal";
  essai::ecrire_fichier(journal, "ligne d'avant\n");
  essai::ecrire_fichier(dossier / "fichier", "");
  // The second file's folder is created; the third cannot be opened and
  // is skipped.
  const std::vector<std::filesystem::path> fichiers{journal, sous_dossier, dossier / "fichier/dessous"};

  auto fil = coeur::lancer_fil("orvath-essai", coeur::pile_par_defaut,
                               [&] { rapport_de_plantage(fichiers, "boum", {"a.cpp", 1, 2}); });
  ASSERT_TRUE(fil);
  fil->joindre();
  rapport_de_plantage({journal}, "encore", {"b.cpp", 3, 4});

  const std::string contenu = essai::lire_fichier(journal);
  ASSERT_TRUE(contenu.starts_with("ligne d'avant\n"));
  const auto bloc = donnees::Motif::compiler(
      "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d plantage : panique « boum » à a\\.cpp:1:2, fil « orvath-essai », "
      "Orvath [^\n]+\n trace :\n(  +\\d+: [^\n]+\n)+ adresses \\(module\\+décalage\\) :\n(  +\\d+: [^\n]+\\+0x[0-9a-f]+\n)+");
  ASSERT_TRUE(bloc) << bloc.error();
  const auto trouve = (*bloc)->chercher(std::string_view(contenu).substr(14));
  ASSERT_TRUE(trouve && *trouve) << contenu;
  EXPECT_NE(contenu.find("panique « encore » à b.cpp:3:4, fil « main »"), std::string::npos);
  EXPECT_NE(contenu.find("/orvath_bureau_tests+0x"), std::string::npos) << "the frames name their module";
  EXPECT_NE(essai::lire_fichier(sous_dossier).find("panique « boum »"), std::string::npos);
}

TEST(Plantage, ListeFixeeUneSeuleFois) {
  // The list of this test process is set here once, for good.
  EXPECT_EQ(fichiers_de_plantage(), nullptr);
  EXPECT_TRUE(fixer_fichiers_de_plantage({"/un"}));
  EXPECT_FALSE(fixer_fichiers_de_plantage({"/deux"}));
  ASSERT_NE(fichiers_de_plantage(), nullptr);
  EXPECT_EQ(*fichiers_de_plantage(), std::vector<std::filesystem::path>{"/un"});
}

}  // namespace
}  // namespace orvath::bureau
