// The topic mapping: subjects in table order, stale cached answers, the
// three topics that refresh the message view.
#include <gtest/gtest.h>

#include <vector>

#include "bureau/coeur/sujets_du_coeur.hpp"

namespace orvath::bureau {
namespace {

using donnees::ValeurRequete;

struct VueEspionne : VueDuHote {
  int rafraichissements = 0;
  void rafraichir_la_vue() override { ++rafraichissements; }
};

struct Banc {
  std::shared_ptr<CacheDesRequetes> cache = std::make_shared<CacheDesRequetes>();
  std::shared_ptr<SujetsChanges> sujets = std::make_shared<SujetsChanges>();
  AbonneDuCoeur abonne{cache, sujets};

  Banc() {
    garder("messages.liste", ValeurRequete::objet(), ValeurRequete(1), {"messages"});
    garder("messages.fil", ValeurRequete::objet({{"id", "a"}}), ValeurRequete(2), {"messages.fil", "messages"});
    garder("communautes.liste", ValeurRequete::objet(), ValeurRequete(3), {"communautes"});
  }
  // An entry read once and fetched: fresh.
  void garder(std::string_view nom, const ValeurRequete& args, ValeurRequete reponse,
              std::initializer_list<std::string_view> s) {
    const auto cle = CacheDesRequetes::cle_de(nom, args);
    const CacheDesRequetes::Instant t{};
    (void)cache->consulter(cle, {s.begin(), s.size()}, t);
    cache->terminer(cle, std::move(reponse), t);
  }
  bool perime(std::string_view nom, const ValeurRequete& args = ValeurRequete::objet()) {
    return cache->lire(CacheDesRequetes::cle_de(nom, args))->perimee;
  }
  std::vector<std::string> marques() {
    auto s = sujets->prendre();
    return {s.begin(), s.end()};
  }
};

TEST(SujetsDuCoeur, TableDansLOrdre) {
  struct Cas {
    const char* sujet;
    std::vector<std::string_view> ecrans;
  };
  const Cas cas[] = {
      {"communautes.prives", {"communautes", "communautes.fil"}},
      {"communautes.fil", {"communautes.fil", "communautes"}},
      {"maj", {"maj", "reglages"}},
      {"notes", {"espaces", "jour"}},
      {"jour", {"jour", "espaces"}},
      {"claude", {"code", "reglages"}},
      {"expressions", {"expressions"}},
      {"mail", {}},
      {"Messages", {}},
      {"messages ", {}},
  };
  for (const auto& c : cas) {
    auto s = sujets_du_sujet_du_coeur(c.sujet);
    EXPECT_EQ(std::vector<std::string_view>(s.begin(), s.end()), c.ecrans) << c.sujet;
  }
}

TEST(SujetsDuCoeur, PerimeEtMarque) {
  Banc b;
  b.abonne.appliquer_sujets_du_coeur("communautes.prives");
  EXPECT_TRUE(b.perime("communautes.liste"));
  EXPECT_FALSE(b.perime("messages.liste"));
  EXPECT_EQ(b.marques(), (std::vector<std::string>{"communautes", "communautes.fil"}));

  Banc rien;
  rien.abonne.appliquer_sujets_du_coeur("mail");
  EXPECT_FALSE(rien.perime("communautes.liste"));
  EXPECT_FALSE(rien.perime("messages.liste"));
  EXPECT_TRUE(rien.marques().empty());
}

TEST(SujetsDuCoeur, PresenceAvecEtSansHote) {
  Banc avec;
  auto vue = std::make_shared<VueEspionne>();
  avec.abonne.inscrire_le_hote(vue);
  avec.abonne.appliquer_sujets_du_coeur("presence");
  EXPECT_EQ(vue->rafraichissements, 1);
  EXPECT_TRUE(avec.perime("messages.liste"));
  EXPECT_TRUE(avec.perime("messages.fil", ValeurRequete::objet({{"id", "a"}})));
  EXPECT_TRUE(avec.marques().empty());

  Banc sans;
  sans.abonne.appliquer_sujets_du_coeur("messages.direct");
  EXPECT_EQ(sans.marques(), (std::vector<std::string>{"messages", "messages.fil"}));
  // A handle that is gone counts as none.
  Banc parti;
  {
    auto v = std::make_shared<VueEspionne>();
    parti.abonne.inscrire_le_hote(v);
  }
  parti.abonne.appliquer_sujets_du_coeur("presence");
  EXPECT_EQ(parti.marques().size(), 2u);
}

TEST(SujetsDuCoeur, VueDejaAJourSupprimeUnSeulRafraichissement) {
  Banc b;
  auto vue = std::make_shared<VueEspionne>();
  b.abonne.inscrire_le_hote(vue);
  vue->vue_deja_a_jour = true;
  b.abonne.appliquer_sujets_du_coeur("messages");
  EXPECT_EQ(vue->rafraichissements, 0);
  EXPECT_FALSE(vue->vue_deja_a_jour);
  EXPECT_EQ(b.marques(), (std::vector<std::string>{"messages", "messages.fil"}));
  b.abonne.appliquer_sujets_du_coeur("messages");
  EXPECT_EQ(vue->rafraichissements, 1);
  EXPECT_EQ(b.marques(), (std::vector<std::string>{"messages", "messages.fil"}));
}

}  // namespace
}  // namespace orvath::bureau
