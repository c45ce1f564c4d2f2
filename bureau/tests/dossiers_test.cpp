// The standard folders and the crash-report list, from the environment.

#include <gtest/gtest.h>

#include "bureau/dossiers.hpp"
#include "bureau/plantage.hpp"

namespace orvath::bureau {
namespace {

TEST(Dossiers, SelonLEnvironnement) {
  struct Cas {
    EnvironnementDesDossiers environnement;
    std::optional<DossiersDeDonnees> attendus;
  };
  const Cas cas[] = {
      {{"/home/u", std::nullopt, std::nullopt},
       DossiersDeDonnees{"/home/u/.local/share/orvath", "/home/u/.local/share/orvath/Zerval",
                         "/home/u/.cache/orvath/orvath.log", "/home/u/.local/share/orvath/secrets", false}},
      // Empty XDG variables fall back to the home folder.
      {{"/home/u", "", ""},
       DossiersDeDonnees{"/home/u/.local/share/orvath", "/home/u/.local/share/orvath/Zerval",
                         "/home/u/.cache/orvath/orvath.log", "/home/u/.local/share/orvath/secrets", false}},
      {{"/home/u", "/x/data", "/y/cache"},
       DossiersDeDonnees{"/x/data/orvath", "/x/data/orvath/Zerval", "/y/cache/orvath/orvath.log",
                         "/x/data/orvath/secrets", false}},
      // The XDG variables are used without HOME's help, but HOME must exist.
      {{std::nullopt, "/x/data", "/y/cache"}, std::nullopt},
      // An empty HOME is used as it is.
      {{"", std::nullopt, std::nullopt},
       DossiersDeDonnees{".local/share/orvath", ".local/share/orvath/Zerval", ".cache/orvath/orvath.log",
                         ".local/share/orvath/secrets", false}},
      // Raw bytes, not necessarily text.
      {{"/home/\xff", std::nullopt, std::nullopt},
       DossiersDeDonnees{"/home/\xff/.local/share/orvath", "/home/\xff/.local/share/orvath/Zerval",
                         "/home/\xff/.cache/orvath/orvath.log", "/home/\xff/.local/share/orvath/secrets", false}},
  };
  for (const Cas& c : cas) EXPECT_EQ(dossiers_de_donnees(c.environnement), c.attendus);
}

TEST(Dossiers, DossierPersonnalise) {
  EXPECT_EQ(dossiers_personnalises("/tmp/d"),
            (DossiersDeDonnees{"/tmp/d", "/tmp/d/Zerval", "/tmp/d/orvath.log", "/tmp/d/secrets", true}));
}

TEST(Dossiers, FichiersDePlantage) {
  struct Cas {
    OptionsDeDemarrage options;
    EnvironnementDesDossiers environnement;
    std::optional<std::string> journal;
    std::vector<std::filesystem::path> attendus;
  };
  OptionsDeDemarrage standard;
  OptionsDeDemarrage donnees;
  donnees.donnees = "/tmp/d";
  OptionsDeDemarrage exemple;
  exemple.exemple = true;
  OptionsDeDemarrage exemple_et_donnees = donnees;
  exemple_et_donnees.exemple = true;
  const EnvironnementDesDossiers maison{"/home/u", std::nullopt, std::nullopt};
  const EnvironnementDesDossiers sans_maison{std::nullopt, std::nullopt, "/y"};
  const Cas cas[] = {
      {standard, maison, std::nullopt, {"/home/u/.cache/orvath/orvath.log"}},
      {standard, maison, "/tmp/j", {"/home/u/.cache/orvath/orvath.log", "/tmp/j"}},
      {standard, sans_maison, std::nullopt, {}},
      {standard, sans_maison, "/tmp/j", {"/tmp/j"}},
      {exemple, maison, std::nullopt, {}},
      {exemple, maison, "/tmp/j", {"/tmp/j"}},
      {donnees, sans_maison, std::nullopt, {"/tmp/d/orvath.log"}},
      {exemple_et_donnees, maison, "/tmp/j", {"/tmp/d/orvath.log", "/tmp/j"}},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(liste_de_plantage(journal_du_programme(c.options, c.environnement), c.journal), c.attendus);
  }
}

}  // namespace
}  // namespace orvath::bureau
