// The reserve: three workers run blocking jobs from one queue, three at a
// time, in posting order; awaiting them from a runtime; what happens when the
// queue or the job goes away.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "coeur/fil/reserve.hpp"
#include "coeur/fil/tests/outils_fil.hpp"

namespace orvath::coeur {
namespace {

using namespace std::chrono_literals;

// Three workers started like the core starts them, joined at the end.
class ReserveDeTest {
 public:
  ReserveDeTest() {
    auto [envoyeur, recepteur] = fil::CanalBloquant<Travail>::creer();
    auto reception = std::make_shared<ReceptionDeLaReserve>();
    reception->recepteur = std::move(recepteur);
    for (int i = 0; i < nombre_de_fils_de_reserve; ++i) {
      fils_.push_back(*lancer_fil("orvath-reserve-" + std::to_string(i), pile_des_fils_du_coeur,
                                  [reception] { boucle_de_la_reserve(reception); }));
    }
    expediteur_ = std::move(envoyeur);
  }
  ~ReserveDeTest() { fermer_et_joindre(); }
  const ExpediteurReserve& expediteur() const { return expediteur_; }
  void fermer_et_joindre() {
    expediteur_.lacher();
    for (auto& f : fils_) f.joindre();
  }

 private:
  ExpediteurReserve expediteur_;
  std::vector<FilNomme> fils_;
};

// A gate that jobs wait at until the test opens it.
struct Barriere {
  std::mutex verrou;
  std::condition_variable cv;
  bool ouverte = false;
  void attendre() {
    std::unique_lock g(verrou);
    cv.wait(g, [&] { return ouverte; });
  }
  void ouvrir() {
    {
      std::lock_guard g(verrou);
      ouverte = true;
    }
    cv.notify_all();
  }
};

template <class Condition>
bool attendre_que(Condition c, std::chrono::milliseconds limite = 5s) {
  const auto fin = std::chrono::steady_clock::now() + limite;
  while (!c()) {
    if (std::chrono::steady_clock::now() > fin) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(Reserve, TroisTravauxALaFoisLeQuatriemeAttendUneFin) {
  ReserveDeTest reserve;
  Barriere barrieres[3];
  std::atomic<int> en_cours{0};
  std::atomic<bool> quatrieme_parti{false};
  for (auto& b : barrieres) {
    reserve.expediteur().envoyer([&en_cours, &b] {
      ++en_cours;
      b.attendre();
      --en_cours;
    });
  }
  reserve.expediteur().envoyer([&] { quatrieme_parti = true; });
  ASSERT_TRUE(attendre_que([&] { return en_cours.load() == 3; }));
  std::this_thread::sleep_for(30ms);
  EXPECT_FALSE(quatrieme_parti.load()) << "le quatrième attend qu'un fil se libère";
  barrieres[1].ouvrir();
  EXPECT_TRUE(attendre_que([&] { return quatrieme_parti.load(); }));
  EXPECT_EQ(en_cours.load(), 2);
  barrieres[0].ouvrir();
  barrieres[2].ouvrir();
}

TEST(Reserve, LAttenteFinitQuandLeTravailAFiniSurUnFilDeLaReserve) {
  ReserveDeTest reserve;
  std::string fil_du_travail;
  essais::executer(dans_la_reserve(reserve.expediteur(), [&] {
    std::this_thread::sleep_for(5ms);
    fil_du_travail = std::string(nom_du_fil_courant());
  }));
  EXPECT_EQ(fil_du_travail.rfind("orvath-reserve-", 0), 0u) << fil_du_travail;
}

// The job leaves with the call: dropping the operation, awaited or not,
// never cancels it.
TEST(Reserve, AbandonnerLAttenteNAnnulePasLeTravail) {
  ReserveDeTest reserve;
  std::atomic<int> finis{0};
  Barriere barriere;
  {
    auto jamais_attendue = dans_la_reserve(reserve.expediteur(), [&] {
      barriere.attendre();
      ++finis;
    });
  }
  {
    boost::asio::io_context contexte(1);
    boost::asio::co_spawn(contexte, dans_la_reserve(reserve.expediteur(), [&] {
      barriere.attendre();
      ++finis;
    }), [](std::exception_ptr) { ADD_FAILURE() << "l'attente a été abandonnée"; });
    contexte.run_for(5ms);
  }
  barriere.ouvrir();
  EXPECT_TRUE(attendre_que([&] { return finis.load() == 2; }));
}

TEST(Reserve, LesTravauxEnFileTournentTousApresLaFermeture) {
  ReserveDeTest reserve;
  std::atomic<int> faits{0};
  for (int i = 0; i < 20; ++i) reserve.expediteur().envoyer([&] {
    std::this_thread::sleep_for(1ms);
    ++faits;
  });
  reserve.fermer_et_joindre();
  EXPECT_EQ(faits.load(), 20);
}

void attendre_une_reserve_fermee() {
  auto canal = fil::CanalBloquant<Travail>::creer();
  canal.second.fermer();
  essais::executer(dans_la_reserve(canal.first, [] {}));
}

void attendre_un_travail_lache() {
  auto canal = fil::CanalBloquant<Travail>::creer();
  auto attente = dans_la_reserve(canal.first, [] {});
  canal.second.fermer();  // drops the queued job unrun
  essais::executer(std::move(attente));
}

TEST(ReserveMort, UneReserveFermeeArreteLAttente) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(attendre_une_reserve_fermee(), "la réserve est arrêtée");
}

TEST(ReserveMort, UnTravailLacheSansAvoirTourneArreteLAttente) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(attendre_un_travail_lache(), "un travail de la réserve a paniqué");
}

}  // namespace
}  // namespace orvath::coeur
