// The built orvath-hook, started as the agent starts it: the event on
// standard input, a hook server listening on the socket path of a temporary
// XDG_RUNTIME_DIR, and a renamed copy of /bin/sh as the terminal it runs in.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "hook/crochet.hpp"
#include "hook/ecrivain_trie.hpp"
#include "tests/soutien/dossier_temporaire.hpp"
#include "hook/tests/lancement.hpp"
#include "hook/tests/serveur_de_test.hpp"

namespace orvath::hook {
namespace {

using namespace std::chrono_literals;
using essai::Issue;
using essai::Lancement;
using essai::ServeurDeTest;

constexpr std::string_view refus =
    R"({"hookSpecificOutput":{"decision":{"behavior":"deny","message":"Refusé depuis Orvath."},"hookEventName":"PermissionRequest"}})"
    "\n";
constexpr std::string_view accord =
    R"({"hookSpecificOutput":{"decision":{"behavior":"allow"},"hookEventName":"PermissionRequest"}})"
    "\n";
constexpr std::string_view demande =
    R"({"session_id":"s1","hook_event_name":"PermissionRequest","tool_name":"Bash","tool_input":{"command":"rm -r /tmp/x"},"cwd":"/p"})";
constexpr std::string_view evenement_de_demande =
    R"({"cwd":"\/p","hook_event_name":"PermissionRequest","session_id":"s1","tool_input":{"command":"rm -r \/tmp\/x"},"tool_name":"Bash"})";

class ProgrammeCrochet : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(dossier.chemin() / "orvath"); }

  std::string chemin_du_socket() const { return dossier / "orvath/crochet.sock"; }

  // Started inside a terminal named "kitty", with the event on its input.
  Lancement lancement(std::string entree, std::vector<std::string> parents = {"kitty"}) const {
    Lancement l;
    l.entree = std::move(entree);
    l.environnement = {"XDG_RUNTIME_DIR=" + dossier.chemin().string(), "HOME=" + (dossier / "maison").string()};
    l.parents = std::move(parents);
    l.dossier = dossier.chemin();
    return l;
  }

  // The "host" member for a parent of the chain.
  std::string hote(const Issue& issue, std::string_view nom, std::string_view affiche, std::size_t rang = 0) const {
    std::string texte = R"("host":{"bundleID":)";
    ecrire_texte_json(std::filesystem::canonical(essai::copie_de_parent(dossier.chemin(), nom)).string(), texte);
    texte += R"(,"name":)";
    ecrire_texte_json(affiche, texte);
    texte += R"(,"pid":)";
    texte += rang < issue.pids_des_parents.size() ? std::to_string(issue.pids_des_parents[rang]) : "?";
    texte += "}";
    return texte;
  }

  static void verifier_fin_silencieuse(const Issue& issue) {
    EXPECT_TRUE(issue.termine);
    EXPECT_FALSE(issue.signale);
    EXPECT_EQ(issue.statut, 0);
    EXPECT_EQ(issue.erreurs, "");
  }

  orvath::essais::DossierTemporaire dossier;
};

TEST_F(ProgrammeCrochet, EvenementsTransmisOctetPourOctet) {
  const std::pair<std::string_view, std::string_view> cas[] = {
      {R"({"session_id":"s1","hook_event_name":"Notification"})", R"({"hook_event_name":"Notification","session_id":"s1"})"},
      {R"({"hook_event_name":"PostToolUse","tool_input":{"command":"ls"},"tool_response":{"stdout":"x"},"session_id":"a"})",
       R"({"hook_event_name":"PostToolUse","session_id":"a"})"},
      {R"({"hook_event_name":"PreToolUse","tool_input":{"file_path":"/a/b","x10":1,"x9":2},"tool_response":{}})",
       R"({"hook_event_name":"PreToolUse","tool_input":{"file_path":"\/a\/b","x9":2,"x10":1}})"},
      {" {\"hook_event_name\":\"Inventé\",\"n\":[0.1,1.0,-0,18446744073709551615],\"t\":\"\\u00e9\\t\"}\n",
       R"({"hook_event_name":"Inventé","n":[0.10000000000000001,1,-0,18446744073709551615],"t":"é\t"})"},
  };
  for (const auto& [entree, evenement] : cas) {
    // The server answers even events that need no answer: nothing is read.
    ServeurDeTest serveur(chemin_du_socket(), R"({"behavior":"deny"})" "\n");
    const Issue issue = essai::lancer_crochet(lancement(std::string(entree)));
    verifier_fin_silencieuse(issue);
    EXPECT_EQ(issue.sortie, "");
    const auto lignes = serveur.lignes(1);
    ASSERT_EQ(lignes.size(), 1u) << entree;
    EXPECT_EQ(lignes[0], R"({"event":)" + std::string(evenement) + "," + hote(issue, "kitty", "kitty") + "}");
  }
}

TEST_F(ProgrammeCrochet, DecisionImprimee) {
  const std::pair<std::string, std::string_view> cas[] = {
      {R"({"behavior":"deny"})" "\n", refus},
      {R"({"behavior":"allow"})" "\n", accord},
      {R"({"behavior":"allow","updatedPermissions":[{"type":"addRules","destination":"session","rules":[{"toolName":"Bash","ruleContent":"rm -r /tmp/x"}],"behavior":"allow"}]})" "\n",
       R"({"hookSpecificOutput":{"decision":{"behavior":"allow","updatedPermissions":[{"behavior":"allow","destination":"session","rules":[{"ruleContent":"rm -r \/tmp\/x","toolName":"Bash"}],"type":"addRules"}]},"hookEventName":"PermissionRequest"}})" "\n"},
      {R"({"behavior":"allow","updatedPermissions":[]})" "\n", accord},
      {R"({"behavior":"allow","updatedPermissions":{"a":1}})" "\n", accord},
      {"{}\n", ""},
      {R"({"behavior":"ask"})" "\n", ""},
      {R"({"behavior":"Allow"})" "\n", ""},
      // Bytes after the line feed in the same write are ignored.
      {R"({"behavior":"deny"})" "\n" R"({"behavior":"allow"})" "\n", refus},
      // A line without line feed, then the end of the stream.
      {R"({"behavior":"allow"})", accord},
      // A line longer than the reply limit is no reply, even when its first
      // 64,000 bytes would read as one.
      {R"({"behavior":"allow"})" + std::string(70'000, ' ') + "x\n", ""},
      // No answer at all: the connection closes.
      {"", ""},
  };
  for (const auto& [reponse, sortie] : cas) {
    ServeurDeTest serveur(chemin_du_socket(), std::string(reponse));
    const Issue issue = essai::lancer_crochet(lancement(std::string(demande)));
    verifier_fin_silencieuse(issue);
    EXPECT_EQ(issue.sortie, sortie) << reponse;
    const auto lignes = serveur.lignes(1);
    ASSERT_EQ(lignes.size(), 1u);
    EXPECT_EQ(lignes[0], R"({"event":)" + std::string(evenement_de_demande) + "," + hote(issue, "kitty", "kitty") + "}");
  }
}

TEST_F(ProgrammeCrochet, EntreesQuiNeSontPasDesEvenements) {
  const std::string_view entrees[] = {
      R"({"hook_event_name":42})", "[]", "{", "", R"({"session_id":"s"})", R"({"hook_event_name":null})",
      R"({"hook_event_name":"Stop"} x)", "\xef\xbb\xbf{\"hook_event_name\":\"Stop\"}",
  };
  ServeurDeTest serveur(chemin_du_socket(), R"({"behavior":"allow"})" "\n");
  for (std::string_view entree : entrees) {
    const Issue issue = essai::lancer_crochet(lancement(std::string(entree)));
    verifier_fin_silencieuse(issue);
    EXPECT_EQ(issue.sortie, "");
  }
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(serveur.connexions(), 0u);
}

TEST_F(ProgrammeCrochet, SansServeurFinImmediate) {
  for (const bool socket_perime : {false, true}) {
    if (socket_perime) {
      // A socket file left by a desktop program that has ended.
      const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un adresse{};
      adresse.sun_family = AF_UNIX;
      std::strncpy(adresse.sun_path, chemin_du_socket().c_str(), sizeof adresse.sun_path - 1);
      ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse), 0);
      ASSERT_EQ(::listen(fd, 1), 0);
      ::close(fd);
      ASSERT_TRUE(std::filesystem::exists(chemin_du_socket()));
    }
    const Issue issue = essai::lancer_crochet(lancement(std::string(demande)));
    verifier_fin_silencieuse(issue);
    EXPECT_EQ(issue.sortie, "");
    EXPECT_LT(issue.duree, 10s);
  }
}

TEST_F(ProgrammeCrochet, LimiteDeTailleDeLEntree) {
  const std::string evenement = R"({"hook_event_name":"Notification"})";
  std::string juste = evenement + std::string(limite_d_entree - evenement.size(), ' ');
  ASSERT_EQ(juste.size(), 20'000'000u);
  {
    ServeurDeTest serveur(chemin_du_socket());
    const Issue issue = essai::lancer_crochet(lancement(std::move(juste), {}));
    verifier_fin_silencieuse(issue);
    EXPECT_EQ(serveur.lignes(1).size(), 1u);
  }
  std::string trop = evenement + std::string(limite_d_entree + 1 - evenement.size(), ' ');
  ServeurDeTest serveur(chemin_du_socket());
  const Issue issue = essai::lancer_crochet(lancement(std::move(trop), {}));
  verifier_fin_silencieuse(issue);
  // Drained to its end: the agent never meets a closed pipe.
  EXPECT_TRUE(issue.entree_entiere);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(serveur.connexions(), 0u);
}

TEST_F(ProgrammeCrochet, ArgumentsIgnores) {
  ServeurDeTest serveur(chemin_du_socket(), R"({"behavior":"deny"})" "\n");
  Lancement l = lancement(std::string(demande));
  l.arguments = {"--aide", "-v", "x"};
  const Issue issue = essai::lancer_crochet(l);
  verifier_fin_silencieuse(issue);
  EXPECT_EQ(issue.sortie, refus);
}

TEST_F(ProgrammeCrochet, HoteParUnParentRenomme) {
  struct Cas {
    std::vector<std::string> parents;
    std::string_view nom;
    std::string_view affiche;
    std::size_t rang;
  };
  const Cas cas[] = {
      {{"kitty", "code"}, "code", "Visual Studio Code", 1},
      {{"WezTerm-GUI", "mon-shell"}, "WezTerm-GUI", "WezTerm", 0},
  };
  for (const Cas& c : cas) {
    ServeurDeTest serveur(chemin_du_socket());
    const Issue issue = essai::lancer_crochet(lancement(R"({"hook_event_name":"Stop"})", c.parents));
    verifier_fin_silencieuse(issue);
    ASSERT_EQ(issue.pids_des_parents.size(), c.parents.size());
    const auto lignes = serveur.lignes(1);
    ASSERT_EQ(lignes.size(), 1u);
    EXPECT_EQ(lignes[0], R"({"event":{"hook_event_name":"Stop"},)" + hote(issue, c.nom, c.affiche, c.rang) + "}");
  }
}

// A decision for an agent that stopped reading is lost, but the program
// still ends normally instead of being killed by SIGPIPE.
TEST_F(ProgrammeCrochet, SortieSansLecteur) {
  ServeurDeTest serveur(chemin_du_socket(), R"({"behavior":"deny"})" "\n");
  Lancement l = lancement(std::string(demande));
  l.sortie_sans_lecteur = true;
  const Issue issue = essai::lancer_crochet(l);
  verifier_fin_silencieuse(issue);
  EXPECT_EQ(serveur.lignes(1).size(), 1u);
}

// A permission request for writing a 2 MB file still reaches the desktop
// program, without the file's content, and its decision is printed.
TEST_F(ProgrammeCrochet, DemandeVolumineuseTransmiseSansSonContenu) {
  ServeurDeTest serveur(chemin_du_socket(), R"({"behavior":"deny"})" "\n");
  const std::string entree = R"({"hook_event_name":"PermissionRequest","session_id":"s","tool_name":"Write","tool_input":{"file_path":"/p/f","content":")" +
                             std::string(2'000'000, 'x') + R"("}})";
  const Issue issue = essai::lancer_crochet(lancement(entree));
  verifier_fin_silencieuse(issue);
  EXPECT_EQ(issue.sortie, refus);
  const auto lignes = serveur.lignes(1);
  ASSERT_EQ(lignes.size(), 1u);
  EXPECT_EQ(lignes[0], R"({"event":{"hook_event_name":"PermissionRequest","session_id":"s","tool_input":{"file_path":"\/p\/f"},"tool_name":"Write"},)" +
                           hote(issue, "kitty", "kitty") + "}");
}

// A desktop program that accepts nothing (its queue full) does not hold the
// agent: the program gives up after the send time-out.
TEST_F(ProgrammeCrochet, ServeurQuiNAccepteRien) {
  ServeurDeTest serveur(chemin_du_socket(), "", 0);
  serveur.suspendre();
  std::this_thread::sleep_for(50ms);
  std::vector<int> bouchons;
  for (int i = 0; i < 4; ++i) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    std::strncpy(adresse.sun_path, chemin_du_socket().c_str(), sizeof adresse.sun_path - 1);
    ::connect(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse);
    bouchons.push_back(fd);
  }
  const Issue issue = essai::lancer_crochet(lancement(std::string(demande)));
  verifier_fin_silencieuse(issue);
  EXPECT_EQ(issue.sortie, "");
  EXPECT_LT(issue.duree, 10s);
  for (int fd : bouchons) ::close(fd);
}

// The wait for a decision ends at the receive time-out with nothing
// printed (shortened here; the program waits 65 seconds).
TEST_F(ProgrammeCrochet, DecisionQuiNArrivePas) {
  // Connections complete in the listen queue and are never answered.
  const int ecoute = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un adresse{};
  adresse.sun_family = AF_UNIX;
  std::strncpy(adresse.sun_path, chemin_du_socket().c_str(), sizeof adresse.sun_path - 1);
  ASSERT_EQ(::bind(ecoute, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse), 0);
  ASSERT_EQ(::listen(ecoute, 4), 0);

  int entree[2], sortie[2];
  ASSERT_EQ(::pipe2(entree, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(sortie, O_CLOEXEC), 0);
  ASSERT_EQ(::write(entree[1], demande.data(), demande.size()), static_cast<ssize_t>(demande.size()));
  ::close(entree[1]);
  const std::string runtime = dossier.chemin().string();
  ContexteDuCrochet contexte;
  contexte.entree = entree[0];
  contexte.sortie = sortie[1];
  contexte.environnement = {runtime, std::nullopt, std::nullopt, nullptr};
  contexte.pid_de_depart = ::getpid();
  contexte.delai_de_decision = 300ms;
  const auto debut = std::chrono::steady_clock::now();
  executer_crochet(contexte);
  const auto duree = std::chrono::steady_clock::now() - debut;
  EXPECT_GE(duree, 250ms);
  EXPECT_LT(duree, 5s);
  ::close(sortie[1]);
  char octet;
  EXPECT_EQ(::read(sortie[0], &octet, 1), 0);
  ::close(entree[0]);
  ::close(sortie[0]);

  // The request did arrive.
  const int connexion = ::accept4(ecoute, nullptr, nullptr, SOCK_CLOEXEC);
  ASSERT_GE(connexion, 0);
  char tampon[512];
  const ssize_t n = ::recv(connexion, tampon, sizeof tampon, MSG_DONTWAIT);
  ASSERT_GT(n, 0);
  EXPECT_TRUE(std::string_view(tampon, static_cast<std::size_t>(n)).starts_with(R"({"event":{"cwd":"\/p",)"));
  ::close(connexion);
  ::close(ecoute);
}

// A million members in "tool_input" (about 17 MB): the bulkiest go until
// the line fits the server's limit, in one pass, and the request is sent.
TEST_F(ProgrammeCrochet, UnMillionDeMembresDansToolInput) {
  std::string entree = R"({"hook_event_name":"PreToolUse","session_id":"s","tool_name":"Edit","tool_input":{)";
  for (int i = 0; i < 1'000'000; ++i) {
    if (i != 0) entree += ',';
    entree += "\"k" + std::to_string(i) + "\":" + std::to_string(i);
  }
  entree += "}}";
  ServeurDeTest serveur(chemin_du_socket());
  const Issue issue = essai::lancer_crochet(lancement(std::move(entree)));
  verifier_fin_silencieuse(issue);
  const auto lignes = serveur.lignes(1, 30s);
  ASSERT_EQ(lignes.size(), 1u);
  EXPECT_LE(lignes[0].size(), 1'100'000u);
  EXPECT_GT(lignes[0].size(), 1'000'000u) << "only what had to go";
  EXPECT_TRUE(lignes[0].starts_with(R"({"event":{"hook_event_name":"PreToolUse","session_id":"s","tool_input":{)"));
  // The longest members went first; among those of one length, the first
  // in key order.
  EXPECT_EQ(lignes[0].find(R"("k999999":)"), std::string::npos);
  EXPECT_NE(lignes[0].find(R"({"k0":0,"k1":1,)"), std::string::npos);
}

// Runs the hook in this process with short limits; what it printed. When
// it has not ended after 30 s, the test fails and `debloquer` ends what it
// waits for.
std::optional<std::string> executer_avec_garde(const ContexteDuCrochet& contexte, int sortie_lue,
                                               const std::function<void()>& debloquer) {
  auto run = std::async(std::launch::async, [&] { executer_crochet(contexte); });
  if (run.wait_for(30s) != std::future_status::ready) {
    ADD_FAILURE() << "le crochet attend sans fin";
    debloquer();
    run.wait();
    return std::nullopt;
  }
  ::close(contexte.sortie);
  std::string sortie;
  char tampon[256];
  for (ssize_t n; (n = ::read(sortie_lue, tampon, sizeof tampon)) > 0;) sortie.append(tampon, static_cast<std::size_t>(n));
  return sortie;
}

// A desktop side that drips its answer cannot hold the hook past its
// deadline, and the part that came is not taken for a reply.
TEST_F(ProgrammeCrochet, ServeurQuiDistilleSaReponse) {
  const int ecoute = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un adresse{};
  adresse.sun_family = AF_UNIX;
  std::strncpy(adresse.sun_path, chemin_du_socket().c_str(), sizeof adresse.sun_path - 1);
  ASSERT_EQ(::bind(ecoute, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse), 0);
  ASSERT_EQ(::listen(ecoute, 4), 0);
  std::atomic<bool> fin = false;
  std::atomic<int> connexion_du_serveur = -1;
  std::thread serveur([&] {
    const int connexion = ::accept4(ecoute, nullptr, nullptr, SOCK_CLOEXEC);
    connexion_du_serveur = connexion;
    const std::string reponse = R"({"behavior":"allow"})";
    for (std::size_t i = 0; !fin && connexion >= 0; ++i) {
      if (::send(connexion, i < reponse.size() ? &reponse[i] : " ", 1, MSG_NOSIGNAL) != 1) break;
      std::this_thread::sleep_for(20ms);
    }
    if (connexion >= 0) ::close(connexion);
  });
  int entree[2], sortie[2];
  ASSERT_EQ(::pipe2(entree, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(sortie, O_CLOEXEC), 0);
  ASSERT_EQ(::write(entree[1], demande.data(), demande.size()), static_cast<ssize_t>(demande.size()));
  ::close(entree[1]);
  ContexteDuCrochet contexte;
  contexte.entree = entree[0];
  contexte.sortie = sortie[1];
  const std::string runtime = dossier.chemin().string();
  contexte.environnement = {runtime, std::nullopt, std::nullopt, nullptr};
  contexte.pid_de_depart = ::getpid();
  contexte.delai_de_decision = 800ms;
  const auto imprime = executer_avec_garde(contexte, sortie[0], [&] {
    fin = true;
    if (connexion_du_serveur >= 0) ::shutdown(connexion_du_serveur, SHUT_RDWR);
  });
  fin = true;
  ::shutdown(ecoute, SHUT_RDWR);
  serveur.join();
  EXPECT_EQ(imprime, "");
  ::close(ecoute);
  ::close(entree[0]);
  ::close(sortie[0]);
}

// Standard input that never ends, below or above the size limit, ends the
// run at its deadline: nothing is sent.
TEST_F(ProgrammeCrochet, EntreeQuiNeFinitPas) {
  ServeurDeTest serveur(chemin_du_socket(), R"({"behavior":"allow"})" "\n");
  const std::string runtime = dossier.chemin().string();
  for (const std::size_t taille : {std::size_t{20}, limite_d_entree + 10}) {
    int entree[2], sortie[2];
    ASSERT_EQ(::pipe2(entree, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(sortie, O_CLOEXEC), 0);
    const std::string debut = std::string(demande).substr(0, std::min(taille, demande.size()));
    std::thread ecrivain([&, fd = entree[1]] {
      // Written, then the pipe stays open until the run is over. A run that
      // ends at its deadline leaves this writer blocked on a full pipe, and
      // closing the read end then makes its write fail: with SIGPIPE blocked
      // in this thread, as an error rather than the end of the test program.
      sigset_t tuyau;
      sigemptyset(&tuyau);
      sigaddset(&tuyau, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &tuyau, nullptr);
      (void)!::write(fd, debut.data(), debut.size());
      std::string reste(taille - debut.size(), ' ');
      for (std::string_view r = reste; !r.empty();) {
        const ssize_t n = ::write(fd, r.data(), r.size());
        if (n <= 0) break;
        r.remove_prefix(static_cast<std::size_t>(n));
      }
    });
    ContexteDuCrochet contexte;
    contexte.entree = entree[0];
    contexte.sortie = sortie[1];
    contexte.environnement = {runtime, std::nullopt, std::nullopt, nullptr};
    contexte.pid_de_depart = ::getpid();
    contexte.delai_d_entree = 500ms;
    EXPECT_EQ(executer_avec_garde(contexte, sortie[0], [&] { ::close(entree[1]); entree[1] = -1; }), "") << taille;
    ::close(entree[0]);  // ends a writer still blocked on a full pipe
    ecrivain.join();
    if (entree[1] >= 0) ::close(entree[1]);
    ::close(sortie[0]);
  }
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(serveur.connexions(), 0u);
}

}  // namespace
}  // namespace orvath::hook
