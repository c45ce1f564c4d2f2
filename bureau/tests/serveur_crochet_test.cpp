// The hook socket server on a real socket: where it lives and how it is
// guarded, how lines are read, and how waits end.

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "bureau/entrees_sorties.hpp"
#include "bureau/serveur_crochet.hpp"
#include "bureau/tests/outils_essai.hpp"

namespace orvath::bureau {
namespace {

using namespace std::chrono_literals;
using Horloge = std::chrono::steady_clock;

int connecter(const std::filesystem::path& chemin) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un adresse{};
  adresse.sun_family = AF_UNIX;
  std::strncpy(adresse.sun_path, chemin.c_str(), sizeof adresse.sun_path - 1);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) != 0) {
    ::close(fd);
    return -1;
  }
  regler_delai(fd, SO_RCVTIMEO, 10s);
  return fd;
}

// Everything the server writes until it closes.
std::string lire_jusqu_a_la_fin(int fd) {
  std::string texte;
  char tampon[4096];
  for (ssize_t n; (n = ::recv(fd, tampon, sizeof tampon, 0)) > 0;) texte.append(tampon, static_cast<std::size_t>(n));
  return texte;
}

// A receiver that records the lines and answers from a table. What it
// records is shared with the function it hands out: the server's receiver
// threads may still be on their way out after the server has stopped.
class Recepteur {
 public:
  explicit Recepteur(std::function<std::expected<IssueCrochet, std::string>(const std::string&)> reponse)
      : etat_(std::make_shared<Etat>(std::move(reponse))) {}
  RecepteurCrochet fonction() {
    return [etat = etat_](std::string ligne) {
      std::lock_guard garde(etat->verrou);
      etat->lignes.push_back(ligne);
      return etat->reponse(ligne);
    };
  }
  std::vector<std::string> lignes() {
    std::lock_guard garde(etat_->verrou);
    return etat_->lignes;
  }

 private:
  struct Etat {
    explicit Etat(std::function<std::expected<IssueCrochet, std::string>(const std::string&)> r)
        : reponse(std::move(r)) {}
    std::function<std::expected<IssueCrochet, std::string>(const std::string&)> reponse;
    std::mutex verrou;
    std::vector<std::string> lignes;
  };
  std::shared_ptr<Etat> etat_;
};

class ServeurCrochetTest : public ::testing::Test {
 protected:
  std::filesystem::path chemin() const { return dossier / "orvath/crochet.sock"; }

  ServeurCrochet demarrer(RecepteurCrochet recepteur, ReglagesDuCrochet reglages = {}) {
    auto serveur = lancer_serveur_crochet(chemin(), std::move(recepteur), std::move(reglages));
    EXPECT_TRUE(serveur) << (serveur ? "" : serveur.error());
    return std::move(*serveur);
  }

  // One request, then everything answered.
  std::string echanger(std::string_view requete) {
    const int fd = connecter(chemin());
    EXPECT_GE(fd, 0);
    envoyer_tout(fd, requete);
    std::string reponse = lire_jusqu_a_la_fin(fd);
    ::close(fd);
    return reponse;
  }

  essai::DossierTemporaire dossier;
};

TEST_F(ServeurCrochetTest, CheminSelonLaRegleDuProgrammeCrochet) {
  // The hook program finds the socket by the same rule; "--donnees" plays
  // no part in it.
  const char* anciens[] = {std::getenv("XDG_RUNTIME_DIR"), std::getenv("XDG_CACHE_HOME"), std::getenv("HOME")};
  const std::string sauves[] = {anciens[0] ? anciens[0] : "", anciens[1] ? anciens[1] : "", anciens[2] ? anciens[2] : ""};
  ::setenv("XDG_RUNTIME_DIR", "/run/user/9", 1);
  EXPECT_EQ(chemin_du_socket_crochet(), "/run/user/9/orvath/crochet.sock");
  ::setenv("XDG_RUNTIME_DIR", "", 1);
  ::setenv("XDG_CACHE_HOME", "", 1);
  ::setenv("HOME", "/home/u", 1);
  EXPECT_EQ(chemin_du_socket_crochet(), "/home/u/.cache/orvath/crochet.sock");
  ::setenv("XDG_CACHE_HOME", "/c", 1);
  EXPECT_EQ(chemin_du_socket_crochet(), "/c/orvath/crochet.sock");
  const char* noms[] = {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "HOME"};
  for (int i = 0; i < 3; ++i) {
    if (anciens[i]) {
      ::setenv(noms[i], sauves[i].c_str(), 1);
    } else {
      ::unsetenv(noms[i]);
    }
  }
}

TEST_F(ServeurCrochetTest, DossierEtSocketPrives) {
  // A folder that already exists is closed too.
  std::filesystem::create_directories(dossier / "orvath");
  std::filesystem::permissions(dossier / "orvath", std::filesystem::perms(0755));
  Recepteur recepteur([](const std::string&) { return IssueCrochet::silence(); });
  {
    ServeurCrochet serveur = demarrer(recepteur.fonction());
    EXPECT_EQ(essai::mode_de(dossier / "orvath"), 0700u);
    EXPECT_EQ(essai::mode_de(chemin()), 0600u);
    EXPECT_EQ(serveur.chemin(), chemin());
  }
  // Stopping removes the socket file; missing folders are made 0700.
  EXPECT_FALSE(std::filesystem::exists(chemin()));
  const auto profond = dossier / "a/b/c/crochet.sock";
  auto serveur = lancer_serveur_crochet(profond, recepteur.fonction());
  ASSERT_TRUE(serveur) << serveur.error();
  EXPECT_EQ(essai::mode_de(dossier / "a"), 0700u);
  EXPECT_EQ(essai::mode_de(dossier / "a/b/c"), 0700u);
}

TEST_F(ServeurCrochetTest, CeQuiOccupeLeChemin) {
  Recepteur recepteur([](const std::string&) { return IssueCrochet::repondre("ok\n"); });
  std::filesystem::create_directories(dossier / "orvath");

  // A stale socket (nobody listens) is removed.
  {
    const int perime = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    std::strncpy(adresse.sun_path, chemin().c_str(), sizeof adresse.sun_path - 1);
    ASSERT_EQ(::bind(perime, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse), 0);
    ::close(perime);
  }
  ServeurCrochet premier = demarrer(recepteur.fonction());
  EXPECT_EQ(echanger("x\n"), "ok\n");

  // A live one is left to its owner.
  auto second = lancer_serveur_crochet(chemin(), recepteur.fonction());
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), texte_autre_copie_ecoute);
  EXPECT_EQ(echanger("y\n"), "ok\n");

  // Anything else is never removed.
  const auto fichier = dossier / "autre/crochet.sock";
  std::filesystem::create_directories(fichier.parent_path());
  essai::ecrire_fichier(fichier, "à garder");
  std::filesystem::create_symlink(fichier, dossier / "autre/lien.sock");
  std::filesystem::create_directory(dossier / "autre/dossier.sock");
  for (const auto& occupe : {fichier, dossier / "autre/lien.sock", dossier / "autre/dossier.sock"}) {
    auto refuse = lancer_serveur_crochet(occupe, recepteur.fonction());
    ASSERT_FALSE(refuse);
    EXPECT_EQ(refuse.error(), occupe.string() + " existe et n'est pas un socket : il n'est pas retiré");
  }
  EXPECT_EQ(essai::lire_fichier(fichier), "à garder");
  EXPECT_TRUE(std::filesystem::is_symlink(dossier / "autre/lien.sock"));

  auto sans_dossier = lancer_serveur_crochet("crochet.sock", recepteur.fonction());
  ASSERT_FALSE(sans_dossier);
  EXPECT_EQ(sans_dossier.error(), "le chemin du socket n'a pas de dossier");
  auto trop_long = lancer_serveur_crochet(dossier / std::string(120, 'x'), recepteur.fonction());
  ASSERT_FALSE(trop_long);
  EXPECT_EQ(trop_long.error(), "le chemin du socket est trop long");
}

TEST_F(ServeurCrochetTest, LectureDeLaLigne) {
  Recepteur recepteur([](const std::string& ligne) {
    if (ligne == "muet") return IssueCrochet::silence();
    return IssueCrochet::repondre("longueur " + std::to_string(ligne.size()) + "\n");
  });
  ServeurCrochet serveur = demarrer(recepteur.fonction());

  // In pieces, each within the time-out; what follows the line feed is
  // ignored.
  {
    const int fd = connecter(chemin());
    for (std::string_view morceau : {R"({"event":)", R"({"a":1},)", "\"host\":null}\nreste\n"}) {
      envoyer_tout(fd, morceau);
      std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(lire_jusqu_a_la_fin(fd), "longueur 29\n");
    ::close(fd);
  }
  // Without line feed: the end of the stream ends the line.
  {
    const int fd = connecter(chemin());
    envoyer_tout(fd, "abc");
    ::shutdown(fd, SHUT_WR);
    EXPECT_EQ(lire_jusqu_a_la_fin(fd), "longueur 3\n");
    ::close(fd);
  }
  EXPECT_EQ(echanger("muet\n"), "");
  EXPECT_EQ(echanger("\nsuite\n"), "");  // an empty line reaches nobody
  // Over the limit: cut, and handed over as it is.
  EXPECT_EQ(echanger(std::string(limite_de_requete_crochet + 5000, 'x') + "\n"),
            "longueur " + std::to_string(limite_de_requete_crochet) + "\n");
  EXPECT_EQ(echanger(std::string(limite_de_requete_crochet, 'x') + "\n"),
            "longueur " + std::to_string(limite_de_requete_crochet) + "\n");

  const auto lignes = recepteur.lignes();
  ASSERT_EQ(lignes.size(), 5u);
  EXPECT_EQ(lignes[0], R"({"event":{"a":1},"host":null})");
  EXPECT_EQ(lignes[1], "abc");
}

TEST_F(ServeurCrochetTest, PairMuetEtLentCoupes) {
  Recepteur recepteur([](const std::string&) { return IssueCrochet::repondre("vu\n"); });
  ReglagesDuCrochet reglages;
  reglages.lecture_totale = 3s;
  ServeurCrochet serveur = demarrer(recepteur.fonction(), reglages);

  // Silent: closed after the 2-second receive time-out, without answer.
  const int muet = connecter(chemin());
  auto debut = Horloge::now();
  EXPECT_EQ(lire_jusqu_a_la_fin(muet), "");
  auto duree = Horloge::now() - debut;
  EXPECT_GE(duree, 1900ms);
  EXPECT_LT(duree, 2900ms + 1s);
  ::close(muet);

  // A trickle that would last forever is cut at the whole line's limit; what
  // came is the request.
  const int lent = connecter(chemin());
  std::atomic<bool> fin = false;
  std::thread goutte([&] {
    while (!fin && envoyer_tout(lent, "a")) std::this_thread::sleep_for(200ms);
  });
  debut = Horloge::now();
  EXPECT_EQ(lire_jusqu_a_la_fin(lent), "vu\n");
  duree = Horloge::now() - debut;
  fin = true;
  goutte.join();
  ::close(lent);
  EXPECT_GE(duree, 2900ms);
  EXPECT_LT(duree, 5s);
  ASSERT_EQ(recepteur.lignes().size(), 1u);
  EXPECT_GE(recepteur.lignes()[0].size(), 5u);
}

TEST_F(ServeurCrochetTest, DecisionsRemises) {
  Recepteur recepteur([](const std::string& ligne) { return IssueCrochet::attendre(ligne); });
  ReglagesDuCrochet reglages;
  reglages.delai_d_attente = 3s;
  ServeurCrochet serveur = demarrer(recepteur.fonction(), reglages);

  // Delivered while the connection waits.
  {
    std::string reponse;
    std::thread client([&] { reponse = echanger("k1\n"); });
    while (recepteur.lignes().size() < 1) std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(50ms);
    serveur.remettre_decision("k1", "{\"behavior\":\"allow\"}\n");
    client.join();
    EXPECT_EQ(reponse, "{\"behavior\":\"allow\"}\n");
  }
  // Delivered before the connection: answered at once.
  serveur.remettre_decision("k2", "{\"behavior\":\"deny\"}\n");
  auto debut = Horloge::now();
  EXPECT_EQ(echanger("k2\n"), "{\"behavior\":\"deny\"}\n");
  EXPECT_LT(Horloge::now() - debut, 1500ms);
  // Used up: the next connection for that key waits, then answers "{}\n".
  debut = Horloge::now();
  EXPECT_EQ(echanger("k2\n"), "{}\n");
  EXPECT_GE(Horloge::now() - debut, 2900ms);

  // Two connections on one key: the first answers "{}\n" at once, the
  // second gets the decision.
  {
    std::string premiere;
    std::string seconde;
    std::thread a([&] { premiere = echanger("k3\n"); });
    while (recepteur.lignes().size() < 4) std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(50ms);
    debut = Horloge::now();
    std::thread b([&] { seconde = echanger("k3\n"); });
    a.join();
    EXPECT_EQ(premiere, "{}\n");
    EXPECT_LT(Horloge::now() - debut, 1500ms);
    std::this_thread::sleep_for(50ms);
    serveur.remettre_decision("k3", "decision\n");
    b.join();
    EXPECT_EQ(seconde, "decision\n");
  }
}

TEST_F(ServeurCrochetTest, DecisionsAnticipeesPerimees) {
  std::atomic<std::int64_t> decalage_ms = 0;
  ReglagesDuCrochet reglages;
  reglages.delai_d_attente = 300ms;
  reglages.horloge = [&] { return Horloge::time_point(std::chrono::milliseconds(decalage_ms.load())); };
  Recepteur recepteur([](const std::string& ligne) { return IssueCrochet::attendre(ligne); });
  ServeurCrochet serveur = demarrer(recepteur.fonction(), reglages);

  serveur.remettre_decision("vieille", "v\n");
  serveur.remettre_decision("jeune", "j1\n");
  decalage_ms = 299;
  serveur.remettre_decision("jeune", "j2\n");  // replaces; "vieille" is 299 ms old and stays
  decalage_ms = 300;
  // Whatever its age, an early decision is answered until another one is
  // stored...
  EXPECT_EQ(echanger("jeune\n"), "j2\n");
  serveur.remettre_decision("autre", "a\n");  // ...which removes those 300 ms old or more
  EXPECT_EQ(echanger("vieille\n"), "{}\n");
  EXPECT_EQ(echanger("autre\n"), "a\n");
}

TEST_F(ServeurCrochetTest, AttenteFinieQuandLePairRaccroche) {
  Recepteur recepteur([](const std::string& ligne) { return IssueCrochet::attendre(ligne); });
  ReglagesDuCrochet reglages;
  reglages.delai_d_attente = 5s;
  ServeurCrochet serveur = demarrer(recepteur.fonction(), reglages);

  const int parti = connecter(chemin());
  envoyer_tout(parti, "cle\n");
  while (recepteur.lignes().empty()) std::this_thread::sleep_for(5ms);
  ::close(parti);
  std::this_thread::sleep_for(200ms);
  // The wait of the connection that left is over: its decision is kept for
  // the next connection of that key instead of being lost.
  serveur.remettre_decision("cle", "gardee\n");
  const auto debut = Horloge::now();
  EXPECT_EQ(echanger("cle\n"), "gardee\n");
  EXPECT_LT(Horloge::now() - debut, 2500ms);

  // A peer that only shut down its sending side still waits for its answer.
  const int moitie = connecter(chemin());
  envoyer_tout(moitie, "demi\n");
  ::shutdown(moitie, SHUT_WR);
  while (recepteur.lignes().size() < 3) std::this_thread::sleep_for(5ms);
  std::this_thread::sleep_for(100ms);
  serveur.remettre_decision("demi", "recue\n");
  EXPECT_EQ(lire_jusqu_a_la_fin(moitie), "recue\n");
  ::close(moitie);
}

TEST_F(ServeurCrochetTest, ArretEtEchecDuRecepteur) {
  Recepteur recepteur([](const std::string& ligne) -> std::expected<IssueCrochet, std::string> {
    if (ligne == "panne") return std::unexpected(std::string("la tâche du fil maître a paniqué"));
    return IssueCrochet::attendre(ligne);
  });
  std::optional<ServeurCrochet> serveur = demarrer(recepteur.fonction());
  EXPECT_EQ(echanger("panne\n"), "");

  std::string reponse;
  std::thread client([&] { reponse = echanger("longue\n"); });
  while (recepteur.lignes().size() < 2) std::this_thread::sleep_for(5ms);
  std::this_thread::sleep_for(50ms);
  const auto debut = Horloge::now();
  serveur.reset();
  client.join();
  EXPECT_EQ(reponse, "{}\n");
  EXPECT_LT(Horloge::now() - debut, 5s);
  EXPECT_FALSE(std::filesystem::exists(chemin()));
  EXPECT_EQ(connecter(chemin()), -1);

  // The path is free again.
  ServeurCrochet suivant = demarrer(recepteur.fonction());
  EXPECT_EQ(echanger("panne\n"), "");
}

TEST_F(ServeurCrochetTest, PairDUnAutreUtilisateurRefuse) {
  if (::getuid() != 0) GTEST_SKIP() << "changer d'utilisateur demande les droits de root";
  Recepteur recepteur([](const std::string&) { return IssueCrochet::repondre("jamais\n"); });
  ServeurCrochet serveur = demarrer(recepteur.fonction());
  // Opened on purpose so that the other user reaches the socket at all; the
  // credentials check is what refuses it.
  std::filesystem::permissions(dossier.chemin(), std::filesystem::perms(0755));
  std::filesystem::permissions(dossier / "orvath", std::filesystem::perms(0755));
  std::filesystem::permissions(chemin(), std::filesystem::perms(0777));

  const std::string chemin_texte = chemin().string();
  const pid_t enfant = ::fork();
  if (enfant == 0) {
    // Only system calls from here: the parent has threads.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(10);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    std::memcpy(adresse.sun_path, chemin_texte.data(), chemin_texte.size());
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) != 0) ::_exit(11);
    timeval cinq{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &cinq, sizeof cinq);
    (void)!::send(fd, "demande\n", 8, MSG_NOSIGNAL);
    char tampon[64];
    const ssize_t n = ::recv(fd, tampon, sizeof tampon, 0);
    // Closed without a byte (unread request: reset, else end of stream).
    ::_exit(n <= 0 ? 0 : 12);
  }
  ASSERT_GT(enfant, 0);
  int statut = 0;
  ::waitpid(enfant, &statut, 0);
  ASSERT_TRUE(WIFEXITED(statut));
  EXPECT_EQ(WEXITSTATUS(statut), 0) << "10: setuid, 11: connect, 12: an answer came";
  EXPECT_TRUE(recepteur.lignes().empty());
  // The same request from this user is served.
  EXPECT_EQ(echanger("demande\n"), "jamais\n");
}

// The threads of this process whose name begins with `prefixe`.
std::size_t fils_nommes(std::string_view prefixe) {
  std::size_t n = 0;
  std::error_code erreur;
  for (const auto& tache : std::filesystem::directory_iterator("/proc/self/task", erreur)) {
    std::ifstream flux(tache.path() / "comm");
    std::string nom;
    std::getline(flux, nom);
    if (nom.starts_with(prefixe)) ++n;
  }
  return n;
}

// Whether the server closed `fd` (end of stream or reset) within `delai`.
bool fermee_par_le_serveur(int fd, std::chrono::milliseconds delai) {
  pollfd attente{fd, POLLIN, 0};
  if (::poll(&attente, 1, static_cast<int>(delai.count())) <= 0) return false;
  char octet = 0;
  return ::recv(fd, &octet, 1, MSG_DONTWAIT) <= 0;
}

TEST_F(ServeurCrochetTest, AuDelaDeLaLimiteLePlusAncienMuetPart) {
  Recepteur recepteur([](const std::string& ligne) { return IssueCrochet::repondre(ligne + "\n"); });
  ReglagesDuCrochet reglages;
  reglages.lectures_max = 3;
  reglages.delai_d_echange = 30s;
  reglages.lecture_totale = 30s;
  ServeurCrochet serveur = demarrer(recepteur.fonction(), reglages);
  std::vector<int> muets;
  for (int i = 0; i < 4; ++i) muets.push_back(connecter(chemin()));
  // The one that has waited longest without a byte went; the others keep
  // their time, and the newest keeps its chance to send.
  EXPECT_TRUE(fermee_par_le_serveur(muets[0], 10s));
  for (int i = 1; i < 4; ++i) EXPECT_FALSE(fermee_par_le_serveur(muets[i], 100ms)) << i;
  envoyer_tout(muets[3], "enfin\n");
  EXPECT_EQ(lire_jusqu_a_la_fin(muets[3]), "enfin\n");
  // A request that comes whole is served beside them.
  EXPECT_EQ(echanger("servie\n"), "servie\n");
  for (const int fd : muets) ::close(fd);
}

TEST_F(ServeurCrochetTest, CinqCentsDemandesServiesParmiDesMilliersDeConnexionsMuettes) {
  // Each side of every connection is a descriptor of this process.
  rlimit limite{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limite), 0);
  limite.rlim_cur = std::min<rlim_t>(limite.rlim_max, 8192);
  ::setrlimit(RLIMIT_NOFILE, &limite);
  // The server's side stays under a few hundred descriptors.
  ASSERT_GE(limite.rlim_cur, 1000u);
  const std::size_t budget = limite.rlim_cur - 300;
  const std::size_t demandes = std::min<std::size_t>(500, budget / 7);
  const std::size_t muettes = std::min<std::size_t>(3000, budget - demandes);

  Recepteur recepteur([](const std::string& ligne) { return IssueCrochet::repondre("vu " + ligne + "\n"); });
  ServeurCrochet serveur = demarrer(recepteur.fonction());
  std::atomic<std::size_t> fils_max = 0;
  struct Releve {
    std::atomic<std::size_t>& max;
    std::atomic<bool> fin = false;
    std::thread fil{[this] {
      while (!fin) {
        max = std::max(max.load(), fils_nommes("orvath.crochet"));
        std::this_thread::sleep_for(2ms);
      }
    }};
    ~Releve() {
      fin = true;
      fil.join();
    }
  };
  std::optional<Releve> releve(std::in_place, fils_max);

  // Silent connections first, then between the requests (one request, four
  // silent ones), as an idle peer keeps opening them.
  std::vector<int> muets;
  std::vector<int> clients;
  const std::size_t en_tete = muettes - 4 * demandes;
  for (std::size_t i = 0; i < muettes + demandes; ++i) {
    const int fd = connecter(chemin());
    ASSERT_GE(fd, 0) << i;
    if (i >= en_tete && (i - en_tete) % 5 == 0) {
      envoyer_tout(fd, "demande " + std::to_string(clients.size()) + "\n");
      clients.push_back(fd);
    } else {
      muets.push_back(fd);
    }
  }
  ASSERT_EQ(clients.size(), demandes);

  // Every request is answered.
  for (std::size_t i = 0; i < clients.size(); ++i) {
    EXPECT_EQ(lire_jusqu_a_la_fin(clients[i]), "vu demande " + std::to_string(i) + "\n");
    ::close(clients[i]);
  }
  // Every silent connection is closed, without a byte, by the limit or by
  // its time-out.
  std::size_t fermees = 0;
  for (const int fd : muets) {
    if (fermee_par_le_serveur(fd, 20s)) ++fermees;
    ::close(fd);
  }
  releve.reset();
  EXPECT_EQ(fermees, muets.size());
  // The accepting thread and the receiver threads, never one a connection.
  EXPECT_LE(fils_max.load(), 1 + ReglagesDuCrochet{}.fils_de_reception);
  EXPECT_EQ(recepteur.lignes().size(), demandes);
}

TEST(EmplacementDuServeur, RempliUneFois) {
  essai::DossierTemporaire dossier;
  RecepteurCrochet recepteur = [](std::string ligne) { return IssueCrochet::attendre(std::move(ligne)); };
  // Nothing to deliver to yet: dropped without harm.
  remettre_decision("avant", "x\n");
  EXPECT_FALSE(serveur_crochet_installe());

  auto premier = lancer_serveur_crochet(dossier / "un/crochet.sock", recepteur);
  auto second = lancer_serveur_crochet(dossier / "deux/crochet.sock", recepteur);
  ASSERT_TRUE(premier && second);
  EXPECT_TRUE(installer_serveur_crochet(std::move(*premier)));
  EXPECT_FALSE(installer_serveur_crochet(std::move(*second)));
  EXPECT_TRUE(serveur_crochet_installe());
  EXPECT_TRUE(std::filesystem::exists(dossier / "un/crochet.sock"));
  EXPECT_FALSE(std::filesystem::exists(dossier / "deux/crochet.sock")) << "the second one is stopped";

  remettre_decision("cle", "par l'emplacement\n");
  const int fd = connecter(dossier / "un/crochet.sock");
  envoyer_tout(fd, "cle\n");
  EXPECT_EQ(lire_jusqu_a_la_fin(fd), "par l'emplacement\n");
  ::close(fd);
}

}  // namespace
}  // namespace orvath::bureau
