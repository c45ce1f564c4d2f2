// Announcements: the queue bound, community events, message answers and
// the task's end.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "bureau/coeur/annonces.hpp"

namespace orvath::bureau {
namespace {

using donnees::ValeurRequete;

TEST(Annonces, LaFileGardeLesCinquanteDernieres) {
  FileDesAnnonces file;
  std::vector<Annonce> a(60);
  for (std::size_t i = 0; i < a.size(); ++i) a[i].titre = std::to_string(i);
  file.ajouter_annonces(std::move(a));
  auto restes = file.prendre();
  ASSERT_EQ(restes.size(), 50u);
  EXPECT_EQ(restes.front().titre, "10");
  EXPECT_EQ(restes.back().titre, "59");
  EXPECT_TRUE(file.prendre().empty());
}

TEST(Annonces, EvenementsDeCommunaute) {
  TableDesIdentifiants table;
  int adresses = 0;
  AdresseDuMembre adresse = [&](const auto&, const auto& cle) {
    ++adresses;
    auto a = cle;
    a.resize(48, 0xAA);
    return a;
  };
  EvenementDeCommunaute salon{.titre = "t", .corps = "c", .auteur = "Léa",
                              .nom_de_communaute = "", .nom_de_salon = "general",
                              .communaute = {1}, .de_salon = true, .salon = {2},
                              .cle_de_membre = {}, .mention = true};
  auto a = annonce_d_evenement(salon, table, adresse);
  EXPECT_EQ(a.genre, 2u);
  EXPECT_EQ(a.titre, "Léa vous a mentionné·e dans #general");
  EXPECT_EQ(a.texte, "c");
  EXPECT_FALSE(a.marque);
  EXPECT_EQ(*table.identifiant_en_texte(a.poignee_salon), std::vector<std::uint8_t>(salon.salon.begin(), salon.salon.end()));
  salon.nom_de_communaute = "Club";
  EXPECT_EQ(annonce_d_evenement(salon, table, adresse).titre,
            "Léa vous a mentionné·e dans Club • #general");
  salon.mention = false;
  EXPECT_EQ(annonce_d_evenement(salon, table, adresse).titre, "t");

  EvenementDeCommunaute membre = salon;
  membre.de_salon = false;
  membre.cle_de_membre = std::vector<std::uint8_t>(32, 7);
  auto m = annonce_d_evenement(membre, table, adresse);
  EXPECT_EQ(m.genre, 3u);
  EXPECT_EQ(table.identifiant_en_texte(m.poignee)->size(), 48u);
  membre.cle_de_membre = std::vector<std::uint8_t>(16, 7);
  EXPECT_EQ(annonce_d_evenement(membre, table, adresse).genre, 0u);
  EXPECT_EQ(adresses, 1);
}

TEST(Annonces, MessagesAAnnoncer) {
  TableDesIdentifiants table;
  auto reponse = ValeurRequete::objet(
      {{"annonces",
        ValeurRequete::tableau(
            {ValeurRequete::objet({{"conversation", "11111111-2222-3333-4444-555555555555"},
                                   {"mention", true}, {"sousTitre", "Famille"},
                                   {"nom", "Paul"}, {"corps", "à table"}, {"titre", "T"}}),
             ValeurRequete::objet({{"conversation", "11111111-2222-3333-4444-555555555555"},
                                   {"mention", false}, {"sousTitre", "Famille"},
                                   {"nom", "Paul"}, {"corps", "à table"}, {"titre", "T"}}),
             ValeurRequete::objet({{"conversation", "pas un uuid"}, {"titre", "x"}}),
             ValeurRequete(3)})}});
  auto a = annonces_des_messages(reponse, table);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].genre, 1u);
  EXPECT_EQ(a[0].titre, "Famille");
  EXPECT_EQ(a[0].texte, "Paul : à table");
  EXPECT_EQ(a[1].titre, "T");
  EXPECT_EQ(a[1].texte, "à table");
  EXPECT_EQ(a[0].poignee, a[1].poignee);
  EXPECT_TRUE(annonces_des_messages(ValeurRequete::objet({{"erreur", "x"}}), table).empty());
}

struct SourceDEssai : SourceDesAnnonces {
  std::vector<EvenementDeCommunaute> evenements;
  bool empoisonne = false;
  ValeurRequete reponse = ValeurRequete::objet({{"erreur", "hors ligne"}});
  TableDesIdentifiants table;
  std::optional<std::vector<EvenementDeCommunaute>> prendre_evenements() override {
    if (empoisonne) return std::nullopt;
    return std::exchange(evenements, {});
  }
  ValeurRequete executer_requete(const std::string& nom, const ValeurRequete& a) override {
    EXPECT_EQ(nom, "messages.aAnnoncer");
    EXPECT_EQ(a, ValeurRequete::objet());
    return reponse;
  }
  TableDesIdentifiants& identifiants() override { return table; }
  std::vector<std::uint8_t> adresse_du_membre(const std::array<std::uint8_t, 16>&,
                                              const std::vector<std::uint8_t>& c) override {
    return c;
  }
};

TEST(Annonces, CycleEtFinDeLaTache) {
  auto source = std::make_shared<SourceDEssai>();
  source->evenements.push_back({.titre = "nouveau", .corps = "b", .auteur = "", .nom_de_communaute = "",
                                .nom_de_salon = {}, .communaute = {}, .de_salon = false, .salon = {},
                                .cle_de_membre = {}, .mention = false});
  FileDesAnnonces file;
  int reveils = 0;
  // The error answer gives no message announcement; the community one
  // still goes out.
  EXPECT_TRUE(cycle_d_annonces(*source, file, [&] { ++reveils; }));
  EXPECT_EQ(reveils, 1);
  EXPECT_EQ(file.prendre().size(), 1u);
  EXPECT_TRUE(cycle_d_annonces(*source, file, [&] { ++reveils; }));
  EXPECT_EQ(reveils, 1);  // nothing to announce: no wake-up

  int attentes = 0;
  std::weak_ptr<SourceDesAnnonces> faible = source;
  annoncer(faible, file, {}, [&] {
    if (++attentes == 3) source.reset();
  });
  EXPECT_EQ(attentes, 3);

  auto poison = std::make_shared<SourceDEssai>();
  poison->empoisonne = true;
  attentes = 0;
  annoncer(poison, file, {}, [&] { ++attentes; });
  EXPECT_EQ(attentes, 1);
}

}  // namespace
}  // namespace orvath::bureau
