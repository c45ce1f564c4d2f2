// Tints, the community card's summary, the management catalogues, the day
// labels and the deep-link routes.
#include <gtest/gtest.h>

#include "bureau/hote/catalogues_de_gestion.hpp"
#include "bureau/hote/jour_relatif.hpp"
#include "bureau/hote/route_de_lien.hpp"
#include "bureau/hote/teintes.hpp"

namespace orvath::bureau {
namespace {

using donnees::ValeurRequete;

TEST(Teintes, IndexEtSources) {
  EXPECT_EQ(lire_index_avatars(std::string_view("")), 0);
  // h = ((97 x 31) + 98) = 3105 -> 5.
  EXPECT_EQ(lire_index_avatars(std::string_view("ab")), 5);
  // The modulo 65536 applies at every step.
  const std::string long_texte(40, '\xff');
  std::uint32_t h = 0;
  for (unsigned char b : long_texte) h = (h * 31 + b) % 65536;
  EXPECT_EQ(lire_index_avatars(long_texte), h % 10);
  // Base64 identifiers are decoded first, with or without padding.
  EXPECT_EQ(teinte_de_personne("YWI="), palette_des_teintes[5]);
  EXPECT_EQ(teinte_de_personne("YWI"), palette_des_teintes[5]);
  EXPECT_EQ(teinte_de_personne("!"), palette_des_teintes[lire_index_avatars(std::string_view("!"))]);

  const SourceConnue connues[] = {{"id-a", "Club", 0x123456, std::vector<std::uint8_t>{1}},
                                  {"id-b", "Autre", 0x654321, std::nullopt}};
  EXPECT_EQ(teinte_de_source(connues, "ailleurs", "Club"),
            (TeinteDeSource{0x123456, std::vector<std::uint8_t>{1}}));
  EXPECT_EQ(teinte_de_source(connues, "id-b", "?"), (TeinteDeSource{0x654321, std::nullopt}));
  EXPECT_EQ(teinte_de_source(connues, "x", "ab"), (TeinteDeSource{palette_des_teintes[5], std::nullopt}));
  EXPECT_DOUBLE_EQ(rayon_de_pastille(36), 10.0);
}

TEST(CataloguesDeGestion, RubriquesEtIcones) {
  EXPECT_EQ(rubrique_de_gestion("overview").titre, "Vue d'ensemble");
  EXPECT_EQ(rubrique_de_gestion("bans").description,
            "Les membres banni·es, leur raison ; lever un bannissement.");
  EXPECT_EQ(rubrique_de_gestion("welcome").icone, "hand");
  const auto autre = rubrique_de_gestion("Overview");
  EXPECT_EQ(autre.titre, "Réglages");
  EXPECT_EQ(autre.icone, "gear-six");
  EXPECT_EQ(autre.description, "");
  EXPECT_EQ(icone_d_action_de_membre("exclure-temporairement"), "timer");
  EXPECT_EQ(icone_d_action_de_membre("securite"), "shield-check");
  EXPECT_EQ(icone_d_action_de_membre(""), "dots-three");
}

TEST(CataloguesDeGestion, ResumeDeCommunaute) {
  auto r = resume_de_communaute(
      ValeurRequete::objet({{"nom", "ab"}, {"membres", 1}, {"publique", false}}));
  EXPECT_EQ(r.ligne_des_membres(), "1 membres · privée, chiffrée");
  EXPECT_FALSE(r.description);
  EXPECT_EQ(r.indice_de_teinte, 5);

  struct Cas {
    ValeurRequete membres;
    std::int64_t attendu;
  };
  const Cas cas[] = {{ValeurRequete(3.5), 0}, {ValeurRequete(12.0), 0}, {ValeurRequete(-4), -4},
                     {ValeurRequete(std::uint64_t{1} << 63), 0}, {ValeurRequete("12"), 0}};
  for (const auto& c : cas) {
    EXPECT_EQ(resume_de_communaute(ValeurRequete::objet({{"membres", c.membres}})).membres, c.attendu);
  }
  auto complet = resume_de_communaute(ValeurRequete::objet(
      {{"nom", "Club"}, {"membres", 12}, {"publique", true}, {"icone", "AQID"},
       {"id", "YWI="}, {"description", "Ici"}}));
  EXPECT_EQ(complet.ligne_des_membres(), "12 membres · publique");
  EXPECT_EQ(complet.icone, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(complet.description, "Ici");
  EXPECT_EQ(complet.indice_de_teinte, 5);  // from the decoded "id"
  auto mauvais = resume_de_communaute(
      ValeurRequete::objet({{"nom", "ab"}, {"icone", "A"}, {"id", "%%"}}));
  EXPECT_FALSE(mauvais.icone);
  EXPECT_EQ(mauvais.indice_de_teinte, 5);  // the id failed: from the name
  EXPECT_EQ(resume_de_communaute(ValeurRequete(3)).ligne_des_membres(), "0 membres · privée, chiffrée");
}

TEST(JourRelatif, JoursLocaux) {
  // Thursday 2026-03-19 12:00 UTC.
  const std::int64_t midi = 1773921600;
  auto utc = [](std::int64_t) -> std::int64_t { return 0; };
  auto paris = [](std::int64_t) -> std::int64_t { return 3600; };
  struct Cas {
    std::int64_t moment;
    std::int64_t maintenant;
    bool avance;
    const char* attendu;
  };
  const Cas cas[] = {
      {midi + 3600, midi, false, "Aujourd'hui"},
      {midi + 86400, midi, false, "Aujourd'hui"},
      {midi + 400 * 86400, midi, false, "Aujourd'hui"},
      {midi - 12 * 3600 - 60, midi, false, "Hier"},             // 23:59 yesterday
      {midi - 12 * 3600 - 2 * 86400, midi, false, "mardi 17 mars"},  // 00:00 two days ago
      {midi - 17 * 86400, midi, false, "lundi 2 mars"},
      {midi - 365 * 86400, midi, false, "mercredi 19 mars"},
      // 23:30 UTC is already the next local day an hour ahead of UTC.
      {midi + 11 * 3600 + 1800 - 86400, midi + 11 * 3600 + 1800, true, "Hier"},
      {midi - 86400, midi + 11 * 3600 + 1800, true, "mercredi 18 mars"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(c.avance ? jour_relatif(c.moment, c.maintenant, paris)
                       : jour_relatif(c.moment, c.maintenant, utc),
              c.attendu)
        << c.moment;
  }
  EXPECT_EQ(jour_relatif(std::numeric_limits<std::int64_t>::min(), midi, utc), "Aujourd'hui");
  EXPECT_EQ(jour_relatif(midi - 31 * 86400, midi, utc), "lundi 16 février");
  EXPECT_EQ(jour_relatif(midi - 200 * 86400, midi, utc), "dimanche 31 août");
}

TEST(RouteDeLien, Decodage) {
  struct Cas {
    const char* lien;
    std::optional<RouteDeLien> route;
  };
  const Cas cas[] = {
      {"orvath://REGLAGES", OuvrirReglages{}},
      {"orvath://reglages/son?x=1", OuvrirReglages{}},
      {"orvath://reglages?x", OuvrirReglages{}},
      {"orvath://reglages#a", OuvrirReglages{}},
      {"orvath://", SansRoute{}},
      {"orvath://c/abc", LienCommunautes{"orvath://c/abc"}},
      {"ZERVAL://i/x", LienMessages{"ZERVAL://i/x"}},
      {"orvath://ix", SansRoute{}},
      {"zerval://veyla", OuvrirAssistant{}},
      {"orvath://zerval", OuvrirAssistant{}},
      {"orvath://aujourdhui", AllerALaPage{0}},
      {"orvath://pour-vous", AllerALaPage{0}},
      {"orvath://mail", AllerALaPage{6}},
      {"orvath://nouveau-message", NouveauMessage{}},
      {"https://exemple.fr", std::nullopt},
      {"orvath://avec espace", std::nullopt},
  };
  for (const auto& c : cas) EXPECT_EQ(decoder_lien(c.lien), c.route) << c.lien;
}

}  // namespace
}  // namespace orvath::bureau
