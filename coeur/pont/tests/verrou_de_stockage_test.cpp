// The storage lock against another process that holds the lock file, and
// between two takers of this process.

#include "coeur/pont/verrou_de_stockage.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <boost/asio/detached.hpp>

#include <chrono>
#include <string>
#include <vector>

#include "coeur/fil/tests/outils_fil.hpp"
#include "tests/soutien/dossier_temporaire.hpp"

namespace orvath::coeur::pont {
namespace {

using namespace std::chrono_literals;
using coeur::essais::executer;

// A child process that takes the file lock, says so on a pipe, and keeps it
// until the test writes a byte to it (or goes away).
class DetenteurExterne {
 public:
  explicit DetenteurExterne(const std::filesystem::path& fichier) {
    int vers_enfant[2];
    int vers_parent[2];
    if (::pipe2(vers_enfant, O_CLOEXEC) != 0 || ::pipe2(vers_parent, O_CLOEXEC) != 0) std::abort();
    const std::string chemin = fichier.string();
    pid_ = ::fork();
    if (pid_ == 0) {
      // Only async-signal-safe calls here.
      const int fd = ::open(chemin.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      char pret = (fd >= 0 && ::flock(fd, LOCK_EX) == 0) ? 'o' : 'n';
      (void)!::write(vers_parent[1], &pret, 1);
      char fin;
      (void)!::read(vers_enfant[0], &fin, 1);
      ::_exit(0);
    }
    ::close(vers_enfant[0]);
    ::close(vers_parent[1]);
    ecriture_ = vers_enfant[1];
    char pret = 0;
    if (::read(vers_parent[0], &pret, 1) != 1) pret = 0;
    ::close(vers_parent[0]);
    tenu_ = pret == 'o';
  }
  ~DetenteurExterne() { liberer(); }

  bool tenu() const { return tenu_; }
  void liberer() {
    if (pid_ <= 0) return;
    const char fin = 'f';
    (void)!::write(ecriture_, &fin, 1);
    ::close(ecriture_);
    int statut = 0;
    ::waitpid(pid_, &statut, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int ecriture_ = -1;
  bool tenu_ = false;
};

std::expected<GardeDeStockage, std::string> prendre(const std::shared_ptr<VerrouDeStockage>& verrou,
                                                    std::chrono::nanoseconds limite) {
  return executer(prendre_verrou_de_stockage(verrou, limite));
}

// The descriptor flags of the open lock file, found among ours.
std::optional<int> drapeaux_du_fichier(const std::filesystem::path& fichier) {
  for (const auto& entree : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code erreur;
    auto cible = std::filesystem::read_symlink(entree.path(), erreur);
    if (erreur || cible != fichier) continue;
    return ::fcntl(std::stoi(entree.path().filename().string()), F_GETFD);
  }
  return std::nullopt;
}

TEST(PontVerrouDeStockage, UnAutreProcessusFaitEchouerALaLimitePuisLeVerrouSePrend) {
  orvath::essais::DossierTemporaire dossier;
  std::vector<std::string> libelles;
  auto verrou = verrou_de_reception(dossier.chemin(), [&](std::string_view l) { libelles.emplace_back(l); });
  EXPECT_EQ(verrou->fichier(), dossier / "reception.verrou");

  DetenteurExterne autre(verrou->fichier());
  ASSERT_TRUE(autre.tenu());
  const auto debut = std::chrono::steady_clock::now();
  auto rate = prendre(verrou, 150ms);
  const auto duree = std::chrono::steady_clock::now() - debut;
  ASSERT_FALSE(rate.has_value());
  EXPECT_NE(rate.error().find("reception.verrou"), std::string::npos) << rate.error();
  EXPECT_GE(duree, 150ms);
  EXPECT_LT(duree, 2s);

  autre.liberer();
  auto garde = prendre(verrou, 150ms);
  ASSERT_TRUE(garde.has_value()) << garde.error();
  EXPECT_TRUE(garde->tenue());
  EXPECT_EQ(libelles, (std::vector<std::string>{"Orvath, registre de la réception", "Orvath, registre de la réception"}));

  // The lock file never passes to a child process.
  auto drapeaux = drapeaux_du_fichier(verrou->fichier());
  ASSERT_TRUE(drapeaux.has_value());
  EXPECT_NE(*drapeaux & FD_CLOEXEC, 0);

  // Given back, another process can take the file.
  liberer_verrou_de_stockage(*garde);
  EXPECT_FALSE(garde->tenue());
  DetenteurExterne suivant(verrou->fichier());
  EXPECT_TRUE(suivant.tenu());
}

TEST(PontVerrouDeStockage, UnVerrouLibereAPlusieursReprisesDansLeTempsImparti) {
  orvath::essais::DossierTemporaire dossier;
  auto verrou = std::make_shared<VerrouDeStockage>(dossier / "reception.verrou", "essai");
  DetenteurExterne autre(verrou->fichier());
  ASSERT_TRUE(autre.tenu());
  std::thread liberation([&] {
    std::this_thread::sleep_for(60ms);
    autre.liberer();
  });
  auto garde = prendre(verrou, limite_de_stockage);
  liberation.join();
  EXPECT_TRUE(garde.has_value()) << garde.error();
}

TEST(PontVerrouDeStockage, DeuxPreneursDuProcessusPassentChacunLeurTour) {
  orvath::essais::DossierTemporaire dossier;
  auto verrou = std::make_shared<VerrouDeStockage>(dossier / "v.verrou", "essai");
  std::vector<std::string> ordre;
  executer([&]() -> boost::asio::awaitable<void> {
    auto premier = co_await prendre_verrou_de_stockage(verrou, 100ms);
    EXPECT_TRUE(premier.has_value());
    auto executeur = co_await boost::asio::this_coro::executor;
    // The second waits for the in-process lock, without a limit: it gets it
    // well after its own 10 ms.
    boost::asio::co_spawn(
        executeur,
        [&ordre, verrou]() -> boost::asio::awaitable<void> {
          auto second = co_await prendre_verrou_de_stockage(verrou, 10ms);
          ordre.push_back(second.has_value() ? "second tenu" : "second raté");
        },
        boost::asio::detached);
    co_await coeur::essais::dormir(50ms);
    ordre.push_back("premier rendu");
    premier->liberer();
    co_await coeur::essais::dormir(5ms);
  }());
  EXPECT_EQ(ordre, (std::vector<std::string>{"premier rendu", "second tenu"}));
}

TEST(PontVerrouDeStockage, UnFichierQuiNeSOuvrePasEstUnEchec) {
  orvath::essais::DossierTemporaire dossier;
  auto verrou = std::make_shared<VerrouDeStockage>(dossier / "absent" / "v.verrou", "essai");
  auto garde = prendre(verrou, 50ms);
  ASSERT_FALSE(garde.has_value());
  EXPECT_NE(garde.error().find("ne s'ouvre pas"), std::string::npos) << garde.error();
  EXPECT_FALSE(verrou->fichier_ouvert());
}

}  // namespace
}  // namespace orvath::coeur::pont
