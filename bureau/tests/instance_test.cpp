// The instance lock and the door, in one process: the folder rules, the
// lock and its descriptor, the door file, the door's checks and the
// client's hand-over.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include <fmt/format.h>

#include "bureau/entrees_sorties.hpp"
#include "bureau/instance.hpp"
#include "bureau/tests/autre_utilisateur.hpp"
#include "bureau/tests/outils_essai.hpp"

namespace orvath::bureau {
namespace {

using namespace std::chrono_literals;
using essai::DossierTemporaire;

TEST(DossierDInstance, SelonLesOptions) {
  const EnvironnementDInstance avec_runtime{"/run/user/7", "/tmp", 7};
  const EnvironnementDInstance sans_runtime{std::nullopt, "/var/tmp", 7};
  const EnvironnementDInstance runtime_vide{"", "/tmp", 7};
  const std::optional<DossiersDeDonnees> standard = dossiers_de_donnees({"/home/u", std::nullopt, std::nullopt});
  OptionsDeDemarrage normal;
  OptionsDeDemarrage donnees;
  donnees.donnees = "/d";
  OptionsDeDemarrage exemple = donnees;
  exemple.exemple = true;

  const auto a = dossier_d_instance(exemple, standard, avec_runtime);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->chemin, "/run/user/7/orvath-exemple-instance");
  EXPECT_TRUE(a->prive);
  const auto b = dossier_d_instance(exemple, standard, sans_runtime);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->chemin, "/var/tmp/orvath-exemple-instance-7");
  EXPECT_EQ(dossier_d_instance(exemple, standard, runtime_vide)->chemin, "/tmp/orvath-exemple-instance-7");
  const auto c = dossier_d_instance(donnees, standard, avec_runtime);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->chemin, "/d");
  EXPECT_FALSE(c->prive);
  EXPECT_EQ(dossier_d_instance(normal, standard, avec_runtime)->chemin, "/home/u/.local/share/orvath");
  EXPECT_FALSE(dossier_d_instance(normal, std::nullopt, avec_runtime));
}

TEST(VerrouDInstance, ExclusifEtRenduALaFermeture) {
  DossierTemporaire dossier;
  const DossierDInstance instance{dossier / "a/b", false};
  IssueDuVerrou premier = prendre_le_verrou(instance);
  ASSERT_EQ(premier.genre, IssueDuVerrou::Genre::pris) << premier.erreur;
  EXPECT_TRUE(std::filesystem::exists(dossier / "a/b/orvath-bureau.verrou"));
  EXPECT_EQ(std::filesystem::file_size(dossier / "a/b/orvath-bureau.verrou"), 0u);

  // Another open of the same file, as another copy would make.
  EXPECT_EQ(prendre_le_verrou(instance).genre, IssueDuVerrou::Genre::occupe);
  premier.verrou.fermer();
  EXPECT_EQ(prendre_le_verrou(instance).genre, IssueDuVerrou::Genre::pris);
}

TEST(VerrouDInstance, DescripteurFermeDansLesEnfants) {
  DossierTemporaire dossier;
  const DossierDInstance instance{dossier.chemin(), false};
  IssueDuVerrou verrou = prendre_le_verrou(instance);
  ASSERT_EQ(verrou.genre, IssueDuVerrou::Genre::pris);

  // A child that outlives the lock's holder must not keep the lock.
  pid_t enfant = -1;
  char programme[] = "/bin/sleep";
  char duree[] = "10";
  char* argv[] = {programme, duree, nullptr};
  ASSERT_EQ(::posix_spawn(&enfant, programme, nullptr, nullptr, argv, environ), 0);
  std::error_code erreur;
  for (const auto& entree : std::filesystem::directory_iterator("/proc/" + std::to_string(enfant) + "/fd", erreur)) {
    EXPECT_NE(std::filesystem::read_symlink(entree.path(), erreur).filename(), "orvath-bureau.verrou");
  }
  verrou.verrou.fermer();
  EXPECT_EQ(prendre_le_verrou(instance).genre, IssueDuVerrou::Genre::pris);
  ::kill(enfant, SIGKILL);
  ::waitpid(enfant, nullptr, 0);
}

TEST(VerrouDInstance, DossierPriveVerifie) {
  DossierTemporaire dossier;
  const DossierDInstance neuf{dossier / "prive", true};
  IssueDuVerrou issue = prendre_le_verrou(neuf);
  ASSERT_EQ(issue.genre, IssueDuVerrou::Genre::pris) << issue.erreur;
  EXPECT_EQ(essai::mode_de(neuf.chemin), 0700u);

  std::filesystem::create_directory(dossier / "ouvert");
  std::filesystem::permissions(dossier / "ouvert", std::filesystem::perms(0755));
  const IssueDuVerrou ouvert = prendre_le_verrou({dossier / "ouvert", true});
  EXPECT_EQ(ouvert.genre, IssueDuVerrou::Genre::echec);
  EXPECT_NE(ouvert.erreur.find("ouvert à d'autres utilisateurs"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dossier / "ouvert/orvath-bureau.verrou"));

  // A link planted in place of the folder is never followed.
  std::filesystem::create_directory_symlink(neuf.chemin, dossier / "lien");
  const IssueDuVerrou lien = prendre_le_verrou({dossier / "lien", true});
  EXPECT_EQ(lien.genre, IssueDuVerrou::Genre::echec);
  EXPECT_NE(lien.erreur.find("n'est pas un dossier"), std::string::npos);

  if (::getuid() == 0) {
    std::filesystem::create_directory(dossier / "autre");
    std::filesystem::permissions(dossier / "autre", std::filesystem::perms(0700));
    ASSERT_EQ(::chown((dossier / "autre").c_str(), 65534, 65534), 0);
    const IssueDuVerrou autre = prendre_le_verrou({dossier / "autre", true});
    EXPECT_EQ(autre.genre, IssueDuVerrou::Genre::echec);
    EXPECT_NE(autre.erreur.find("appartient à un autre utilisateur"), std::string::npos);
  }
}

// The process's file-creation mask for the life of one test.
class Masque {
 public:
  explicit Masque(mode_t masque) : ancien_(::umask(masque)) {}
  ~Masque() { ::umask(ancien_); }

 private:
  mode_t ancien_;
};

TEST(VerrouDInstance, ModesQuelQueSoitLeMasque) {
  for (const mode_t masque : {mode_t{000}, mode_t{077}}) {
    DossierTemporaire dossier;
    Masque m(masque);
    IssueDuVerrou issue = prendre_le_verrou({dossier / "a/b", false});
    ASSERT_EQ(issue.genre, IssueDuVerrou::Genre::pris) << issue.erreur;
    EXPECT_EQ(essai::mode_de(dossier / "a"), 0700u) << masque;
    EXPECT_EQ(essai::mode_de(dossier / "a/b"), 0700u) << masque;
    EXPECT_EQ(essai::mode_de(dossier / "a/b/orvath-bureau.verrou"), 0600u) << masque;
    auto porte = preparer_porte(dossier / "a/b");
    ASSERT_TRUE(porte) << porte.error();
    EXPECT_EQ(essai::mode_de(dossier / "a/b/orvath-bureau.porte"), 0600u) << masque;
  }
}

TEST(VerrouDInstance, FichierDuVerrouQuiNEstPasLeNotre) {
  DossierTemporaire dossier;
  const auto verrou = [&](std::string_view nom) { return dossier / nom / "orvath-bureau.verrou"; };
  for (const char* nom : {"lien", "dossier", "tube", "ancien", "autre"}) std::filesystem::create_directory(dossier / nom);
  essai::ecrire_fichier(dossier / "cible", "");
  std::filesystem::create_symlink(dossier / "cible", verrou("lien"));
  std::filesystem::create_directory(verrou("dossier"));
  ASSERT_EQ(::mkfifo(verrou("tube").c_str(), 0600), 0);
  essai::ecrire_fichier(verrou("ancien"), "");
  std::filesystem::permissions(verrou("ancien"), std::filesystem::perms(0644));

  // Whatever is in the way, the lock is not taken and the reason is said;
  // nothing blocks on a pipe.
  const std::pair<const char*, std::string_view> refus[] = {
      {"lien", "est un lien : il n'est pas suivi"},
      {"dossier", "Is a directory"},
      {"tube", "n'est pas un fichier ordinaire"},
  };
  for (const auto& [nom, raison] : refus) {
    const IssueDuVerrou issue = prendre_le_verrou({dossier / nom, false});
    EXPECT_EQ(issue.genre, IssueDuVerrou::Genre::echec) << nom;
    EXPECT_NE(issue.erreur.find(raison), std::string::npos) << issue.erreur;
  }
  EXPECT_EQ(essai::lire_fichier(dossier / "cible"), "");

  // A lock file that an earlier version left readable by all: closed, then
  // taken.
  const IssueDuVerrou ancien = prendre_le_verrou({dossier / "ancien", false});
  EXPECT_EQ(ancien.genre, IssueDuVerrou::Genre::pris) << ancien.erreur;
  EXPECT_EQ(essai::mode_de(verrou("ancien")), 0600u);

  if (::getuid() != 0) GTEST_SKIP() << "un fichier d'un autre utilisateur demande les droits de root";
  essai::ecrire_fichier(verrou("autre"), "");
  ASSERT_EQ(::chown(verrou("autre").c_str(), essai::uid_de_nobody, essai::uid_de_nobody), 0);
  const IssueDuVerrou autre = prendre_le_verrou({dossier / "autre", false});
  EXPECT_EQ(autre.genre, IssueDuVerrou::Genre::echec);
  EXPECT_NE(autre.erreur.find("appartient à un autre utilisateur"), std::string::npos) << autre.erreur;
}

TEST(FichierDePorte, Lecture) {
  const std::string jeton(64, 'a');
  struct Cas {
    std::string contenu;
    std::optional<std::uint16_t> port;
  };
  const Cas cas[] = {
      {"4242\n" + jeton + "\n", 4242},
      {"4242\r\n" + jeton + "\r\n", 4242},
      {" +4242 \n  " + jeton + "\t", 4242},
      {"65535\n" + jeton, 65535},
      {"65536\n" + jeton + "\n", std::nullopt},
      {"-1\n" + jeton + "\n", std::nullopt},
      {"42a\n" + jeton + "\n", std::nullopt},
      {"\n" + jeton + "\n", std::nullopt},
      {"4242\n" + jeton.substr(1) + "\n", std::nullopt},
      {"4242\n" + jeton + "b\n", std::nullopt},
      {"4242\n", std::nullopt},
      {"4242", std::nullopt},
      {"", std::nullopt},
  };
  for (const Cas& c : cas) {
    const auto lu = lire_fichier_de_porte(c.contenu);
    if (c.port) {
      ASSERT_TRUE(lu) << c.contenu;
      EXPECT_EQ(lu->first, *c.port);
      EXPECT_EQ(lu->second, jeton);
    } else {
      ASSERT_FALSE(lu) << c.contenu;
      EXPECT_EQ(lu.error(), texte_porte_pas_ecrite);
    }
  }
  // The token's characters are not examined, only its length in bytes;
  // the file must be UTF-8.
  EXPECT_TRUE(lire_fichier_de_porte("4242\n" + std::string(62, 'a') + "\xc3\xa9\n"));
  EXPECT_FALSE(lire_fichier_de_porte("4242\n" + std::string(63, 'a') + "\xff\n"));
}

// A door served on a thread of the test, shut down at the end.
class PorteDEssai : public ::testing::Test {
 protected:
  void SetUp() override {
    auto porte = preparer_porte(dossier.chemin());
    ASSERT_TRUE(porte) << porte.error();
    port_ = porte->port;
    jeton_ = porte->jeton;
    ecoute_ = porte->ecoute.fd();
    auto [envoyeur, recepteur] = CanalDePorte::creer();
    recepteur_ = std::move(recepteur);
    fil_ = std::thread([porte = std::move(*porte), envoyeur = std::move(envoyeur)]() mutable {
      servir_porte(std::move(porte.ecoute), std::move(porte.jeton), std::move(envoyeur), 300ms);
    });
  }
  void TearDown() override {
    if (fil_.joinable()) {
      ::shutdown(ecoute_, SHUT_RDWR);
      fil_.join();
    }
  }

  // Sends `demande` on a new connection (then ends the stream when asked)
  // and reads until the door closes.
  std::string echanger(std::string_view demande, bool finir = false) const {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons(port_);
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse), 0);
    regler_delai(fd, SO_RCVTIMEO, 5s);
    envoyer_tout(fd, demande);
    if (finir) ::shutdown(fd, SHUT_WR);
    std::string reponse;
    char tampon[256];
    for (ssize_t n; (n = ::recv(fd, tampon, sizeof tampon, 0)) > 0;) reponse.append(tampon, static_cast<std::size_t>(n));
    ::close(fd);
    return reponse;
  }

  std::optional<MessageDePorte> message_suivant(std::chrono::milliseconds delai = 1s) {
    return recepteur_.recevoir_jusqu_a(std::chrono::steady_clock::now() + delai).first;
  }

  DossierTemporaire dossier;
  std::uint16_t port_ = 0;
  std::string jeton_;
  int ecoute_ = -1;
  CanalDePorte::Recepteur recepteur_;
  std::thread fil_;
};

TEST_F(PorteDEssai, FichierDePorteEcritEnPrive) {
  const std::string contenu = essai::lire_fichier(dossier / "orvath-bureau.porte");
  EXPECT_EQ(contenu, std::to_string(port_) + "\n" + jeton_ + "\n");
  EXPECT_EQ(jeton_.size(), 64u);
  EXPECT_EQ(jeton_.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(essai::mode_de(dossier / "orvath-bureau.porte"), 0600u);
  EXPECT_FALSE(std::filesystem::exists(dossier / ("orvath-bureau.porte." + std::to_string(::getpid()))));
}

TEST_F(PorteDEssai, TemporairePlanteJamaisSuivi) {
  // A link planted under the temporary name: the next door file must not be
  // written through it.
  const auto cible = dossier / "cible";
  essai::ecrire_fichier(cible, "intact");
  std::filesystem::create_symlink(cible, dossier / ("orvath-bureau.porte." + std::to_string(::getpid())));
  auto autre = preparer_porte(dossier.chemin());
  ASSERT_TRUE(autre) << autre.error();
  EXPECT_EQ(essai::lire_fichier(cible), "intact");
  EXPECT_EQ(essai::lire_fichier(dossier / "orvath-bureau.porte"), std::to_string(autre->port) + "\n" + autre->jeton + "\n");
  EXPECT_NE(autre->jeton, jeton_) << "a new token at every door";
}

TEST_F(PorteDEssai, PasserLaMain) {
  ASSERT_TRUE(passer_la_main(dossier.chemin(), std::nullopt));
  EXPECT_EQ(message_suivant(), MessageDePorte::montrer());
  ASSERT_TRUE(passer_la_main(dossier.chemin(), "orvath://c/42"));
  EXPECT_EQ(message_suivant(), MessageDePorte::vers("orvath://c/42"));
}

TEST_F(PorteDEssai, DemandesRefuseesSansReponse) {
  const std::string lien_trop_long = "lien orvath://" + std::string(5000, 'a');
  const std::string refusees[] = {
      std::string(64, '0') + "\nmontrer\n",
      jeton_.substr(0, 63) + "\nmontrer\n",
      jeton_ + "0\nmontrer\n",
      jeton_ + "\nMontrer\n",
      jeton_ + "\nlien https://exemple.org\n",
      jeton_ + "\nlien orvath://a b\n",
      jeton_ + "\nlien  orvath://a\n",
      jeton_ + "\n" + lien_trop_long + "\n",
      jeton_ + std::string(5000, ' ') + "\nmontrer\n",
      jeton_ + "\n",
      "",
  };
  for (const std::string& demande : refusees) EXPECT_EQ(echanger(demande), "") << demande.substr(0, 90);
  EXPECT_FALSE(message_suivant(100ms));

  // Carriage returns are accepted, and so is a last line ended by the end
  // of the stream; a last line left open runs into the time-out.
  EXPECT_EQ(echanger(jeton_ + "\r\nlien zerval://i/1\r\n"), "ok\n");
  EXPECT_EQ(message_suivant(), MessageDePorte::vers("zerval://i/1"));
  EXPECT_EQ(echanger(jeton_ + "\nmontrer", true), "ok\n");
  EXPECT_EQ(message_suivant(), MessageDePorte::montrer());
  EXPECT_EQ(echanger(jeton_ + "\nmontrer"), "");
  EXPECT_FALSE(message_suivant(100ms));
}

TEST_F(PorteDEssai, ClientMuetCoupeParLaPorte) {
  // A client that connects and says nothing holds the door for its time-out
  // only; the next client is served.
  const int muet = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_port = htons(port_);
  adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(muet, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse), 0);
  EXPECT_EQ(echanger(jeton_ + "\nmontrer\n"), "ok\n");
  ::close(muet);
}

TEST_F(PorteDEssai, VisiteursLentsOuMuetsNeRetiennentPersonne) {
  const auto connecter = [&] {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons(port_);
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse), 0);
    return fd;
  };
  // One visitor sends the right token a byte at a time, forever; more
  // silent ones than the door reads at once wait beside it.
  const int lent = connecter();
  std::atomic<bool> fin = false;
  std::thread goutte([&] {
    for (std::size_t i = 0; !fin && envoyer_tout(lent, jeton_.substr(i % jeton_.size(), 1)); ++i) {
      std::this_thread::sleep_for(50ms);
    }
  });
  std::vector<int> muets;
  for (std::size_t i = 0; i < visites_de_porte_max + 20; ++i) muets.push_back(connecter());

  ASSERT_TRUE(passer_la_main(dossier.chemin(), "orvath://c/7"));
  EXPECT_EQ(message_suivant(), MessageDePorte::vers("orvath://c/7"));

  // The slow visitor's time ran out: closed without an answer.
  regler_delai(lent, SO_RCVTIMEO, 10s);
  char octet = 0;
  EXPECT_LE(::recv(lent, &octet, 1, 0), 0);
  fin = true;
  goutte.join();
  ::close(lent);
  for (const int fd : muets) ::close(fd);
  EXPECT_FALSE(message_suivant(100ms));
}

TEST(FichierDePorte, UidsALEcoute) {
  // As /proc/net/tcp and /proc/net/tcp6 print them on this machine: each
  // 32-bit word of the address as it lies in memory.
  const auto mot = [](std::uint32_t ordre_reseau) {
    return fmt::format("{:08X}", ordre_reseau);
  };
  const std::string boucle = mot(htonl(INADDR_LOOPBACK));
  const std::string tcp = fmt::format(
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
      "   0: {0}:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 1 1 0\n"
      "   1: 00000000:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000    42        0 2 1 0\n"
      "   2: {1}:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000     7        0 3 1 0\n"
      "   3: {0}:1F90 {0}:D431 01 00000000:00000000 00:00000000 00000000     9        0 4 1 0\n"
      "   4: {0}:1F91 00000000:0000 0A 00000000:00000000 00:00000000 00000000     5        0 5 1 0\n",
      boucle, mot(htonl(0x0A000001)));
  EXPECT_EQ(uids_a_l_ecoute(tcp, 0x1F90), (std::vector<uid_t>{1000, 42}));
  EXPECT_EQ(uids_a_l_ecoute(tcp, 0x1F91), (std::vector<uid_t>{5}));
  EXPECT_TRUE(uids_a_l_ecoute(tcp, 80).empty());
  const std::string tcp6 = fmt::format(
      "  sl  local_address                         remote_address                        st ... uid\n"
      "   0: 00000000000000000000000000000000:1F90 00000000000000000000000000000000:0000 0A "
      "00000000:00000000 00:00000000 00000000    11        0 6 1 0\n"
      "   1: 0000000000000000{0}{1}:1F90 00000000000000000000000000000000:0000 0A "
      "00000000:00000000 00:00000000 00000000    12        0 7 1 0\n"
      "   2: 00000000000000000000000001000000:1F90 00000000000000000000000000000000:0000 0A "
      "00000000:00000000 00:00000000 00000000    13        0 8 1 0\n",
      mot(htonl(0xFFFF)), boucle);
  EXPECT_EQ(uids_a_l_ecoute(tcp6, 0x1F90), (std::vector<uid_t>{11, 12}));
  EXPECT_TRUE(uids_a_l_ecoute("", 0x1F90).empty());
  EXPECT_TRUE(uids_a_l_ecoute("entête seule\n   0: n'importe quoi\n", 0x1F90).empty());
}

TEST(PasserLaMain, RienPourLaPorteDUnAutreUtilisateur) {
  if (::getuid() != 0) GTEST_SKIP() << "écouter sous un autre utilisateur demande les droits de root";
  DossierTemporaire dossier;
  // The door file of an earlier run names a port that another user holds
  // now.
  essai::EcouteDUnAutre autre;
  ASSERT_TRUE(autre.port());
  essai::ecrire_fichier(dossier / "orvath-bureau.porte", fmt::format("{}\n{}\n", *autre.port(), std::string(64, 'e')));
  EXPECT_EQ(verifier_ecoute_de_la_porte(*autre.port(), ::getuid()).error(), texte_porte_d_un_autre);
  EXPECT_TRUE(verifier_ecoute_de_la_porte(*autre.port(), essai::uid_de_nobody));
  const DelaisDeLaPorte courts{400ms, 50ms, 200ms, 150ms};
  auto passe = passer_la_main(dossier.chemin(), "orvath://invitation/X", courts);
  ASSERT_FALSE(passe);
  EXPECT_EQ(passe.error(), texte_porte_d_un_autre);
  EXPECT_EQ(autre.terminer(), 0u) << "neither the token nor the link left";

  // Nobody listens there any more: the check says so too.
  EXPECT_EQ(verifier_ecoute_de_la_porte(*autre.port(), ::getuid()).error(), texte_porte_inverifiable);
}

TEST(PasserLaMain, FichierDePorteQuiNEstPasLeNotre) {
  DossierTemporaire dossier;
  essai::ecrire_fichier(dossier / "ailleurs", "4242\n" + std::string(64, 'e') + "\n");
  std::filesystem::create_symlink(dossier / "ailleurs", dossier / "orvath-bureau.porte");
  const DelaisDeLaPorte courts{100ms, 50ms, 100ms, 100ms};
  EXPECT_EQ(passer_la_main(dossier.chemin(), std::nullopt, courts).error(), texte_porte_lien);
  if (::getuid() != 0) return;
  std::filesystem::remove(dossier / "orvath-bureau.porte");
  std::filesystem::copy_file(dossier / "ailleurs", dossier / "orvath-bureau.porte");
  ASSERT_EQ(::chown((dossier / "orvath-bureau.porte").c_str(), essai::uid_de_nobody, essai::uid_de_nobody), 0);
  EXPECT_EQ(passer_la_main(dossier.chemin(), std::nullopt, courts).error(), texte_porte_d_un_autre);
}

TEST(PasserLaMain, SansPorteOuPorteGelee) {
  DossierTemporaire dossier;
  const DelaisDeLaPorte courts{400ms, 50ms, 200ms, 150ms};
  auto sans_fichier = passer_la_main(dossier.chemin(), std::nullopt, courts);
  ASSERT_FALSE(sans_fichier);
  EXPECT_EQ(sans_fichier.error(), texte_porte_pas_ecrite);

  // A door that accepts (the system does it) but never answers.
  const int gelee = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(gelee, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse), 0);
  ASSERT_EQ(::listen(gelee, 16), 0);
  socklen_t taille = sizeof adresse;
  ::getsockname(gelee, reinterpret_cast<sockaddr*>(&adresse), &taille);
  essai::ecrire_fichier(dossier / "orvath-bureau.porte", std::to_string(ntohs(adresse.sin_port)) + "\n" + std::string(64, 'f') + "\n");
  const auto debut = std::chrono::steady_clock::now();
  auto sans_reponse = passer_la_main(dossier.chemin(), "orvath://x", courts);
  const auto duree = std::chrono::steady_clock::now() - debut;
  ASSERT_FALSE(sans_reponse);
  EXPECT_EQ(sans_reponse.error(), texte_systeme(EAGAIN));
  // Each try ends on its read time-out (150 ms); the first to end past the
  // deadline is the last.
  EXPECT_GE(duree, 400ms);
  EXPECT_LT(duree, 3s);
  ::close(gelee);

  // A port where nobody listens.
  essai::ecrire_fichier(dossier / "orvath-bureau.porte", std::to_string(ntohs(adresse.sin_port)) + "\n" + std::string(64, 'f') + "\n");
  auto refusee = passer_la_main(dossier.chemin(), std::nullopt, courts);
  ASSERT_FALSE(refusee);
  EXPECT_EQ(refusee.error(), texte_systeme(ECONNREFUSED));
}

}  // namespace
}  // namespace orvath::bureau
