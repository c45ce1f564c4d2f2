// The two media thread bodies: the pipe feeder and the audio pump.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "coeur/fil/alimenter_tube.hpp"
#include "coeur/fil/pompe_audio.hpp"

namespace orvath::coeur {
namespace {

using namespace std::chrono_literals;

struct Tube {
  int lecture = -1;
  int ecriture = -1;
  Tube() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) == 0) {
      lecture = fds[0];
      ecriture = fds[1];
    }
  }
  ~Tube() {
    if (lecture >= 0) ::close(lecture);
  }
};

bool ferme(int fd) { return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

TEST(AlimenterTube, ToutPasseEtLeLecteurVoitLaFin) {
  Tube tube;
  std::vector<unsigned char> octets(1 << 20);
  for (std::size_t i = 0; i < octets.size(); ++i) octets[i] = static_cast<unsigned char>(i * 7);
  std::expected<void, ErreurDEcriture> issue;
  std::thread fil([&, copie = octets, fd = tube.ecriture]() mutable { issue = alimenter_tube(fd, std::move(copie)); });
  std::vector<unsigned char> lus;
  unsigned char morceau[4096];
  for (;;) {
    const ssize_t n = ::read(tube.lecture, morceau, sizeof morceau);
    ASSERT_GE(n, 0);
    if (n == 0) break;
    lus.insert(lus.end(), morceau, morceau + n);
  }
  fil.join();
  EXPECT_TRUE(issue.has_value());
  EXPECT_EQ(lus, octets);
}

TEST(AlimenterTube, UnTamponVideFermeEtReussit) {
  Tube tube;
  auto issue = alimenter_tube(tube.ecriture, {});
  EXPECT_TRUE(issue.has_value());
  EXPECT_TRUE(ferme(tube.ecriture));
  unsigned char octet;
  EXPECT_EQ(::read(tube.lecture, &octet, 1), 0) << "le lecteur voit la fin";
}

// With SIGPIPE at its default disposition, the process would die here.
TEST(AlimenterTube, UnLecteurPartiDonneLErreurEtFermeQuandMeme) {
  Tube tube;
  ::close(tube.lecture);
  tube.lecture = -1;
  auto issue = alimenter_tube(tube.ecriture, std::vector<unsigned char>(100000, 1));
  ASSERT_FALSE(issue.has_value());
  EXPECT_EQ(issue.error().code, std::errc::broken_pipe);
  EXPECT_TRUE(ferme(tube.ecriture));
}

class SourceComptee : public SourceAudio {
 public:
  explicit SourceComptee(std::chrono::milliseconds duree) : duree_(duree) {}
  void remplir(float* tampon, std::size_t echantillons, unsigned canaux, unsigned frequence) override {
    if (echantillons != 960 || canaux != 2 || frequence != 48000 || tampon == nullptr) mauvais_arguments = true;
    tampon[echantillons - 1] = 1.0f;
    if (duree_.count() > 0) std::this_thread::sleep_for(duree_);
    ++remplissages;
  }
  std::atomic<int> remplissages{0};
  std::atomic<bool> mauvais_arguments{false};

 private:
  std::chrono::milliseconds duree_;
};

struct Pompe {
  std::shared_ptr<SourceAudioPartagee> partagee = std::make_shared<SourceAudioPartagee>();
  std::shared_ptr<SourceComptee> source;
  fil::CanalBloquant<std::monostate>::Envoyeur arret;
  std::thread fil;
  explicit Pompe(std::chrono::milliseconds duree_du_remplissage) {
    source = std::make_shared<SourceComptee>(duree_du_remplissage);
    partagee->source = source;
    auto [envoi, reception] = fil::CanalBloquant<std::monostate>::creer();
    arret = std::move(envoi);
    fil = std::thread([r = std::move(reception), p = partagee]() mutable { pompe_audio(std::move(r), std::move(p)); });
  }
  ~Pompe() {
    arret.lacher();
    if (fil.joinable()) fil.join();
  }
  std::chrono::steady_clock::duration arreter(bool par_message) {
    const auto debut = std::chrono::steady_clock::now();
    if (par_message) arret.envoyer({}); else arret.lacher();
    fil.join();
    return std::chrono::steady_clock::now() - debut;
  }
};

// Waits, within a bound far beyond any load, until the pump has filled `n`
// times, and gives the time since `debut`. Only lower bounds are checked on
// that time: a loaded machine makes it longer, never shorter.
std::chrono::steady_clock::duration apres_remplissages(const Pompe& pompe, int n,
                                                      std::chrono::steady_clock::time_point debut) {
  const auto limite = std::chrono::steady_clock::now() + 30s;
  while (pompe.source->remplissages.load() < n && std::chrono::steady_clock::now() < limite)
    std::this_thread::sleep_for(1ms);
  EXPECT_GE(pompe.source->remplissages.load(), n) << "la pompe ne remplit pas";
  return std::chrono::steady_clock::now() - debut;
}

TEST(PompeAudio, RemplitToutesLesDixMillisecondesEtSArreteVite) {
  for (bool par_message : {true, false}) {
    SCOPED_TRACE(par_message ? "arrêt par message" : "envoyeur lâché");
    const auto debut = std::chrono::steady_clock::now();
    Pompe pompe(0ms);
    EXPECT_GE(apres_remplissages(pompe, 5, debut), 40ms) << "jamais plus d'un remplissage par période de 10 ms";
    // The stop wakes the pump's wait at once; the bound leaves room for a
    // loaded machine.
    EXPECT_LT(pompe.arreter(par_message), 1s);
    EXPECT_FALSE(pompe.source->mauvais_arguments.load());
  }
}

// Each period is the 10 ms wait plus the fill: five 15 ms fills take at
// least 115 ms, where a pump catching up on a fixed 10 ms beat would chain
// them in 75.
TEST(PompeAudio, UneSourceLenteRalentitSansRattrapage) {
  const auto debut = std::chrono::steady_clock::now();
  Pompe pompe(15ms);
  EXPECT_GE(apres_remplissages(pompe, 5, debut), 115ms) << "chaque période vaut 10 ms d'attente plus le remplissage";
}

}  // namespace
}  // namespace orvath::coeur
