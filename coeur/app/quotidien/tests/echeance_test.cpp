// The helpers of the due-date reader: cutting a pattern out of a phrase,
// cleaning the title, and reading quarters, months, parts of the day,
// numbers and the next date of a day of a month.

#include "coeur/app/quotidien/echeance.hpp"

#include <gtest/gtest.h>

#include "coeur/app/commun/tests/outils_codecs.hpp"

namespace orvath::coeur::quotidien {
namespace {

using essais::unix_utc;

TEST(Echeance, ExtraireUnMotif) {
  std::string phrase = "appeler demain Paul";
  auto groupes = extraire_motif(phrase, R"(\s+(DEMAIN)\b)");
  ASSERT_TRUE(groupes);
  EXPECT_EQ((*groupes)[0], " demain");
  EXPECT_EQ((*groupes)[1], "demain");
  EXPECT_EQ(phrase, "appeler  Paul");
  EXPECT_EQ(nettoyer_titre(phrase), "Appeler Paul");

  std::string date = "rendre les livres le 12 mars 2025 à la médiathèque";
  auto jour = extraire_motif(date, R"(le (\d{1,2}) (\p{L}+)(?: (\d{4}))?(?: à (\d+)h)?)");
  ASSERT_TRUE(jour);
  ASSERT_EQ(jour->size(), 5u);
  EXPECT_EQ(commun::entier_de_capture(*jour, 1), 12);
  EXPECT_EQ(mois_par_nom(*(*jour)[2]), 3u);
  EXPECT_EQ(commun::entier_de_capture(*jour, 3), 2025);
  EXPECT_FALSE((*jour)[4]);
  EXPECT_EQ(date, "rendre les livres   à la médiathèque");

  std::string inchangee = "rien ici";
  EXPECT_FALSE(extraire_motif(inchangee, R"(\d+)"));
  EXPECT_FALSE(extraire_motif(inchangee, "(non ferm"));
  EXPECT_EQ(inchangee, "rien ici");
}

TEST(Echeance, NettoyerLeTitre) {
  struct Cas {
    std::string_view texte, titre;
  };
  const Cas cas[] = {
      {"  acheter du pain pour  ", "Acheter du pain"},
      {"payer le loyer pour", "Payer le loyer"},
      {"payer le loyer, avant", "Payer le loyer"},
      {"payer le loyer ,  AU PLUS TARD", "Payer le loyer"},
      {"rendre le livre à la", "Rendre le livre à la"},  // "la" is no connector
      {"finir le dossier de pour d'ici", "Finir le dossier"},
      {"pour", "Pour"},
      {", de", ""},
      {"  ", ""},
      {"écrire\tà\nLéa", "Écrire à Léa"},
      {"voir le médecin a", "Voir le médecin"},
      {"appeler Abe", "Appeler Abe"},
  };
  for (const auto& c : cas) EXPECT_EQ(nettoyer_titre(c.texte), c.titre) << c.texte;
}

TEST(Echeance, QuartsDHeure) {
  struct Cas {
    std::string_view mots;
    std::uint32_t heure, minutes;
  };
  const Cas cas[] = {{"et quart", 9, 15},        {"ET DEMIE du matin", 9, 30},
                     {"et demi", 9, 30},         {"moins le quart", 8, 45},
                     {"moins quart", 8, 45},     {"et", 9, 7},
                     {"", 9, 7},                 {"pile", 9, 7},
                     {"Moins", 8, 45}};
  for (const auto& c : cas) {
    std::uint32_t heure = 9, minutes = 7;
    lire_quart_d_heure(c.mots, heure, minutes);
    EXPECT_EQ(heure, c.heure) << c.mots;
    EXPECT_EQ(minutes, c.minutes) << c.mots;
  }
  std::uint32_t minuit = 0, minutes = 0;
  lire_quart_d_heure("moins le quart", minuit, minutes);
  EXPECT_EQ(minuit, 23u);
  EXPECT_EQ(minutes, 45u);
}

TEST(Echeance, MoisEtMomentsDuJour) {
  const std::pair<std::string_view, std::optional<std::uint32_t>> mois[] = {
      {"janvier", 1}, {"Février", 2}, {"FEVRIER", 2}, {"mars", 3},     {"Août", 8},
      {"AOUT", 8},    {"aout", 8},    {"DÉCEMBRE", 12}, {"decembre", 12}, {"sept", std::nullopt},
      {"juil", std::nullopt}, {"", std::nullopt}};
  for (const auto& [mot, numero] : mois) EXPECT_EQ(mois_par_nom(mot), numero) << mot;
  const std::pair<std::string_view, std::optional<std::uint32_t>> moments[] = {
      {"matin", 9}, {"Midi", 12}, {"aprem", 14}, {"APRÈM", 14}, {"apres-midi", 14},
      {"Après-midi", 14}, {"soir", 19}, {"soirée", std::nullopt}, {"nuit", std::nullopt}};
  for (const auto& [mot, heure] : moments) EXPECT_EQ(heure_du_moment(mot), heure) << mot;
  EXPECT_EQ(lire_nombre("-12"), -12);
  EXPECT_FALSE(lire_nombre("12 "));
}

TEST(Echeance, ProchaineDateDuJour) {
  // Asked on 14 March 2024 at 10:00 local in UTC+1.
  constexpr std::int64_t decalage = 3600;
  const double maintenant = unix_utc(2024, 3, 14, 9);
  auto minuit_local = [](int annee, unsigned mois, unsigned jour) {
    return unix_utc(annee, mois, jour) - decalage;
  };
  struct Cas {
    std::uint32_t jour, mois;
    std::optional<std::int64_t> annee;
    std::optional<double> date;
  };
  const Cas cas[] = {
      {14, 3, std::nullopt, minuit_local(2025, 3, 14)},  // today's midnight has passed
      {15, 3, std::nullopt, minuit_local(2024, 3, 15)},
      {1, 1, std::nullopt, minuit_local(2025, 1, 1)},
      {29, 2, std::nullopt, minuit_local(2028, 2, 29)},  // the next leap year within four
      {31, 4, std::nullopt, std::nullopt},
      {30, 2, std::nullopt, std::nullopt},
      {0, 3, std::nullopt, std::nullopt},
      {1, 0, std::nullopt, std::nullopt},
      {1, 13, std::nullopt, std::nullopt},
      {1, 1, 2020, minuit_local(2020, 1, 1)},  // a given past year stays
      {29, 2, 2023, std::nullopt},
      {29, 2, 2024, minuit_local(2024, 2, 29)},
      {31, 12, 1600, minuit_local(1600, 12, 31)},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(prochaine_date_du_jour(c.jour, c.mois, c.annee, decalage, maintenant), c.date)
        << c.jour << "/" << c.mois;
  }
  // Just before local midnight on 31 December the local year is still the old one.
  const double saint_sylvestre = unix_utc(2024, 12, 31, 22, 59);  // 23:59 local
  EXPECT_EQ(prochaine_date_du_jour(31, 12, std::nullopt, decalage, saint_sylvestre),
            minuit_local(2025, 12, 31));
  EXPECT_EQ(prochaine_date_du_jour(1, 1, std::nullopt, decalage, saint_sylvestre),
            minuit_local(2025, 1, 1));
  // West of Greenwich, 09:59 UTC on 31 December is still 30 December.
  EXPECT_EQ(prochaine_date_du_jour(31, 12, std::nullopt, -36000, unix_utc(2024, 12, 31, 9, 59)),
            unix_utc(2024, 12, 31) + 36000);
}

TEST(Echeance, ChercherUnMot) {
  static constexpr std::pair<std::string_view, int> jours[] = {
      {"lundi", 1}, {"mardi", 2}, {"mercredi", 3}, {"mardi", 9}};
  EXPECT_EQ(chercher_mot<int>(jours, Captures{std::string("MARDI prochain"), std::string("MARDI")}), 2);
  EXPECT_EQ(chercher_mot<int>(jours, Captures{std::string("x"), std::string("dimanche")}), std::nullopt);
  EXPECT_EQ(chercher_mot<int>(jours, Captures{std::string("x"), std::nullopt}), std::nullopt);
}

}  // namespace
}  // namespace orvath::coeur::quotidien
