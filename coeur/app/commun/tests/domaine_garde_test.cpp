// A synced domain over a locked shared state: its answers while the state
// is sound, and once a failure left the lock poisoned.
#include <gtest/gtest.h>

#include <stdexcept>

#include "coeur/app/commun/domaine_garde.hpp"

namespace orvath::coeur::commun {
namespace {

struct Lecons {
  bool charge = false;
  std::map<std::string, std::string> lecons;
  int imports = 0;
};

ReglesDeDomaine<Lecons> regles_des_lecons(int* marques) {
  ReglesDeDomaine<Lecons> r;
  r.exporter = [](Lecons& l) {
    pont::EntreesDeDomaine e;
    for (const auto& [k, v] : l.lecons) e.emplace(k, std::vector<std::uint8_t>(v.begin(), v.end()));
    return e;
  };
  r.importer = [](Lecons& l, const pont::ChangementsRecus& c) {
    ++l.imports;
    for (const auto& [k, v] : c.contenus) l.lecons[k] = std::string(v.begin(), v.end());
  };
  r.pret = [](const Lecons& l) { return l.charge; };
  r.apres_import = [marques] { ++*marques; };
  return r;
}

TEST(DomaineGarde, ReponsesDUnEtatSain) {
  auto etat = std::make_shared<EtatVerrouille<Lecons>>();
  int marques = 0;
  DomaineGarde<Lecons> d("translation", etat, regles_des_lecons(&marques));
  EXPECT_EQ(d.nom(), "translation");
  EXPECT_FALSE(d.pret());
  etat->avec([](Lecons& l) { l.charge = true; });
  EXPECT_TRUE(d.pret());
  pont::ChangementsRecus c;
  c.contenus["A"] = {'x'};
  d.appliquer(c);
  EXPECT_EQ(marques, 1);
  ASSERT_EQ(d.exporter().size(), 1u);
  EXPECT_FALSE(d.fusionne_les_contenus());
}

TEST(DomaineGarde, VerrouEmpoisonneNExporteRienEtNEstPasPret) {
  auto etat = std::make_shared<EtatVerrouille<Lecons>>();
  etat->avec([](Lecons& l) {
    l.charge = true;
    l.lecons["A"] = "a";
  });
  int marques = 0;
  DomaineGarde<Lecons> d("translation_lesson", etat, regles_des_lecons(&marques));
  ASSERT_TRUE(d.pret());
  // A failure while the lock is held poisons it.
  EXPECT_THROW(etat->avec([](Lecons& l) {
    l.lecons.clear();
    throw std::runtime_error("échec au milieu d'un changement");
  }),
               std::runtime_error);
  EXPECT_TRUE(etat->empoisonne());
  EXPECT_TRUE(d.exporter().empty());
  EXPECT_FALSE(d.pret());
  pont::ChangementsRecus c;
  c.contenus["B"] = {'b'};
  d.appliquer(c);
  EXPECT_EQ(marques, 0);  // nothing applied, nothing marked
}

TEST(DomaineGarde, SansRegleDePreparationToujoursPret) {
  auto etat = std::make_shared<EtatVerrouille<Lecons>>();
  int marques = 0;
  auto r = regles_des_lecons(&marques);
  r.pret = nullptr;
  r.fusionne = true;
  DomaineGarde<Lecons> d("habit", etat, r);
  EXPECT_THROW(etat->avec([](Lecons&) { throw std::runtime_error("x"); }), std::runtime_error);
  EXPECT_TRUE(d.pret());
  EXPECT_TRUE(d.fusionne_les_contenus());
}

}  // namespace
}  // namespace orvath::coeur::commun
