// Crash records: the prepared message, the header, the record written in
// place, and child processes that panic, throw without a catch or take a
// fatal signal, each leaving exactly one record.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "bureau/plantage.hpp"
#include "bureau/processus.hpp"
#include "bureau/tests/outils_essai.hpp"
#include "coeur/fil/fil_nomme.hpp"
#include "donnees/texte/motif.hpp"

namespace orvath::bureau {
namespace {

constexpr const char* produit = "Orvath 20261210.1 (1.0.0) (linux x86_64)";

TEST(Plantage, MessagePrepare) {
  const std::string six_cents(600, 'a');
  std::string accents;
  for (int i = 0; i < 500; ++i) accents += "é";
  const struct {
    std::string entree;
    std::string attendu;
  } cas[] = {
      {six_cents, std::string(500, 'a') + "…"},
      {std::string(500, 'b'), std::string(500, 'b')},
      {accents, accents},
      {accents + "x", accents + "…"},
      {"byte index 3 is not a char boundary; it is inside 'é' of `héhé`", "byte index 3 is not a char boundary; it is inside 'é' of "},
      {"byte index 3 is out of range of abc", "byte index 3 is out of range of abc"},
      {"begin <= end (4 <= 2) when slicing `abc`", "begin <= end (4 <= 2) when slicing "},
      {"un `accent` grave", "un `accent` grave"},
      {"trois\nlignes\r\nici", "trois lignes  ici"},
      {"", ""},
  };
  for (const auto& c : cas) EXPECT_EQ(preparer_message_de_plantage(c.entree), c.attendu) << c.entree.substr(0, 40);
}

TEST(Plantage, EnteteExact) {
  EXPECT_EQ(entete_de_plantage("2026-01-02 03:04:05", "le plantage d'essai", {"bureau/programme.cpp", 27, 5}, "main"),
            std::string("2026-01-02 03:04:05 plantage : panique « le plantage d'essai » à bureau/programme.cpp:27:5, "
                        "fil « main », ") + produit);
  EXPECT_NE(entete_de_plantage("t", "m", {}, "f").find(" à ?:0:0, fil « f », "), std::string::npos);
}

// The whole record: header, trace, address block.
const char* motif_du_bloc =
    "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d plantage : panique « @M » à @L, fil « @F », Orvath 20261210\\.1 "
    "\\(1\\.0\\.0\\) \\(linux x86_64\\)\n\\d{4}-[-\\d: ]+ trace :\n(  [ \\d]{3}: 0x[0-9a-f]+[^\n]*\n)+"
    "\\d{4}-[-\\d: ]+ adresses \\(module\\+décalage\\) :\n(  [ \\d]{3}: 0x[0-9a-f]+ ([^ \n]+\\+0x[0-9a-f]+|\\?)\n)+$";

bool bloc_conforme(std::string_view contenu, const std::string& message, const std::string& lieu, const std::string& fil) {
  std::string source = motif_du_bloc;
  for (const auto& [cle, valeur] : {std::pair{"@M", message}, {"@L", lieu}, {"@F", fil}})
    source.replace(source.find(cle), 2, valeur);
  const auto motif = donnees::Motif::compiler(source);
  if (!motif) return false;
  const auto trouve = (*motif)->chercher(contenu);
  return trouve && *trouve && (*trouve)->debut == 0;
}

std::size_t compter(std::string_view texte, std::string_view mot) {
  std::size_t n = 0;
  for (std::size_t i = texte.find(mot); i != std::string_view::npos; i = texte.find(mot, i + 1)) ++n;
  return n;
}

TEST(Plantage, BlocAjouteAChaqueFichier) {
  essai::DossierTemporaire dossier;
  const auto journal = dossier / "orvath.log";
  const auto sous_dossier = dossier / "cree/ici/journal";
  essai::ecrire_fichier(journal, "ligne d'avant\n");
  essai::ecrire_fichier(dossier / "fichier", "");
  // The second file's folder is created (0700); the third cannot be opened
  // and is skipped.
  const std::vector<std::filesystem::path> fichiers{journal, sous_dossier, dossier / "fichier/dessous"};

  auto fil = coeur::lancer_fil("orvath-essai", coeur::pile_par_defaut,
                               [&] { rapport_de_plantage(fichiers, "boum\nbam", {"a.cpp", 1, 2}); });
  ASSERT_TRUE(fil);
  fil->joindre();

  const std::string contenu = essai::lire_fichier(journal);
  ASSERT_TRUE(contenu.starts_with("ligne d'avant\n"));
  EXPECT_TRUE(bloc_conforme(std::string_view(contenu).substr(14), "boum bam", "a\\.cpp:1:2", "orvath-essai")) << contenu;
  EXPECT_NE(contenu.find(" orvath_bureau_tests+0x"), std::string::npos) << "the frames name their module";
  EXPECT_NE(contenu.find("rapport_de_plantage"), std::string::npos) << "the trace names functions";
  EXPECT_TRUE(bloc_conforme(essai::lire_fichier(sous_dossier), "boum bam", "a\\.cpp:1:2", "orvath-essai"));
  EXPECT_EQ(essai::mode_de(sous_dossier), 0600u);
  EXPECT_EQ(essai::mode_de(sous_dossier.parent_path()), 0700u);
  EXPECT_EQ(essai::mode_de(dossier / "cree"), 0700u);
}

TEST(Plantage, ListeFixeeUneSeuleFois) {
  // The list of this test process is set here once, for good.
  EXPECT_EQ(fichiers_de_plantage(), nullptr);
  EXPECT_TRUE(fixer_fichiers_de_plantage({"/un"}));
  EXPECT_FALSE(fixer_fichiers_de_plantage({"/deux"}));
  ASSERT_NE(fichiers_de_plantage(), nullptr);
  EXPECT_EQ(*fichiers_de_plantage(), std::vector<std::filesystem::path>{"/un"});
}

// ---- child processes ----

constexpr const char* variable_du_mode = "ORVATH_ESSAI_PLANTAGE";
constexpr const char* variable_du_dossier = "ORVATH_ESSAI_PLANTAGE_DOSSIER";

volatile bool paniquer_au_fond = true;

[[gnu::noinline]] int descendre(int n) {
  if (n == 0) {
    if (paniquer_au_fond) paniquer("trop profond");
    return 0;
  }
  volatile int garde = n;
  return descendre(n - 1) + garde;
}

// The body of the child: run by the test program started again with only
// this test selected and the mode in its environment (disabled otherwise).
TEST(PlantageEnfant, DISABLED_Provoquer) {
  const char* mode = std::getenv(variable_du_mode);
  const char* dossier = std::getenv(variable_du_dossier);
  ASSERT_TRUE(mode != nullptr && dossier != nullptr) << "only run as a child of the crash tests";
  const std::string m = mode;
  const std::filesystem::path d = dossier;
  if (m != "sans_liste") fixer_fichiers_de_plantage({d / "orvath.log", d / "second/journal.txt"});
  installer_crochet_de_plantage();
  if (m == "paniquer" || m == "sans_liste") paniquer("le\nplantage d'essai");
  if (m == "exception") throw std::runtime_error("une exception que personne n'attrape");
  if (m == "segv") {
    volatile int* nul = nullptr;
    *nul = 1;
  }
  if (m == "fil_sans_nom") {
    std::thread([] { paniquer("dans un fil"); }).join();
  }
  if (m == "fil_nomme") {
    auto f = coeur::lancer_fil("orvath-maitre", coeur::pile_par_defaut, [] { paniquer("dans le maître"); });
    f->joindre();
  }
  if (m == "profond") descendre(400);
  FAIL() << "mode inconnu " << m;
}

struct Enfant {
  SortieDeProcessus sortie;
  std::string journal;
  std::string second;
};

Enfant lancer_enfant(const std::string& mode, const std::filesystem::path& dossier) {
  ::setenv(variable_du_mode, mode.c_str(), 1);
  ::setenv(variable_du_dossier, dossier.c_str(), 1);
  LancementDeProcessus l;
  l.programme = std::filesystem::read_symlink("/proc/self/exe").string();
  // An exception must leave the test body as it would leave the program.
  l.arguments = {"--gtest_filter=PlantageEnfant.DISABLED_Provoquer", "--gtest_also_run_disabled_tests",
                 "--gtest_catch_exceptions=0"};
  auto sortie = executer_processus(l);
  ::unsetenv(variable_du_mode);
  ::unsetenv(variable_du_dossier);
  EXPECT_TRUE(sortie);
  return {sortie.value_or(SortieDeProcessus{}), essai::lire_fichier(dossier / "orvath.log"),
          essai::lire_fichier(dossier / "second/journal.txt")};
}

TEST(Plantage, EnfantsQuiPlantent) {
  const struct {
    const char* mode;
    const char* message;
    const char* lieu;
    const char* fil;
  } cas[] = {
      {"paniquer", "le plantage d'essai", ".*plantage_test\\.cpp:\\d+:\\d+", "main"},
      {"exception", "une exception que personne n'attrape", "\\?:0:0", "main"},
#ifndef __SANITIZE_ADDRESS__
      {"segv", "signal SIGSEGV \\(accès mémoire invalide\\)", "\\?:0:0", "main"},
#endif
      {"fil_sans_nom", "dans un fil", ".*plantage_test\\.cpp:\\d+:\\d+", "ThreadId\\(\\d+\\)"},
      {"fil_nomme", "dans le maître", ".*plantage_test\\.cpp:\\d+:\\d+", "orvath-maitre"},
      {"profond", "trop profond", ".*plantage_test\\.cpp:\\d+:\\d+", "main"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.mode);
    essai::DossierTemporaire dossier;
    const Enfant e = lancer_enfant(c.mode, dossier.chemin());
    EXPECT_FALSE(e.sortie.termine) << "ended by its signal: " << e.sortie.erreurs;
    for (const std::string* contenu : {&e.journal, &e.second}) {
      EXPECT_EQ(compter(*contenu, "plantage : panique"), 1u) << *contenu;
      EXPECT_TRUE(bloc_conforme(*contenu, c.message, c.lieu, c.fil)) << *contenu;
      const std::size_t adresses = compter(contenu->substr(contenu->find("adresses (module")), "\n  ");
      EXPECT_GE(adresses, 3u);
      EXPECT_LE(adresses, 200u);
      if (std::string_view(c.mode) == "profond") {
        EXPECT_EQ(adresses, 200u);
      }
    }
    EXPECT_NE(e.journal.find(" orvath_bureau_tests+0x"), std::string::npos);
    EXPECT_EQ(essai::mode_de(dossier / "orvath.log"), 0600u);
    EXPECT_EQ(essai::mode_de(dossier / "second"), 0700u);
    EXPECT_EQ(essai::mode_de(dossier / "second/journal.txt"), 0600u);
  }
  // No list: nothing is written anywhere, the report still goes to the
  // standard error stream.
  essai::DossierTemporaire dossier;
  const Enfant e = lancer_enfant("sans_liste", dossier.chemin());
  EXPECT_FALSE(e.sortie.termine);
  EXPECT_NE(e.sortie.erreurs.find("a paniqué"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_empty(dossier.chemin()));
}

}  // namespace
}  // namespace orvath::bureau
