// The supervision's start with an open account: paths and arguments of
// "claude.demarrer", and the hook server started once with its delivery
// task over a started core.

#include <gtest/gtest.h>

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>
#include <future>
#include <mutex>

#include "bureau/coeur/demarrage_de_la_supervision.hpp"
#include "bureau/coeur/environnement_du_coeur.hpp"
#include "bureau/coeur/tests/maitre_d_essai.hpp"
#include "bureau/entrees_sorties.hpp"
#include "bureau/tests/outils_essai.hpp"

namespace orvath::bureau {
namespace {

using namespace std::chrono_literals;
using coeur::claude_code::SuiteDeRequete;

TEST(DemarrageDeLaSupervision, CheminsEtArguments) {
  essai::DossierTemporaire dossier;
  const auto crochet = chemin_du_programme_crochet();
  ASSERT_TRUE(crochet);
  EXPECT_EQ(crochet->filename(), "orvath-hook");
  EXPECT_EQ(crochet->parent_path(), std::filesystem::read_symlink("/proc/self/exe").parent_path());
  EXPECT_FALSE(chemin_du_programme_crochet(dossier / "absent"));
  std::filesystem::create_symlink("programme", dossier / "lien");
  EXPECT_FALSE(chemin_du_programme_crochet(dossier / "lien")) << "a path without a folder";

  const EnvironnementDeLAgent tout{"/home/u", "C:\\Users\\u"};
  const EnvironnementDeLAgent profil{std::nullopt, "C:\\Users\\u"};
  EXPECT_EQ(dossier_personnel_de_l_agent("/tmp/d", tout), "/tmp/d/personnel");
  EXPECT_EQ(dossier_personnel_de_l_agent(std::nullopt, tout), "/home/u");
  EXPECT_EQ(dossier_personnel_de_l_agent(std::nullopt, profil), "C:\\Users\\u");
  EXPECT_EQ(dossier_personnel_de_l_agent(std::nullopt, {}), "");

  EXPECT_EQ(arguments_de_claude("/tmp/d/personnel", "/opt/orvath/orvath-hook"),
            R"({"personnel":"/tmp/d/personnel","crochet":"/opt/orvath/orvath-hook"})");
  EXPECT_EQ(arguments_de_claude("/a\xff\"b", ""), "{\"personnel\":\"/a\xef\xbf\xbd\\\"b\",\"crochet\":\"\"}");
}

TEST(DemarrageDeLaSupervision, RequeteClaudeDemarrer) {
  std::promise<coeur::RequeteNommee> recue;
  coeur::BranchementsDuMaitre branchements;
  branchements.tache_de_requete = [&](coeur::ContexteDuMaitre,
                                      coeur::RequeteNommee requete) -> boost::asio::awaitable<std::string> {
    recue.set_value(requete);
    co_return "{\"erreur\":\"ignorée\"}";
  };
  essai::MaitreDEssai maitre(branchements);
  lancer_dans_l_environnement(demarrer_claude(maitre.partage(), arguments_de_claude("/p", "/c")));
  auto futur = recue.get_future();
  ASSERT_EQ(futur.wait_for(5s), std::future_status::ready);
  const coeur::RequeteNommee requete = futur.get();
  EXPECT_EQ(requete.nom, "claude.demarrer");
  EXPECT_EQ(requete.arguments, R"({"personnel":"/p","crochet":"/c"})");
}

// Pending decisions in a list; no announcement, so they go at each wake-up.
class DecisionsEnListe final : public SupervisionDesDecisions {
 public:
  bool presente(coeur::ContexteDuMaitre&) override { return true; }
  boost::asio::awaitable<void> attendre_annonce(coeur::ContexteDuMaitre&, std::chrono::milliseconds delai) override {
    boost::asio::steady_timer minuterie(co_await boost::asio::this_coro::executor, delai);
    boost::system::error_code ignoree;
    co_await minuterie.async_wait(boost::asio::redirect_error(boost::asio::use_awaitable, ignoree));
  }
  std::vector<std::pair<std::string, std::string>> prendre_decisions(coeur::ContexteDuMaitre&) override {
    std::lock_guard garde(verrou);
    return std::exchange(liste, {});
  }
  std::mutex verrou;
  std::vector<std::pair<std::string, std::string>> liste;
};

TEST(DemarrageDeLaSupervision, ServeurCrochetUneFoisAvecSaLivraison) {
  essai::DossierTemporaire dossier;
  EmplacementDuCrochet emplacement;  // outlives the core below
  auto hote = std::make_shared<int>(0);
  auto decisions = std::make_shared<DecisionsEnListe>();
  essai::MaitreDEssai maitre;
  const auto supervision = [&] {
    return SupervisionDuCrochet{[](coeur::ContexteDuMaitre, std::string ligne) -> boost::asio::awaitable<SuiteDeRequete> {
                                  co_return SuiteDeRequete::attendre(ligne);
                                },
                                decisions};
  };

  // Something in the way: logged, no server, the slot stays empty.
  std::filesystem::create_directories(dossier / "occupe");
  essai::ecrire_fichier(dossier / "occupe/crochet.sock", "");
  EXPECT_EQ(demarrer_le_serveur_crochet(emplacement, dossier / "occupe/crochet.sock", maitre.partage(), hote,
                                        supervision(), {200ms, 100ms}),
            IssueDuServeurCrochet::echec);
  EXPECT_FALSE(emplacement.occupe());

  const auto chemin = dossier / "orvath/crochet.sock";
  EXPECT_EQ(demarrer_le_serveur_crochet(emplacement, chemin, maitre.partage(), hote, supervision(), {200ms, 100ms}),
            IssueDuServeurCrochet::demarre);
  EXPECT_EQ(demarrer_le_serveur_crochet(emplacement, dossier / "autre/crochet.sock", maitre.partage(), hote,
                                        supervision(), {200ms, 100ms}),
            IssueDuServeurCrochet::deja_la);
  EXPECT_FALSE(std::filesystem::exists(dossier / "autre/crochet.sock"));

  // A request that waits, through the master thread; its decision comes
  // through the delivery task.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un adresse{};
  adresse.sun_family = AF_UNIX;
  std::strncpy(adresse.sun_path, chemin.c_str(), sizeof adresse.sun_path - 1);
  ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse), 0);
  regler_delai(fd, SO_RCVTIMEO, 10s);
  envoyer_tout(fd, "5F0C\n");
  std::this_thread::sleep_for(100ms);
  {
    std::lock_guard garde(decisions->verrou);
    decisions->liste.emplace_back("5F0C", "{\"behavior\":\"deny\"}\n");
  }
  std::string reponse;
  char tampon[256];
  for (ssize_t n; (n = ::recv(fd, tampon, sizeof tampon, 0)) > 0;) reponse.append(tampon, static_cast<std::size_t>(n));
  ::close(fd);
  EXPECT_EQ(reponse, "{\"behavior\":\"deny\"}\n");
  hote.reset();
}

}  // namespace
}  // namespace orvath::bureau
