// Threads started with their stack size and name, as the system sees them
// from inside the running thread.

#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>
#include <string>

#include "coeur/fil/fil_nomme.hpp"

namespace orvath::coeur {
namespace {

struct VuDuFil {
  std::size_t pile = 0;
  std::string nom_systeme;
  std::string nom_complet;
  bool meme_identite = false;
};

VuDuFil lire_le_fil_courant() {
  VuDuFil vu;
  pthread_attr_t attributs;
  if (pthread_getattr_np(pthread_self(), &attributs) == 0) {
    pthread_attr_getstacksize(&attributs, &vu.pile);
    pthread_attr_destroy(&attributs);
  }
  char nom[32] = {};
  pthread_getname_np(pthread_self(), nom, sizeof nom);
  vu.nom_systeme = nom;
  vu.nom_complet = std::string(nom_du_fil_courant());
  return vu;
}

struct CasDeFil {
  const char* nom;
  std::size_t pile;
  const char* nom_systeme;
};

TEST(FilNomme, PileEtNomSeRelisentDansLeFil) {
  const CasDeFil cas[] = {
      {"orvath-maitre", pile_des_fils_du_coeur, "orvath-maitre"},
      {"orvath-reseau", pile_des_fils_du_coeur, "orvath-reseau"},
      {"orvath-reserve-2", pile_des_fils_du_coeur, "orvath-reserve-"},
      {"orvath-scelle", pile_par_defaut, "orvath-scelle"},
  };
  for (const CasDeFil& c : cas) {
    SCOPED_TRACE(c.nom);
    VuDuFil vu;
    auto fil = lancer_fil(c.nom, c.pile, [&vu] { vu = lire_le_fil_courant(); });
    ASSERT_TRUE(fil.has_value()) << fil.error().message();
    fil->joindre();
    EXPECT_EQ(vu.pile, c.pile);
    EXPECT_EQ(vu.nom_systeme, c.nom_systeme);
    EXPECT_EQ(vu.nom_complet, c.nom) << "le nom complet reste lisible pour les rapports";
  }
}

TEST(FilNomme, LIdentiteDuFilEstCelleQuIlVoitDeLInterieur) {
  IdentiteDeFil vue_dedans;
  auto fil = lancer_fil("orvath-essai", 0, [&] { vue_dedans = identite_du_fil_courant(); });
  ASSERT_TRUE(fil.has_value());
  const IdentiteDeFil vue_dehors = fil->identite();
  fil->joindre();
  EXPECT_TRUE(vue_dedans == vue_dehors);
  EXPECT_FALSE(vue_dehors == identite_du_fil_courant());
  EXPECT_FALSE(IdentiteDeFil() == identite_du_fil_courant());
}

TEST(FilNomme, LeNomSystemeNeCoupePasUnCaractere) {
  EXPECT_EQ(nom_systeme("court"), "court");
  EXPECT_EQ(nom_systeme("orvath-reserve-0"), "orvath-reserve-");
  // 14 bytes then a 2-byte character: cutting at 15 would split it.
  EXPECT_EQ(nom_systeme("aaaaaaaaaaaaaa\xc3\xa9"), "aaaaaaaaaaaaaa");
}

TEST(FilNomme, UnePileImpossibleEstUneErreurDuSysteme) {
  auto fil = lancer_fil("orvath-essai", 1, [] {});
  ASSERT_FALSE(fil.has_value());
  EXPECT_EQ(fil.error(), std::errc::invalid_argument);
}

void lancer_un_fil_qui_lance() {
  auto fil = lancer_fil("orvath-essai", 0, [] { throw std::runtime_error("corps cassé"); });
  fil->joindre();
}

TEST(FilNommeMort, UneExceptionQuiSortDuCorpsArreteLeProgramme) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(lancer_un_fil_qui_lance(), "exception non rattrapée dans un fil : corps cassé \\(fil orvath-essai\\)");
}

}  // namespace
}  // namespace orvath::coeur
