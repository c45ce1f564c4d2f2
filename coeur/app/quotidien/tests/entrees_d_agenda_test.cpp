// Agenda entries of a period: meeting links, places, colours, overlap and
// the appointment lines.

#include "coeur/app/quotidien/entrees_d_agenda.hpp"

#include <gtest/gtest.h>

#include "coeur/app/commun/tests/outils_codecs.hpp"

namespace orvath::coeur::quotidien {
namespace {

using essais::unix_utc;
using essais::uuid;
constexpr double de_2001 = 978307200.0;

TEST(EntreesDAgenda, LiensDeReunion) {
  struct Cas {
    std::string_view lieu;
    std::optional<std::string_view> lien;
  };
  const Cas cas[] = {
      {"https://us02web.zoom.us/j/85012345678?pwd=abc).", "https://us02web.zoom.us/j/85012345678?pwd=abc"},
      {"Salle 3 (https://zoom.us/my/durand)", "https://zoom.us/my/durand"},
      {"<https://zoom.us/w/991>,", "https://zoom.us/w/991"},
      {"https://zoom.us/s/123", std::nullopt},
      {"Visio : https://meet.google.com/abc-defg-hij; merci", "https://meet.google.com/abc-defg-hij"},
      {"https://teams.microsoft.com/l/meetup-join/19%3ameeting_x%40thread.v2/0?context=%7b%7d",
       "https://teams.microsoft.com/l/meetup-join/19%3ameeting_x%40thread.v2/0?context=%7b%7d"},
      {"https://teams.live.com/meet/9876543210", "https://teams.live.com/meet/9876543210"},
      {"https://acme.webex.com/acme/j.php?MTID=m1234", "https://acme.webex.com/acme/j.php?MTID=m1234"},
      {"https://acme.webex.com/meet/jdurand", "https://acme.webex.com/meet/jdurand"},
      {"https://acme.webex.com/join/jdurand", "https://acme.webex.com/join/jdurand"},
      {"https://acme.webex.com/webappng/sites/x", std::nullopt},
      {"https://whereby.com/famille.", "https://whereby.com/famille"},
      {"https://facetime.apple.com/join#v=1&p=AbC", "https://facetime.apple.com/join#v=1&p=AbC"},
      {"HTTPS://ZOOM.US/J/42", "HTTPS://ZOOM.US/J/42"},
      {"http://zoom.us/j/42", std::nullopt},
      {"https://example.com/meet/x", std::nullopt},
      {"'https://meet.google.com/x' et https://zoom.us/j/2", "https://meet.google.com/x"},
      {"12 rue de la Paix", std::nullopt},
  };
  for (const auto& c : cas) {
    auto lien = lien_de_reunion(c.lieu);
    if (c.lien) {
      EXPECT_EQ(lien, std::string(*c.lien)) << c.lieu;
    } else {
      EXPECT_FALSE(lien) << c.lieu << " -> " << lien.value_or("");
    }
  }
}

TEST(EntreesDAgenda, LieuAffichable) {
  struct Cas {
    std::optional<std::string> lieu;
    std::optional<std::string> affiche;
  };
  const Cas cas[] = {
      {std::nullopt, std::nullopt},
      {"  \t\n\xC2\xA0", std::nullopt},
      {"12 rue de la Paix\n75002 Paris", "12 rue de la Paix, 75002 Paris"},
      {" 12 rue de la Paix  \r\n   75002 Paris \n\nFrance ", "12 rue de la Paix, 75002 Paris, France"},
      {"Salle B  2e étage", "Salle B  2e étage"},
      {"https://zoom.us/j/1).", std::nullopt},
      {"Chez Léa, voir http://plan.example", std::nullopt},
      {"Chez Léa (HTTPS://x)", "Chez Léa (HTTPS://x)"},
  };
  for (const auto& c : cas) EXPECT_EQ(lieu_affichable(c.lieu), c.affiche) << c.lieu.value_or("(absent)");
}

Evenement evenement(std::string titre, double debut_unix, double fin_unix, bool journee = false,
                    OctetsUuid espace = uuid(0x5E)) {
  Evenement e;
  static std::uint8_t suivant = 0x60;
  e.id = uuid(++suivant);
  e.space = espace;
  e.title = std::move(titre);
  e.start = debut_unix - de_2001;
  e.end = fin_unix - de_2001;
  e.all_day = journee;
  return e;
}

std::vector<std::pair<OctetsUuid, Evenement>> paires(const std::vector<Evenement>& es) {
  std::vector<std::pair<OctetsUuid, Evenement>> p;
  for (const auto& e : es) p.emplace_back(e.id, e);
  return p;
}

TEST(EntreesDAgenda, ChevauchementCouleurEtCle) {
  const double jour = unix_utc(2024, 3, 12), lendemain = jour + 86400;
  OctetsUuid espace{};
  espace[3] = 0x07;
  espace[9] = 0x01;  // 7 ^ 1 = 6, row 1
  const auto es = paires({evenement("veille", jour - 3600, jour + 3600, false, espace),
                          evenement("fini à minuit", jour - 3600, jour),
                          evenement("demain", lendemain, lendemain + 60),
                          evenement("tôt", jour + 60, jour + 120, true)});
  auto entrees = entrees_d_agenda(es, jour, lendemain);
  ASSERT_EQ(entrees.size(), 2u);
  EXPECT_EQ(entrees[0].titre, "veille");
  EXPECT_EQ(entrees[0].couleur, (std::vector<double>{0.35, 0.78, 0.98}));
  EXPECT_EQ(entrees[0].cle, "zerval:" + donnees::uuid_en_texte(es[0].second.id));
  EXPECT_EQ(entrees[0].debut, jour - 3600);
  EXPECT_EQ(entrees[1].titre, "tôt");
  EXPECT_TRUE(entrees[1].journee);
  EXPECT_EQ(couleur_de_l_espace(uuid(0x5E)), (std::vector<double>{1.0, 0.42, 0.6}));  // row 0
  OctetsUuid rang4{};
  rang4[3] = 0x04;
  EXPECT_EQ(couleur_de_l_espace(rang4), (std::vector<double>{0.72, 0.55, 1.0}));
  EXPECT_EQ(elements_de_la_periode(es, espace, jour, lendemain).size(), 1u);
  EXPECT_EQ(elements_de_la_periode(es, uuid(0x5E), jour, lendemain).size(), 1u);

  std::vector<EntreeDAgenda> fournies = {{"a", {}, {}, {}, {}, jour - 10, jour, false},
                                         {"b", {}, {}, {}, {}, lendemain - 1, lendemain + 5, false}};
  auto choisies = entrees_de_la_periode_fournies(fournies, jour, lendemain);
  ASSERT_EQ(choisies.size(), 1u);
  EXPECT_EQ(choisies[0].titre, "b");
}

TEST(EntreesDAgenda, RendezVousDAujourdhui) {
  // UTC+1; now is 10:00 local.
  constexpr std::int64_t decalage = 3600;
  const double maintenant = unix_utc(2024, 3, 12, 9);
  const double debut = unix_utc(2024, 3, 11, 23), fin = debut + 86400;
  const auto es = paires({
      evenement("Dentiste", maintenant + 30, maintenant + 1800),
      evenement("Réunion", maintenant + 90 * 60, maintenant + 120 * 60, false, uuid(0x11)),
      evenement("Vacances", debut, fin, true),
      evenement("Appel", maintenant - 600, maintenant + 600),
      evenement("Inconnu", maintenant + 3600, maintenant + 3660, false, uuid(0x99)),
  });
  EntreeDAgenda fournie{"Dentiste", std::nullopt, "Cabinet\nRDC", std::vector<double>{0.1, 0.2, 0.3},
                        "appareil:1", maintenant + 30, maintenant + 1800, false};
  const EntreeDAgenda fournies[] = {fournie};
  const EspaceDuJour espaces[] = {{uuid(0x5E), "Famille"}, {uuid(0x11), "Travail"}};
  const ContexteDeLaPeriode contexte{es, fournies, espaces};
  auto lignes = rendez_vous_de_la_periode(contexte, decalage, maintenant, ModeDeLaPeriode::Aujourdhui,
                                          debut, fin);
  ASSERT_EQ(lignes.size(), 6u);
  // Sorted by start; at equal starts the request's entry comes first.
  EXPECT_EQ(lignes[0].titre, "Vacances");
  EXPECT_EQ(lignes[0].heures, "Journée");
  EXPECT_EQ(lignes[0].quand, "Journée");
  EXPECT_FALSE(lignes[0].en_cours);
  EXPECT_EQ(lignes[1].titre, "Appel");
  EXPECT_EQ(lignes[1].quand, "en cours");
  EXPECT_TRUE(lignes[1].en_cours);
  EXPECT_EQ(lignes[1].heures, "09:50 – 10:10");
  EXPECT_EQ(lignes[2].titre, "Dentiste");
  EXPECT_EQ(lignes[2].couleur, (std::vector<double>{0.1, 0.2, 0.3}));  // the request's entry
  EXPECT_EQ(lignes[2].lieu, "Cabinet, RDC");
  EXPECT_EQ(lignes[2].quand, "dans 1 min");
  EXPECT_EQ(lignes[2].partage, "Famille");  // matches the agenda's own "Dentiste"
  EXPECT_EQ(lignes[3].titre, "Dentiste");
  EXPECT_EQ(lignes[3].couleur, (std::vector<double>{1.0, 0.42, 0.6}));
  EXPECT_EQ(lignes[4].titre, "Inconnu");
  EXPECT_EQ(lignes[4].quand, "dans 1 h 00");
  EXPECT_EQ(lignes[4].partage, "Partagé");
  EXPECT_EQ(lignes[5].titre, "Réunion");
  EXPECT_EQ(lignes[5].quand, "dans 1 h 30");
  EXPECT_EQ(lignes[5].partage, "Travail");
  EXPECT_EQ(lignes[5].debut, maintenant + 90 * 60 - de_2001);
  EXPECT_EQ(lignes[5].fin, maintenant + 120 * 60 - de_2001);

  // At the start it is going on; after its end it still reads "en cours"
  // but is no longer going on.
  auto au_debut = rendez_vous_de_la_periode(contexte, decalage, maintenant + 30,
                                            ModeDeLaPeriode::Aujourdhui, debut, fin);
  EXPECT_EQ(au_debut[2].quand, "en cours");
  EXPECT_TRUE(au_debut[2].en_cours);
  auto apres = rendez_vous_de_la_periode(contexte, decalage, maintenant + 1800,
                                         ModeDeLaPeriode::Aujourdhui, debut, fin);
  EXPECT_EQ(apres[2].quand, "en cours");
  EXPECT_FALSE(apres[2].en_cours);
}

TEST(EntreesDAgenda, RendezVousPlusTard) {
  const double maintenant = unix_utc(2024, 3, 12, 9);
  const double debut = unix_utc(2024, 3, 13), fin = unix_utc(2024, 3, 20);
  const auto es = paires({evenement("Cinéma", unix_utc(2024, 3, 13, 20), unix_utc(2024, 3, 13, 22)),
                          evenement("Concert", unix_utc(2024, 3, 19, 20, 5), unix_utc(2024, 3, 19, 23))});
  const ContexteDeLaPeriode contexte{es, {}, {}};
  auto lignes = rendez_vous_de_la_periode(contexte, 0, maintenant, ModeDeLaPeriode::PlusTard, debut, fin);
  ASSERT_EQ(lignes.size(), 2u);
  EXPECT_EQ(lignes[0].quand, "Demain");
  EXPECT_EQ(lignes[0].partage, "Partagé");
  EXPECT_FALSE(lignes[0].en_cours);
  EXPECT_EQ(lignes[1].quand, "Mardi 19 mars");
  EXPECT_EQ(lignes[1].heures, "20:05 – 23:00");
}

}  // namespace
}  // namespace orvath::coeur::quotidien
