// Topic-marking callables and the millisecond clock.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "coeur/etat_du_maitre.hpp"
#include "coeur/fil/maintenant_en_ms.hpp"
#include "coeur/marqueurs.hpp"
#include "coeur/fil/tests/outils_fil.hpp"

namespace orvath::coeur {
namespace {

using namespace std::chrono_literals;
using Murale = std::chrono::system_clock;

struct CasDHorloge {
  Murale::duration depuis_1970;
  std::int64_t ms;
};

TEST(MaintenantEnMs, MillisecondesTronqueesEtZeroAvant1970) {
  const CasDHorloge cas[] = {
      {0ns, 0},
      {1999999ns, 1},
      {-1ns, 0},
      {-std::chrono::hours(24 * 365), 0},
      {1'700'000'000'123'456'789ns, 1'700'000'000'123},
  };
  for (const CasDHorloge& c : cas) {
    EXPECT_EQ(maintenant_en_ms(Murale::time_point(c.depuis_1970)), c.ms) << c.depuis_1970.count();
  }
  const auto avant = maintenant_en_ms(Murale::now());
  const auto lu = maintenant_en_ms();
  EXPECT_GE(lu, avant);
  EXPECT_LT(lu - avant, 1000);
}

struct Recu {
  std::mutex verrou;
  std::condition_variable cv;
  std::vector<std::string> sujets;
  std::vector<std::string> attendre(std::size_t n) {
    std::unique_lock g(verrou);
    cv.wait_for(g, 2s, [&] { return sujets.size() >= n; });
    g.unlock();
    std::this_thread::sleep_for(40ms);
    g.lock();
    return sujets;
  }
};

TEST(Marqueurs, LeMarqueurDuFilEtCeluiDesMessagesMarquent) {
  essais::ReseauDeTest reseau;
  Recu recu;
  FilDesSujets flux(reseau.poignee(), [&](std::string_view s) {
    std::lock_guard g(recu.verrou);
    recu.sujets.emplace_back(s);
    recu.cv.notify_all();
  });
  MarqueurDuFil marqueur(flux);
  const MarqueurMessages messages(flux);
  marqueur("memoire");
  marqueur("memoire");
  messages();
  std::move(marqueur)("claude");
  EXPECT_EQ(recu.attendre(3), (std::vector<std::string>{"memoire", "messages", "claude"}));
}

// A stand-in community state: only its identity matters.
std::shared_ptr<EtatDesCommunautes> communautes_d_essai() {
  auto porteur = std::make_shared<int>(0);
  return std::shared_ptr<EtatDesCommunautes>(porteur, reinterpret_cast<EtatDesCommunautes*>(porteur.get()));
}

TEST(Marqueurs, LesAppelablesDuMaitreLisentLaPoigneeDesCommunautes) {
  auto branchements = std::make_shared<BranchementsDuMaitre>();
  std::vector<std::shared_ptr<EtatDesCommunautes>> demarrages;
  branchements->demarrer_direct_communautes = [&](std::shared_ptr<EtatDesCommunautes> c) {
    demarrages.push_back(std::move(c));
  };
  EtatDuMaitre etat;
  etat.branchements = branchements;
  auto cellule = std::make_shared<CelluleDuMaitre>(std::move(etat));
  ContexteDuMaitre contexte{FilDesSujets(), PoigneeReseau(), ExpediteurReserve(), cellule};
  const EtatDesCommunautesDuMaitre etat_des_communautes(contexte);
  BrancherCommunautes brancher(contexte);

  EXPECT_EQ(etat_des_communautes(), nullptr);
  brancher();
  EXPECT_TRUE(demarrages.empty()) << "rien avant que les communautés existent";

  auto communautes = communautes_d_essai();
  cellule->emprunter()->communautes = communautes;
  EXPECT_EQ(etat_des_communautes(), communautes);
  EXPECT_EQ(etat_des_communautes(), etat_des_communautes()) << "deux copies de la même poignée";
  brancher();
  std::move(brancher)();
  ASSERT_EQ(demarrages.size(), 2u);
  EXPECT_EQ(demarrages[0], communautes);
  EXPECT_FALSE(cellule->emprunte()) << "l'état est rendu après chaque appel";
}

}  // namespace
}  // namespace orvath::coeur
