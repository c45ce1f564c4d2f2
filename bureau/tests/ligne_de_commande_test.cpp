// The command-line scanner: option lookup, value rules, numbers, the
// settings rubric and sheet, test switches and deep links.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "bureau/ligne_de_commande.hpp"

namespace orvath::bureau {
namespace {

LigneDeCommande lire(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "/usr/bin/orvath");
  return analyser_ligne_de_commande(arguments);
}

TEST(LigneDeCommande, SansArgumentToutEstAbsent) {
  const LigneDeCommande ligne = analyser_ligne_de_commande(std::vector<std::string>{"orvath"});
  EXPECT_EQ(ligne.options, OptionsDeDemarrage{});
  EXPECT_EQ(ligne.drapeaux, DrapeauxDEssai{});
  EXPECT_FALSE(ligne.journal);
  EXPECT_FALSE(ligne.essai_plantage);
  EXPECT_EQ(analyser_ligne_de_commande(std::vector<std::string>{}).options, OptionsDeDemarrage{});
}

TEST(LigneDeCommande, ValeursDesOptions) {
  struct Cas {
    std::vector<std::string> arguments;
    std::optional<PageDeDepart> page;
    RubriqueDeReglages rubrique;
    FeuilleDeReglages feuille;
  };
  const Cas cas[] = {
      {{"--page", "messages"}, PageDeDepart::messages, RubriqueDeReglages::non_demandee, FeuilleDeReglages::aucune},
      {{"--page", "Messages"}, std::nullopt, RubriqueDeReglages::non_demandee, FeuilleDeReglages::aucune},
      {{"--page", "pour-vous"}, PageDeDepart::pour_vous, RubriqueDeReglages::non_demandee, FeuilleDeReglages::aucune},
      // A value that begins with "--" is no value; the next option still counts.
      {{"--page", "--reglages"}, std::nullopt, RubriqueDeReglages::sans_rubrique, FeuilleDeReglages::aucune},
      {{"--reglages"}, std::nullopt, RubriqueDeReglages::sans_rubrique, FeuilleDeReglages::aucune},
      {{"--reglages", "memoire"}, std::nullopt, RubriqueDeReglages::sans_rubrique, FeuilleDeReglages::memoire},
      {{"--reglages", "licences"}, std::nullopt, RubriqueDeReglages::sans_rubrique, FeuilleDeReglages::licences},
      {{"--reglages", "apropos"}, std::nullopt, RubriqueDeReglages::apropos, FeuilleDeReglages::aucune},
      {{"--reglages", "veyla"}, std::nullopt, RubriqueDeReglages::veyla, FeuilleDeReglages::aucune},
      {{"--reglages", "Sons"}, std::nullopt, RubriqueDeReglages::sans_rubrique, FeuilleDeReglages::aucune},
      // The first occurrence counts, even when a later one has a good value.
      {{"--page", "code", "--page", "mail"}, PageDeDepart::code, RubriqueDeReglages::non_demandee,
       FeuilleDeReglages::aucune},
      {{"--page", "--page", "mail"}, std::nullopt, RubriqueDeReglages::non_demandee, FeuilleDeReglages::aucune},
      // The program's own path is scanned too.
      {{"x", "--page"}, std::nullopt, RubriqueDeReglages::non_demandee, FeuilleDeReglages::aucune},
  };
  for (const Cas& c : cas) {
    const auto ligne = lire(c.arguments);
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    EXPECT_EQ(ligne.options.page, c.page);
    EXPECT_EQ(ligne.options.rubrique_reglages, c.rubrique);
    EXPECT_EQ(ligne.options.feuille_reglages, c.feuille);
  }
}

TEST(LigneDeCommande, TextesEtValeursCourtes) {
  const auto ligne = lire({"--conversation", "Anne_et__Paul", "--gestes", "a_b-c", "--theme", "-", "--musique", "",
                           "--ilot", "_x_", "--module", "notes", "--appel", "video", "--feuille", "f"});
  const OptionsDeDemarrage& o = ligne.options;
  EXPECT_EQ(o.conversation, "Anne et  Paul");
  EXPECT_EQ(o.gestes, "a b-c");
  EXPECT_EQ(o.theme, "-");
  EXPECT_EQ(o.musique, "");
  EXPECT_EQ(o.ilot, "_x_");  // only the two named options read "_" as a space
  EXPECT_EQ(o.module, "notes");
  EXPECT_EQ(o.appel, "video");
  EXPECT_EQ(o.feuille, "f");
}

TEST(LigneDeCommande, InterrupteursEtModes) {
  const auto tout = lire({"--prives", "--musique-apple", "--sans-ilot", "--accueil", "--migration", "--session",
                          "--moins-d-animations", "--clair", "--sombre", "--inconnue", "-v"});
  EXPECT_TRUE(tout.options.prives);
  EXPECT_TRUE(tout.options.musique_apple);
  EXPECT_TRUE(tout.options.sans_ilot);
  EXPECT_TRUE(tout.options.accueil);
  EXPECT_TRUE(tout.options.migration);
  EXPECT_TRUE(tout.options.arriere_plan);
  EXPECT_TRUE(tout.options.moins_d_animations);
  EXPECT_EQ(tout.options.mode, ModeDeCouleur::sombre);  // wins over "--clair"
  EXPECT_TRUE(lire({"--arriere-plan"}).options.arriere_plan);

  const auto veyla = lire({"--veyla", "prete"});
  EXPECT_TRUE(veyla.options.veyla);
  EXPECT_TRUE(veyla.options.veyla_prete);
  const auto veyla_clair = lire({"--veyla", "--clair"});
  EXPECT_TRUE(veyla_clair.options.veyla);
  EXPECT_FALSE(veyla_clair.options.veyla_prete);
  EXPECT_EQ(veyla_clair.options.mode, ModeDeCouleur::clair);
  EXPECT_FALSE(lire({"--veyla", "Prete"}).options.veyla_prete);
}

TEST(LigneDeCommande, EntierDesCommunautesExemple) {
  const std::pair<std::vector<std::string>, std::optional<std::uint64_t>> cas[] = {
      {{"--exemple-communautes", "12"}, 12},
      {{"--exemple-communautes", "+12"}, 12},
      {{"--exemple-communautes", "18446744073709551615"}, std::numeric_limits<std::uint64_t>::max()},
      {{"--exemple-communautes", "18446744073709551616"}, std::nullopt},
      {{"--exemple-communautes", "-3"}, std::nullopt},
      {{"--exemple-communautes", "+"}, std::nullopt},
      {{"--exemple-communautes", "++1"}, std::nullopt},
      {{"--exemple-communautes", "1a"}, std::nullopt},
      {{"--exemple-communautes", " 1"}, std::nullopt},
      {{"--exemple-communautes", ""}, std::nullopt},
      {{"--exemple-communautes"}, std::nullopt},
  };
  for (const auto& [arguments, attendu] : cas) {
    EXPECT_EQ(lire(arguments).options.communautes_exemple, attendu) << testing::PrintToString(arguments);
  }
}

TEST(LigneDeCommande, ReelsDeLaTaille) {
  constexpr float infini = std::numeric_limits<float>::infinity();
  const std::pair<std::string, std::optional<float>> cas[] = {
      {"1e3", 1000.0f}, {"1E3", 1000.0f},  {"+2.5", 2.5f},     {"-0.25", -0.25f}, {"800", 800.0f},
      {".5", 0.5f},     {"3.", 3.0f},      {"1e+2", 100.0f},   {"inf", infini},   {"-Infinity", -infini},
      {"INF", infini},  {"1e60", infini},  {"-1e60", -infini}, {"1e-60", 0.0f},   {"abc", std::nullopt},
      {"", std::nullopt}, {"1,5", std::nullopt}, {" 1", std::nullopt}, {"0x10", std::nullopt},
      {"nan(1)", std::nullopt}, {"e3", std::nullopt}, {"1e", std::nullopt}, {"+-1", std::nullopt},
  };
  for (const auto& [texte, attendu] : cas) {
    const auto ligne = lire({"--largeur", texte, "--hauteur", texte});
    EXPECT_EQ(ligne.options.largeur, attendu) << texte;
    EXPECT_EQ(ligne.options.hauteur, attendu) << texte;
  }
  for (const std::string texte : {"nan", "NaN", "-nan"}) {
    const auto largeur = lire({"--largeur", texte}).options.largeur;
    ASSERT_TRUE(largeur) << texte;
    EXPECT_TRUE(std::isnan(*largeur)) << texte;
  }
}

TEST(LigneDeCommande, RelaisSeulementAvecSesDeuxMoities) {
  EXPECT_FALSE(lire({"--relais", "http://127.0.0.1:8080"}).options.relais);
  EXPECT_FALSE(lire({"--relais-cle", "AAAA"}).options.relais);
  EXPECT_FALSE(lire({"--relais", "http://127.0.0.1:8080", "--relais-cle", "--exemple"}).options.relais);
  const auto ligne = lire({"--relais-cle", "AAAA", "--relais", "http://127.0.0.1:8080"});
  ASSERT_TRUE(ligne.options.relais);
  EXPECT_EQ(ligne.options.relais->first, "http://127.0.0.1:8080");
  EXPECT_EQ(ligne.options.relais->second, "AAAA");
}

TEST(LigneDeCommande, DrapeauxDEssai) {
  struct Cas {
    std::vector<std::string> arguments;
    DrapeauxDEssai attendus;
  };
  const Cas cas[] = {
      {{"--exemple"}, {true, true, false, true}},
      {{"--exemple", "--vrai-micro"}, {true, false, false, true}},
      {{"--donnees", "/d"}, {false, true, false, false}},
      // The switch counts even without its value.
      {{"--donnees"}, {false, true, false, false}},
      {{"--capture"}, {true, true, true, true}},
      {{"--capture", "--vrai-micro"}, {true, false, true, true}},
      {{"--camera-factice"}, {true, false, false, false}},
      {{"--position-factice"}, {false, false, false, true}},
  };
  for (const Cas& c : cas) EXPECT_EQ(lire(c.arguments).drapeaux, c.attendus) << testing::PrintToString(c.arguments);
}

TEST(LigneDeCommande, JournalEtPlantageDEssai) {
  EXPECT_EQ(lire({"--journal", "/tmp/j"}).journal, "/tmp/j");
  EXPECT_FALSE(lire({"--journal", "--exemple"}).journal);
  EXPECT_FALSE(lire({"--essai-plantage"}).essai_plantage);
  EXPECT_FALSE(lire({"--essai-plantage", "--donnees"}).essai_plantage);
  EXPECT_TRUE(lire({"--essai-plantage", "--donnees", "/d"}).essai_plantage);
  EXPECT_EQ(lire({"--donnees", "/d"}).options.donnees, "/d");
}

TEST(LigneDeCommande, PremierLienProfond) {
  const auto ligne = lire({"--page", "orvath://c/1", "zerval://i/2", "ORVATH://c/3"});
  // A deep link may also be an option's value; the first one counts.
  EXPECT_EQ(ligne.options.lien, "orvath://c/1");
  EXPECT_EQ(ligne.options.page, std::nullopt);
  EXPECT_FALSE(analyser_ligne_de_commande(std::vector<std::string>{"orvath://c/1"}).options.lien)
      << "the program's own path is not a link";
  EXPECT_EQ(lire({"x", "Zerval://i/2"}).options.lien, "Zerval://i/2");
}

TEST(LienProfond, Regles) {
  const std::pair<std::string, bool> cas[] = {
      {"orvath://", true},
      {"zerval://x", true},
      {"OrVaTh://c/abc?x=1#y", true},
      {"orvath:/", false},
      {"orvath//x", false},
      {"https://orvath.example", false},
      {"orvath://a b", false},
      {"orvath://a\tb", false},
      {"orvath://a\nb", false},
      {"orvath://a\x7f", false},
      {"orvath://a\xc2\x85", false},          // U+0085
      {"orvath://a\xc2\xa0", false},          // no-break space
      {"orvath://a\xe2\x80\x83", false},      // em space
      {"orvath://a\xe2\x80\xa8", false},      // line separator
      {"orvath://a\xe3\x80\x80", false},      // ideographic space
      {"orvath://\xc3\xa9t\xc3\xa9", true},   // letters beyond ASCII
      {"orvath://\xe2\x80\x8b", true},        // zero-width space is not white space
      {"orvath://\xff", false},               // not UTF-8
      {"orvath://\xc3", false},               // cut short
      {"orvath://\xed\xa0\x80", false},       // a surrogate
      {std::string("orvath://a\0b", 12), false},
  };
  for (const auto& [texte, attendu] : cas) EXPECT_EQ(est_lien_profond(texte), attendu) << testing::PrintToString(texte);

  std::string long_lien = "orvath://" + std::string(2048 - 9, 'a');
  EXPECT_TRUE(est_lien_profond(long_lien));
  long_lien += 'a';
  EXPECT_FALSE(est_lien_profond(long_lien));
}

TEST(PageDeDepart, NomsExacts) {
  EXPECT_EQ(page_de_depart("communautes"), PageDeDepart::communautes);
  EXPECT_EQ(page_de_depart("traduire"), PageDeDepart::traduire);
  EXPECT_EQ(page_de_depart("espaces"), PageDeDepart::espaces);
  EXPECT_EQ(page_de_depart("pour_vous"), std::nullopt);
  EXPECT_EQ(page_de_depart("mail "), std::nullopt);
}

}  // namespace
}  // namespace orvath::bureau
