// The client side of the hook socket: the line reader, and the checks made
// before anything is sent (path, listener's user, bounded connection).

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "hook/liaison.hpp"
#include "tests/soutien/dossier_temporaire.hpp"
#include "hook/tests/serveur_de_test.hpp"

namespace orvath::hook {
namespace {

using namespace std::chrono_literals;

// Sends the pieces one by one into one end of a socket pair, optionally
// closing it, and reads a line from the other end within 300 ms (or "<rien>").
std::string lire_apres(const std::vector<std::string>& morceaux, bool fermer, std::size_t limite = limite_de_reponse) {
  int paire[2];
  EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, paire), 0);
  std::thread ecrivain([&] {
    for (const auto& m : morceaux) {
      envoyer_tout(paire[1], m);
      std::this_thread::sleep_for(5ms);
    }
    if (fermer) ::shutdown(paire[1], SHUT_WR);
  });
  std::string ligne =
      lire_ligne_de_reponse(paire[0], std::chrono::steady_clock::now() + 300ms, limite).value_or("<rien>");
  // Closing the reading end ends a writer that still has bytes to send.
  ::close(paire[0]);
  ecrivain.join();
  ::close(paire[1]);
  return ligne;
}

TEST(LigneDeReponse, ArretAuPremierSautDeLigne) {
  EXPECT_EQ(lire_apres({"{\"behavior\":\"deny\"}\n{\"x\":1}\n"}, false), "{\"behavior\":\"deny\"}");
  EXPECT_EQ(lire_apres({"{\"beha", "vior\":", "\"allow\"}\nreste"}, false), "{\"behavior\":\"allow\"}");
  EXPECT_EQ(lire_apres({"\n"}, false), "");
}

TEST(LigneDeReponse, LigneEntiereOuRien) {
  // The end of the stream ends a line; with nothing before it there is no
  // reply.
  EXPECT_EQ(lire_apres({"{}"}, true), "{}");
  EXPECT_EQ(lire_apres({}, true), "<rien>");
  // A line still open at the deadline is cut: no reply, whatever came.
  EXPECT_EQ(lire_apres({"{\"behavior\":\"allow\"}"}, false), "<rien>");
}

TEST(LigneDeReponse, RienAuDelaDeLaLimite) {
  // A reply that would parse once cut (white space may follow a value)
  // is no reply.
  EXPECT_EQ(lire_apres({"{\"behavior\":\"allow\"}" + std::string(70'000, ' ') + "x\n"}, false), "<rien>");
  EXPECT_EQ(lire_apres({std::string(70'000, 'a')}, true), "<rien>");
  EXPECT_EQ(lire_apres({std::string(64'001, 'a') + "\n"}, false), "<rien>");
  EXPECT_EQ(lire_apres({std::string(64'000, 'b') + "\n"}, false), std::string(64'000, 'b'));
  EXPECT_EQ(lire_apres({std::string(63'999, 'c') + "\n"}, false), std::string(63'999, 'c'));
}

// A peer that sends a byte every so often never holds the reader past its
// deadline, nor a sender when it reads a byte every so often.
TEST(LigneDeReponse, PairQuiDistilleArreteALEcheance) {
  int paire[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, paire), 0);
  std::atomic<bool> fin = false;
  std::thread goutte([&] {
    while (!fin && envoyer_tout(paire[1], " ")) std::this_thread::sleep_for(20ms);
  });
  auto lecture = std::async(std::launch::async, [&] {
    return lire_ligne_de_reponse(paire[0], std::chrono::steady_clock::now() + 300ms);
  });
  const bool finie = lecture.wait_for(30s) == std::future_status::ready;
  fin = true;
  ::shutdown(paire[0], SHUT_RDWR);
  goutte.join();
  ASSERT_TRUE(finie) << "la lecture attend tant que le pair envoie";
  EXPECT_FALSE(lecture.get());
  ::close(paire[0]);
  ::close(paire[1]);

  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, paire), 0);
  fin = false;
  std::thread lecteur([&] {
    char octet;
    while (!fin && ::recv(paire[1], &octet, 1, 0) == 1) std::this_thread::sleep_for(20ms);
  });
  auto envoi = std::async(std::launch::async, [&] {
    return envoyer_tout(paire[0], std::string(4'000'000, 'e'), 10s, std::chrono::steady_clock::now() + 300ms);
  });
  const bool envoye = envoi.wait_for(30s) == std::future_status::ready;
  fin = true;
  ::shutdown(paire[1], SHUT_RDWR);
  lecteur.join();
  ASSERT_TRUE(envoye) << "l'envoi attend tant que le pair lit";
  EXPECT_FALSE(envoi.get());
  ::close(paire[0]);
  ::close(paire[1]);
}

TEST(ConnexionAuCrochet, CheminsRefuses) {
  const DelaisDeLiaison delais{};
  EXPECT_FALSE(connecter_au_crochet("/tmp/" + std::string(102, 'x'), delais).has_value());  // 108 bytes
  EXPECT_FALSE(connecter_au_crochet(std::string("/tmp/a\0b", 8), delais).has_value());
  EXPECT_FALSE(connecter_au_crochet("/nulle/part/orvath/crochet.sock", delais).has_value());
}

TEST(ConnexionAuCrochet, CheminDeCentSeptOctets) {
  orvath::essais::DossierTemporaire dossier;
  std::string chemin = dossier.chemin().string() + "/";
  chemin += std::string(107 - chemin.size(), 's');
  ASSERT_EQ(chemin.size(), 107u);
  essai::ServeurDeTest serveur(chemin);
  auto socket = connecter_au_crochet(chemin, {});
  ASSERT_TRUE(socket.has_value()) << socket.error().message;
  EXPECT_TRUE(envoyer_tout(socket->fd(), "{}\n"));
  EXPECT_EQ(serveur.lignes(1).size(), 1u);
}

// A listener whose queue is full would block a plain connect forever; the
// send time-out bounds it.
TEST(ConnexionAuCrochet, DelaiDeConnexion) {
  orvath::essais::DossierTemporaire dossier;
  const std::string chemin = dossier / "crochet.sock";
  std::optional<essai::ServeurDeTest> serveur(std::in_place, chemin, "", 0);
  serveur->suspendre();
  std::this_thread::sleep_for(50ms);
  // Fill the queue without blocking.
  std::vector<int> bouchons;
  for (int i = 0; i < 4; ++i) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    std::strncpy(adresse.sun_path, chemin.c_str(), sizeof adresse.sun_path - 1);
    ::connect(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse);
    bouchons.push_back(fd);
  }
  const auto debut = std::chrono::steady_clock::now();
  auto essai = std::async(std::launch::async, [&] { return connecter_au_crochet(chemin, {200ms, 200ms}); });
  if (essai.wait_for(5s) != std::future_status::ready) {
    ADD_FAILURE() << "la connexion attend sans fin";
    serveur.reset();  // closing the listener releases the connection
  }
  const auto socket = essai.get();
  const auto duree = std::chrono::steady_clock::now() - debut;
  EXPECT_FALSE(socket.has_value());
  EXPECT_GE(duree, 150ms);
  for (int fd : bouchons) ::close(fd);
}

// A socket whose listener runs as another user receives nothing: the
// connection is refused before the first byte is sent.
TEST(ConnexionAuCrochet, AutreUtilisateurRefuse) {
  if (::geteuid() != 0) GTEST_SKIP() << "il faut être root pour écouter sous un autre utilisateur";
  orvath::essais::DossierTemporaire dossier;
  ::chmod(dossier.chemin().c_str(), 0777);
  const std::string chemin = dossier / "crochet.sock";
  int tube[2];
  ASSERT_EQ(::pipe(tube), 0);
  const pid_t enfant = ::fork();
  ASSERT_GE(enfant, 0);
  if (enfant == 0) {
    // Only async-signal-safe calls from here on.
    ::close(tube[0]);
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    std::memcpy(adresse.sun_path, chemin.c_str(), chemin.size());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0 || ::listen(fd, 4) != 0) ::_exit(3);
    char pret = 'p';
    (void)::write(tube[1], &pret, 1);
    pollfd attente{fd, POLLIN, 0};
    char octets = 0;
    if (::poll(&attente, 1, 5000) == 1) {
      const int c = ::accept(fd, nullptr, nullptr);
      char tampon[64];
      pollfd lecture{c, POLLIN, 0};
      // Whatever arrives within a short while is reported.
      if (::poll(&lecture, 1, 300) == 1 && ::read(c, tampon, sizeof tampon) > 0) octets = 1;
    }
    (void)::write(tube[1], &octets, 1);
    ::_exit(0);
  }
  ::close(tube[1]);
  char pret = 0;
  ASSERT_EQ(::read(tube[0], &pret, 1), 1);
  auto socket = connecter_au_crochet(chemin, {});
  ASSERT_FALSE(socket.has_value());
  EXPECT_EQ(socket.error().message, "le socket appartient à un autre utilisateur");
  char octets = 1;
  EXPECT_EQ(::read(tube[0], &octets, 1), 1);
  EXPECT_EQ(octets, 0);
  ::close(tube[0]);
  int statut = 0;
  ::waitpid(enfant, &statut, 0);
  EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0);
}

}  // namespace
}  // namespace orvath::hook
