// Start at login and the settings' small services: the autostart entry
// (names, arguments, the older entry, an Exec line that desktop-file-validate
// accepts for a path with a space and a "%"), the temporary entries, their
// clearing that never follows a link nor touches another user's entry,
// folder sizes, the short date in a time zone far east, readable sizes and
// relative dates.

#include "bureau/coeur/ouverture_a_la_session.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>

#include "bureau/coeur/date_relative.hpp"
#include "bureau/coeur/glu_des_reglages.hpp"
#include "bureau/processus.hpp"
#include "bureau/tests/outils_essai.hpp"
#include "coeur/app/bureau/taille_lisible.hpp"
#include "tests/soutien/absent.hpp"

namespace orvath::bureau {
namespace {

namespace fs = std::filesystem;

struct Ouverture {
  essai::DossierTemporaire dossier;
  std::optional<fs::path> donnees;
  fs::path programme = "/opt/orvath/bin/orvath";
  EnvironnementDOuverture env() {
    EnvironnementDOuverture e;
    e.maison = [this] { return std::optional<fs::path>(dossier.chemin()); };
    e.variable_home = [this] { return std::optional<std::string>(dossier.chemin().string()); };
    e.programme = [this]() -> std::expected<fs::path, std::string> { return programme; };
    e.donnees_imposees = [this] { return donnees; };
    return e;
  }
  fs::path autostart(std::string_view nom) const { return dossier.chemin() / ".config/autostart" / nom; }
};

TEST(OuvertureALaSession, EntreeNormaleEtAncienneEntree) {
  Ouverture o;
  fs::create_directories(o.autostart(""));
  essai::ecrire_fichier(o.autostart("orvath.desktop"), "[Desktop Entry]\n");
  EXPECT_TRUE(ouverture_a_la_session_active(o.env())) << "the older entry alone reads as on";

  ASSERT_TRUE(definir_ouverture_a_la_session(true, o.env()));
  EXPECT_EQ(essai::lire_fichier(o.autostart("Orvath.desktop")),
            "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Orvath\nComment=Orvath startup script\n"
            "Exec=/opt/orvath/bin/orvath --session\nStartupNotify=false\nTerminal=false");
  EXPECT_FALSE(fs::exists(o.autostart("orvath.desktop")));
  EXPECT_TRUE(ouverture_a_la_session_active(o.env()));

  essai::ecrire_fichier(o.autostart("orvath.desktop"), "[Desktop Entry]\n");
  ASSERT_TRUE(definir_ouverture_a_la_session(false, o.env()));
  EXPECT_FALSE(fs::exists(o.autostart("Orvath.desktop")));
  EXPECT_FALSE(fs::exists(o.autostart("orvath.desktop")));
  EXPECT_FALSE(ouverture_a_la_session_active(o.env()));
  ASSERT_TRUE(definir_ouverture_a_la_session(false, o.env())) << "nothing to remove is no error";
}

TEST(OuvertureALaSession, CopieDEssaiSurSonDossier) {
  Ouverture o;
  o.donnees = o.dossier.chemin() / "données d'essai";
  fs::create_directories(o.autostart(""));
  essai::ecrire_fichier(o.autostart("orvath.desktop"), "[Desktop Entry]\n");
  EXPECT_FALSE(ouverture_a_la_session_active(o.env())) << "the older entry is not looked at";
  EXPECT_EQ(ancienne_entree_d_ouverture(o.env()), std::nullopt);
  ASSERT_TRUE(definir_ouverture_a_la_session(true, o.env()));
  const std::string texte = essai::lire_fichier(o.autostart("Orvath-essai-zori.desktop"));
  EXPECT_NE(texte.find("\nName=Orvath-essai-zori\n"), std::string::npos);
  EXPECT_NE(texte.find("\nExec=/opt/orvath/bin/orvath --session --donnees \"" + o.donnees->string() + "\"\n"),
            std::string::npos)
      << texte;
  EXPECT_TRUE(fs::exists(o.autostart("orvath.desktop"))) << "neither read nor removed";
  ASSERT_TRUE(definir_ouverture_a_la_session(false, o.env()));
  EXPECT_TRUE(fs::exists(o.autostart("orvath.desktop")));
}

TEST(OuvertureALaSession, ErreursDuProgrammeEtDuDossierPersonnel) {
  Ouverture o;
  auto sans_maison = o.env();
  sans_maison.maison = [] { return std::optional<fs::path>(); };
  EXPECT_EQ(definir_ouverture_a_la_session(true, sans_maison).error(), "le dossier personnel est introuvable");
  EXPECT_FALSE(ouverture_a_la_session_active(sans_maison));
  auto sans_programme = o.env();
  sans_programme.programme = []() -> std::expected<fs::path, std::string> { return std::unexpected("Permission non accordée"); };
  EXPECT_EQ(definir_ouverture_a_la_session(true, sans_programme).error(), "Permission non accordée");
  auto sans_home = o.env();
  sans_home.variable_home = [] { return std::optional<std::string>(); };
  EXPECT_EQ(ancienne_entree_d_ouverture(sans_home), std::nullopt);
}

TEST(OuvertureALaSession, LigneExecCitee) {
  struct Cas {
    std::string programme;
    std::vector<std::string> arguments;
    std::string ligne;
  };
  const Cas cas[] = {
      {"/usr/bin/orvath", {"--session"}, "/usr/bin/orvath --session"},
      {"/home/léa/mes apps/orvath", {"--session"}, "\"/home/léa/mes apps/orvath\" --session"},
      {"/opt/100%/orvath", {"--session"}, "/opt/100%%/orvath --session"},
      {"/a/b", {"--donnees", "/x/\"q\" $HOME `c` \\ d"}, "/a/b --donnees \"/x/\\\\\"q\\\\\" \\\\$HOME \\\\`c\\\\` \\\\\\\\ d\""},
      {"/a/b", {""}, "/a/b \"\""},
  };
  for (const Cas& c : cas) EXPECT_EQ(ligne_exec(c.programme, c.arguments), c.ligne) << c.programme;
}

// The entry of a program whose path holds a space and a "%" passes the
// desktop-file tools' validation.
TEST(OuvertureALaSession, LEntreeEstValideSelonDesktopFileValidate) {
  Ouverture o;
  o.programme = "/opt/Mes Programmes/100% orvath/orvath";
  o.donnees = "/home/léa/données \"test\"";
  ASSERT_TRUE(definir_ouverture_a_la_session(true, o.env()));
  const fs::path entree = o.autostart("Orvath-essai-zori.desktop");
  auto r = executer_processus({"desktop-file-validate", {entree.string()}, std::nullopt, true});
  if (!r) {
    ORVATH_ABSENT() << "desktop-file-validate manque : scripts/installer-dependances";
  }
  ASSERT_TRUE(r->termine);
  EXPECT_EQ(r->statut, 0) << r->sortie << r->erreurs;
  EXPECT_EQ(r->sortie.find("error"), std::string::npos) << r->sortie;
}

TEST(GluDesReglages, EntreesTemporairesEtLeurNettoyage) {
  essai::DossierTemporaire tmp;
  essai::DossierTemporaire ailleurs;
  const fs::path t = tmp.chemin();
  fs::create_directories(t / "orvath-cache/sous/dossier");
  essai::ecrire_fichier(t / "orvath-cache/sous/dossier/f", "12345");
  essai::ecrire_fichier(t / "orvath-fichier", "abc");
  essai::ecrire_fichier(t / "orvath-maj-1.2", "x");
  essai::ecrire_fichier(t / "orvath", "x");
  essai::ecrire_fichier(t / "autre", "x");
  // A link to a folder outside (another user's "home"), and one inside a
  // folder of ours: neither is followed.
  fs::create_directories(ailleurs.chemin() / "maison");
  essai::ecrire_fichier(ailleurs.chemin() / "maison/canari", "vivant");
  fs::create_directory_symlink(ailleurs.chemin() / "maison", t / "orvath-x");
  fs::create_directory_symlink(ailleurs.chemin() / "maison", t / "orvath-cache/lien");

  auto entrees = entrees_temporaires(t);
  std::vector<std::string> noms;
  for (const auto& e : entrees) noms.push_back(e.filename());
  std::sort(noms.begin(), noms.end());
  EXPECT_EQ(noms, (std::vector<std::string>{"orvath-cache", "orvath-fichier", "orvath-x"}));
  const std::uint64_t lien = fs::read_symlink(t / "orvath-cache/lien").string().size();
  EXPECT_EQ(taille_du_dossier(t / "orvath-cache"), 5u + lien) << "a link counts its own size";
  EXPECT_EQ(taille_des_caches(t), (5u + lien) + 3u + 6u) << "the temporary entries themselves are followed";

  bool etranger = false;
  if (::geteuid() == 0) {
    fs::create_directory(t / "orvath-etranger");
    essai::ecrire_fichier(t / "orvath-etranger/f", "x");
    etranger = ::chown((t / "orvath-etranger").c_str(), 65534, 65534) == 0;
    entrees = entrees_temporaires(t);
  }
  vider_les_entrees_temporaires(entrees);
  EXPECT_EQ(essai::lire_fichier(ailleurs.chemin() / "maison/canari"), "vivant");
  EXPECT_FALSE(fs::exists(fs::symlink_status(t / "orvath-x")));
  EXPECT_FALSE(fs::exists(t / "orvath-cache"));
  EXPECT_FALSE(fs::exists(t / "orvath-fichier"));
  EXPECT_TRUE(fs::exists(t / "orvath-maj-1.2"));
  EXPECT_TRUE(fs::exists(t / "orvath"));
  EXPECT_TRUE(fs::exists(t / "autre"));
  if (etranger) {
    EXPECT_TRUE(fs::exists(t / "orvath-etranger/f")) << "another user's entry is left";
  }
  EXPECT_EQ(taille_du_dossier(t / "absent"), 0u);
}

TEST(GluDesReglages, DateCourteDansUnFuseauALEst) {
  const char* avant = std::getenv("TZ");
  const std::optional<std::string> ancien = avant ? std::optional<std::string>(avant) : std::nullopt;
  ::setenv("TZ", "Pacific/Kiritimati", 1);
  ::tzset();
  struct Cas {
    double date;
    std::string texte;
  };
  const Cas cas[] = {
      {0, "1 janv. 2001"},              // 2001-01-01 00:00 UTC is 14:00 there
      {1.7e12, "15 nov. 2023"},         // milliseconds since 1970
      {794'966'400.5, "12 mars 2026"},  // seconds since 2001, the fraction dropped
      {-15.0 * 3600, "31 déc. 2000"},   // 2000-12-31 09:00 UTC is 23:00 there
      {std::nan(""), "1 janv. 2001"},
      {1e300, ""},
  };
  for (const Cas& c : cas) EXPECT_EQ(date_courte(c.date), c.texte) << c.date;
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  EXPECT_EQ(date_courte(0), "1 janv. 2001");
  EXPECT_EQ(date_courte(-1), "31 déc. 2000") << "west of the new year in UTC";
  EXPECT_EQ(date_relative(1'700'000'000, 1'700'000'000 + 60), "22:13");
  EXPECT_EQ(date_relative(1'700'000'000, 1'700'000'000 + 86'400), "Hier");
  EXPECT_EQ(date_relative(1'700'000'000, 1'700'000'000 + 3 * 86'400), "mardi");
  EXPECT_EQ(date_relative(1'700'000'000, 1'700'000'000 + 20 * 86'400), "14 nov.");
  EXPECT_EQ(date_relative(1'700'000'000, 1'700'000'000 + 90 * 86'400), "14 nov.");
  if (ancien) {
    ::setenv("TZ", ancien->c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

TEST(GluDesReglages, TaillesLisibles) {
  struct Cas {
    std::int64_t octets;
    std::string texte;
  };
  const Cas cas[] = {{0, "0 octet"},         {1, "1 octet"},     {2, "2 octets"},       {999, "999 octets"},
                     {1000, "1,0 Ko"},       {1500, "1,5 Ko"},   {9'949, "9,9 Ko"},     {10'000, "10 Ko"},
                     {999'499, "999 Ko"},    {999'999, "1000 Ko"}, {1'000'000, "1,0 Mo"}, {12'345'678, "12 Mo"},
                     {3'200'000'000, "3,2 Go"}, {5'000'000'000'000'000, "5000 To"}};
  for (const Cas& c : cas) EXPECT_EQ(coeur::bureau::taille_lisible(c.octets), c.texte) << c.octets;
}

}  // namespace
}  // namespace orvath::bureau
