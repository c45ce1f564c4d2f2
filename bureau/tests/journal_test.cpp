// The process-wide log: filter directives, line format, the "--journal"
// file and the colours.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "bureau/journal.hpp"
#include "bureau/tests/outils_essai.hpp"

namespace orvath::bureau {
namespace {

using spdlog::level::level_enum;
namespace niveau = spdlog::level;

TEST(FiltreDuJournal, NiveauxParCible) {
  struct Cas {
    std::string_view filtre;
    std::vector<std::pair<std::string_view, level_enum>> niveaux;
    std::size_t erreurs;
  };
  const Cas cas[] = {
      {"warn", {{"orvath", niveau::warn}, {"orvath::crochet", niveau::warn}}, 0},
      {"INFO", {{"orvath", niveau::info}}, 0},
      {"", {{"orvath", niveau::err}}, 0},
      {"off", {{"orvath", niveau::off}}, 0},
      // A target alone: everything for it, nothing for the others.
      {"orvath::crochet", {{"orvath::crochet", niveau::trace}, {"orvath", niveau::off}}, 0},
      {"info,orvath::crochet=trace",
       {{"orvath", niveau::info}, {"orvath::crochet", niveau::trace}, {"orvath::coeur", niveau::info}}, 0},
      // The longest matching prefix wins, whatever the order.
      {"orvath::crochet=error,orvath=debug",
       {{"orvath::crochet", niveau::err}, {"orvath::coeur::ecrans", niveau::debug}, {"autre", niveau::off}}, 0},
      {"orvath=debug,orvath=trace", {{"orvath", niveau::trace}}, 0},
      // Invalid directives are skipped and reported; the rest stands.
      {"orvath=bavard,debug", {{"orvath", niveau::debug}}, 1},
      {"a=b=c, =info ,warn", {{"orvath", niveau::warn}}, 2},
      {" , ,", {{"orvath", niveau::err}}, 0},
  };
  for (const Cas& c : cas) {
    const FiltreDuJournal filtre = analyser_filtre(c.filtre);
    EXPECT_EQ(filtre.erreurs.size(), c.erreurs) << c.filtre;
    for (const auto& [cible, attendu] : c.niveaux) EXPECT_EQ(filtre.niveau_de(cible), attendu) << c.filtre << " " << cible;
    EXPECT_FALSE(filtre.motif) << c.filtre;
  }
  const FiltreDuJournal avec_motif = analyser_filtre("info/porte : .*");
  EXPECT_EQ(avec_motif.motif, "porte : .*");
  EXPECT_EQ(avec_motif.niveau_de("orvath"), niveau::info);
}

TEST(FormatDuJournal, Lignes) {
  EXPECT_EQ(ligne_du_journal(niveau::warn, "orvath", "le verrou", false), "[WARN  orvath] le verrou\n");
  EXPECT_EQ(ligne_du_journal(niveau::err, "orvath::crochet", "x", false), "[ERROR orvath::crochet] x\n");
  EXPECT_EQ(ligne_du_journal(niveau::info, "o", "", false), "[INFO  o] \n");
  EXPECT_EQ(ligne_du_journal(niveau::debug, "o", "a\nb\nc", false), "[DEBUG o] a\n    b\n    c\n");
  EXPECT_EQ(ligne_du_journal(niveau::trace, "o", "t", false), "[TRACE o] t\n");
  EXPECT_EQ(ligne_du_journal(niveau::warn, "o", "m", true), "\x1b[2m[\x1b[0m\x1b[33mWARN \x1b[0m o\x1b[2m]\x1b[0m m\n");
}

TEST(StyleDuJournal, Valeurs) {
  EXPECT_EQ(style_du_journal("always"), StyleDuJournal::toujours);
  EXPECT_EQ(style_du_journal("never"), StyleDuJournal::jamais);
  EXPECT_EQ(style_du_journal("Always"), StyleDuJournal::automatique);
  EXPECT_EQ(style_du_journal(std::nullopt), StyleDuJournal::automatique);
}

class JournalInstalle : public ::testing::Test {
 protected:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
    lecture_ = fds[0];
    ecriture_ = fds[1];
  }
  void TearDown() override {
    installer_journal({});
    ::close(lecture_);
    ::close(ecriture_);
  }
  // What reached the stand-in for the standard error stream.
  std::string erreurs() {
    std::string texte;
    char tampon[4096];
    for (ssize_t n; (n = ::read(lecture_, tampon, sizeof tampon)) > 0;) texte.append(tampon, static_cast<std::size_t>(n));
    return texte;
  }
  ReglagesDuJournal reglages(std::optional<std::string> filtre, std::optional<std::string> style = "never",
                             std::optional<std::filesystem::path> fichier = std::nullopt) {
    return {std::move(filtre), std::move(style), std::move(fichier), ecriture_};
  }

  essai::DossierTemporaire dossier;
  int lecture_ = -1;
  int ecriture_ = -1;
};

TEST_F(JournalInstalle, FiltreParDefautEtCibles) {
  installer_journal(reglages(std::nullopt));
  journal().info("pas vue");
  journal().warn("vue {}", 1);
  journal("orvath::crochet").error("aussi");
  journal("orvath::crochet").debug("non");
  EXPECT_EQ(erreurs(), "[WARN  orvath] vue 1\n[ERROR orvath::crochet] aussi\n");

  // A new filter applies to the loggers already made.
  installer_journal(reglages("orvath::crochet=debug"));
  journal().error("coupée");
  journal("orvath::crochet").debug("montrée");
  EXPECT_EQ(erreurs(), "[DEBUG orvath::crochet] montrée\n");
}

TEST_F(JournalInstalle, ErreursDuFiltreEtMotif) {
  installer_journal(reglages("info,orvath=bavard/^porte"));
  EXPECT_EQ(erreurs(), "journal : directive illisible « orvath=bavard », ignorée\n");
  journal().info("porte : lien");
  journal().info("autre chose, porte");
  journal().warn("porte fermée");
  EXPECT_EQ(erreurs(), "[INFO  orvath] porte : lien\n[WARN  orvath] porte fermée\n");

  installer_journal(reglages("warn/(["));
  EXPECT_NE(erreurs().find("journal : motif invalide"), std::string::npos);
  journal().warn("sans motif");
  EXPECT_EQ(erreurs(), "[WARN  orvath] sans motif\n");
}

TEST_F(JournalInstalle, FichierVideAuDemarrage) {
  const auto fichier = dossier / "journal.txt";
  essai::ecrire_fichier(fichier, "ancien contenu\n");
  installer_journal(reglages("info", "always", fichier));
  journal().info("nouvelle");
  journal("orvath::crochet").warn("deux\nlignes");
  EXPECT_EQ(essai::lire_fichier(fichier),
            "\x1b[2m[\x1b[0m\x1b[32mINFO \x1b[0m orvath\x1b[2m]\x1b[0m nouvelle\n"
            "\x1b[2m[\x1b[0m\x1b[33mWARN \x1b[0m orvath::crochet\x1b[2m]\x1b[0m deux\n    lignes\n");
  EXPECT_EQ(erreurs(), "");

  // Automatic style: a file is no terminal.
  installer_journal(reglages("info", std::nullopt, fichier));
  journal().info("sans couleur");
  EXPECT_EQ(essai::lire_fichier(fichier), "[INFO  orvath] sans couleur\n");
}

TEST_F(JournalInstalle, FichierImpossibleResteSurLErreurStandard) {
  installer_journal(reglages("warn", "never", dossier / "absent/journal.txt"));
  journal().warn("toujours là");
  EXPECT_EQ(erreurs(), "[WARN  orvath] toujours là\n");
  EXPECT_FALSE(std::filesystem::exists(dossier / "absent"));
}

}  // namespace
}  // namespace orvath::bureau
