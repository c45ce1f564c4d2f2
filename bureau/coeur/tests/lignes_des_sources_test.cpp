// The screen rows decoded from core answers, and the reactions' order.
#include <gtest/gtest.h>

#include "bureau/coeur/lignes_des_sources.hpp"
#include "donnees/foundation_json/base64.hpp"

namespace orvath::bureau {
namespace {

using donnees::ValeurRequete;

std::string b64(std::size_t n, std::uint8_t octet) {
  return donnees::encoder_base64(std::vector<std::uint8_t>(n, octet));
}

TEST(LignesDesSources, Rappels) {
  TableDesIdentifiants table;
  struct Cas {
    ValeurRequete objet;
    std::string sous_titre;
  };
  const Cas cas[] = {
      {ValeurRequete::objet({{"echeance", "demain"}}), "demain"},
      {ValeurRequete::objet({{"echeance", "demain"}, {"espace", "Maison"}}), "demain · Maison"},
      {ValeurRequete::objet({{"espace", "Maison"}}), "Maison"},
      {ValeurRequete::objet({{"echeance", ""}, {"espace", 3}}), ""},
  };
  for (const auto& c : cas) EXPECT_EQ(ligne_de_rappel(c.objet, table).sous_titre, c.sous_titre);
  auto r = ligne_de_rappel(ValeurRequete::objet({{"id", "r-1"}, {"titre", "Pain"}, {"fait", true}}),
                           table);
  EXPECT_EQ(r.titre, "Pain");
  EXPECT_TRUE(r.fait);
  EXPECT_EQ(table.identifiant_en_texte(r.poignee), (std::vector<std::uint8_t>{'r', '-', '1'}));
  // Without "id": the handle of the empty text.
  EXPECT_EQ(ligne_de_rappel(ValeurRequete::objet(), table).poignee,
            table.identifiant_en_poignee(std::string_view()));
}

TEST(LignesDesSources, SalonsEtCategories) {
  TableDesIdentifiants table;
  int appels_presents = 0;
  PresentsDuSalonVocal presents = [&](std::span<const std::uint8_t> id) {
    ++appels_presents;
    EXPECT_EQ(id.size(), 16u);
    return std::vector<PresentDuSalon>{{std::nullopt, true, false}};
  };
  const std::string id = b64(16, 1);
  struct Cas {
    ValeurRequete objet;
    std::uint8_t ecriture;
    bool lent_actif;
    std::int32_t lent;
  };
  const Cas cas[] = {
      {ValeurRequete::objet({{"id", id}}), 1, false, 0},
      {ValeurRequete::objet({{"id", id}, {"ecrire", true}}), 0, false, 0},
      {ValeurRequete::objet({{"id", id}, {"ecrire", true}, {"vocal", true}}), 2, false, 0},
      {ValeurRequete::objet({{"id", id}, {"lent", 0}}), 1, false, 0},
      {ValeurRequete::objet({{"id", id}, {"lent", 30}}), 1, true, 30},
      {ValeurRequete::objet({{"id", id}, {"lent", -5}}), 1, false, 0},
      {ValeurRequete::objet({{"id", id}, {"lent", 2.5}}), 1, false, 0},
  };
  for (const auto& c : cas) {
    std::span<const ValeurRequete> un(&c.objet, 1);
    auto s = ligne_de_salon(un, table, presents);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->ecriture, c.ecriture);
    EXPECT_EQ(s->lent_actif, c.lent_actif);
    EXPECT_EQ(s->lent, c.lent);
  }
  EXPECT_EQ(appels_presents, 1);

  auto categorie = ValeurRequete::objet(
      {{"id", "pas du base64"},
       {"nom", "Général"},
       {"salons", ValeurRequete::tableau(
                      {ValeurRequete::objet({{"id", "QQ"}, {"nom", "sans remplissage"}}),
                       ValeurRequete::objet({{"id", "QR=="}, {"nom", "bits restants"}}),
                       ValeurRequete::objet({{"id", id}, {"nom", "a"}, {"dernier", "salut"},
                                             {"mentions", 2}, {"nonLu", true}}),
                       ValeurRequete::objet({{"id", b64(16, 2)}, {"nom", "b"}, {"dernier", 4},
                                             {"mentions", -1}})})}});
  std::span<const ValeurRequete> liste(&categorie, 1);
  auto c = categorie_de_salons(liste, table, presents);
  ASSERT_TRUE(c);
  EXPECT_FALSE(c->poignee);
  EXPECT_EQ(c->nom, "Général");
  ASSERT_EQ(c->salons.size(), 2u);
  EXPECT_EQ(c->salons[0].nom, "a");
  EXPECT_EQ(c->salons[0].dernier, "salut");
  EXPECT_EQ(c->salons[0].mentions, 2u);
  EXPECT_TRUE(c->salons[0].non_lu);
  EXPECT_FALSE(c->salons[1].dernier);
  EXPECT_EQ(c->salons[1].mentions, 0u);
  EXPECT_FALSE(categorie_de_salons(liste, table, presents));
}

TEST(LignesDesSources, Prives) {
  TableDesIdentifiants table;
  CleDeMembre k32;
  k32.fill(9);
  auto photo = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2});
  std::map<CleDeMembre, std::shared_ptr<const std::vector<std::uint8_t>>> photos{{k32, photo}};
  std::map<CleDeMembre, std::int64_t> derniers{{k32, 1700000000999}};
  const ValeurRequete objets[] = {
      ValeurRequete::objet({{"membre", "!"}}),
      ValeurRequete::objet({{"membre", b64(32, 9)}, {"pseudo", "Zoé"}, {"ligne", "à plus"},
                            {"nonLus", 3}}),
      ValeurRequete::objet({{"membre", b64(16, 9)}}),
  };
  std::span<const ValeurRequete> reste(objets);
  auto p = ligne_de_prive(reste, table, photos, derniers);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->pseudo, "Zoé");
  EXPECT_EQ(p->photo, photo);
  EXPECT_EQ(p->dernier_message, 1700000000);
  EXPECT_EQ(p->non_lus, 3u);
  auto court = ligne_de_prive(reste, table, photos, derniers);
  ASSERT_TRUE(court);
  EXPECT_EQ(court->photo, nullptr);
  EXPECT_EQ(court->dernier_message, 0);
  EXPECT_FALSE(ligne_de_prive(reste, table, photos, derniers));
}

TEST(LignesDesSources, RangsDesReactions) {
  EXPECT_EQ(rang_de_reaction("\u2764\uFE0F"), 0);
  EXPECT_EQ(rang_de_reaction("\u2764"), 6);
  EXPECT_EQ(rang_de_reaction("\U0001F44D\U0001F3FD"), 6);
  EXPECT_EQ(rang_de_reaction("\u203C\uFE0F"), 4);
  std::vector<std::string> r = {"\u2753", "\U0001F525", "\u2764\uFE0F", "\U0001F44D", "\U0001F389"};
  trier_reactions(r);
  EXPECT_EQ(r, (std::vector<std::string>{"\u2764\uFE0F", "\U0001F44D", "\u2753", "\U0001F525",
                                         "\U0001F389"}));
}

}  // namespace
}  // namespace orvath::bureau
