// The cap on the body of an HTTP answer: an answer longer than the
// request's limit ends as a reading failure, whether it announces its
// length or streams without one.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "coeur/relais/echange_http.hpp"
#include "coeur/fil/tests/executer.hpp"

namespace orvath::coeur::relais {
namespace {

// Answers each connection on 127.0.0.1 with 200 and `taille` bytes, with
// or without a Content-Length header.
class ServeurBavard {
 public:
  ServeurBavard(std::size_t taille, bool longueur_annoncee) : taille_(taille), annoncee_(longueur_annoncee) {
    ecoute_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(ecoute_, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse);
    ::listen(ecoute_, 4);
    socklen_t n = sizeof adresse;
    ::getsockname(ecoute_, reinterpret_cast<sockaddr*>(&adresse), &n);
    port_ = ntohs(adresse.sin_port);
    fil_ = std::thread([this] { servir(); });
  }
  ~ServeurBavard() {
    ::shutdown(ecoute_, SHUT_RDWR);
    ::close(ecoute_);
    fil_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  void servir() {
    const int c = ::accept4(ecoute_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) return;
    std::string requete;
    char tampon[4096];
    while (requete.find("\r\n\r\n") == std::string::npos) {
      const auto lu = ::read(c, tampon, sizeof tampon);
      if (lu <= 0) break;
      requete.append(tampon, static_cast<std::size_t>(lu));
    }
    std::string entete = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
    entete += annoncee_ ? "Content-Length: " + std::to_string(taille_) + "\r\n" : "Connection: close\r\n";
    entete += "\r\n";
    bool ouvert = ::send(c, entete.data(), entete.size(), MSG_NOSIGNAL) > 0;
    const std::string morceau(4096, 'x');
    for (std::size_t envoye = 0; ouvert && envoye < taille_; envoye += morceau.size()) {
      ouvert = ::send(c, morceau.data(), std::min(morceau.size(), taille_ - envoye), MSG_NOSIGNAL) > 0;
    }
    ::close(c);
  }

  std::size_t taille_;
  bool annoncee_;
  int ecoute_ = -1;
  std::uint16_t port_ = 0;
  std::thread fil_;
};

TEST(ReponseHttp, CorpsPlafonne) {
  struct Cas {
    std::size_t taille;
    bool annoncee;
    bool acceptee;
  };
  for (const Cas& cas : {Cas{10000, true, true}, Cas{10000, false, true}, Cas{10001, true, false},
                         Cas{200000, false, false}}) {
    ServeurBavard serveur(cas.taille, cas.annoncee);
    RequeteHttp requete;
    requete.url = serveur.url();
    requete.taille_max = 10000;
    auto reponse = coeur::essais::executer(echanger_http(std::move(requete)));
    if (cas.acceptee) {
      ASSERT_TRUE(reponse) << cas.taille << " " << reponse.error().texte;
      EXPECT_EQ(reponse->corps.size(), cas.taille);
    } else {
      ASSERT_FALSE(reponse) << cas.taille;
      EXPECT_EQ(reponse.error().genre, GenreEchecHttp::Lecture);
      EXPECT_EQ(reponse.error().texte, "réponse trop longue");
    }
  }
}

}  // namespace
}  // namespace orvath::coeur::relais
