// The whole road of a permission request: the built hook program, run as
// the agent runs it, talks to the desktop's hook server, whose lines reach
// the coding-agent supervision on the core's master thread; the screens'
// requests ("claude.etat", "claude.decider", "claude.automatique") go
// through the bridge; the decision comes back to the hook program, which
// prints the agent's output.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include "bureau/coeur/demarrage_de_la_supervision.hpp"
#include "bureau/coeur/livraison_des_decisions.hpp"
#include "bureau/serveur_crochet.hpp"
#include "bureau/tests/lancement.hpp"
#include "bureau/tests/outils_essai.hpp"
#include "coeur/app/claude_code/service_du_maitre.hpp"
#include "coeur/contexte_app.hpp"
#include "coeur/maitre.hpp"
#include "coeur/pont/pont.hpp"
#include "donnees/magasin.hpp"

namespace orvath::bureau {
namespace {

using namespace std::chrono_literals;

class ReglagesEnMemoire final : public coeur::claude_code::ReglagesDuCompte {
 public:
  std::optional<donnees::ValeurPlist> lire_reglage(std::string_view cle) override {
    std::lock_guard garde(verrou_);
    auto it = valeurs_.find(cle);
    if (it == valeurs_.end()) return std::nullopt;
    return it->second;
  }
  void ecrire_reglage(std::string_view cle, std::optional<donnees::ValeurPlist> valeur) override {
    std::lock_guard garde(verrou_);
    if (valeur) {
      valeurs_.insert_or_assign(std::string(cle), std::move(*valeur));
    } else {
      valeurs_.erase(std::string(cle));
    }
  }

 private:
  std::mutex verrou_;
  std::map<std::string, donnees::ValeurPlist, std::less<>> valeurs_;
};

template <class T>
T executer(boost::asio::awaitable<T> operation) {
  boost::asio::io_context contexte(1);
  std::optional<T> resultat;
  boost::asio::co_spawn(contexte, std::move(operation), [&](std::exception_ptr, T valeur) { resultat = std::move(valeur); });
  contexte.run();
  return std::move(*resultat);
}

constexpr std::string_view sortie_refus =
    R"({"hookSpecificOutput":{"decision":{"behavior":"deny","message":"Refusé depuis Orvath."},"hookEventName":"PermissionRequest"}})"
    "\n";
constexpr std::string_view sortie_accord =
    R"({"hookSpecificOutput":{"decision":{"behavior":"allow"},"hookEventName":"PermissionRequest"}})" "\n";

class RouteDuCrochet : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dossier / "donnees");
    std::filesystem::create_directories(dossier / "maison/projet");
    auto pont = coeur::pont::Pont::creer();
    coeur::claude_code::inscrire_claude(*pont);
    coeur::BranchementsDuMaitre b;
    b.construire_app = [](const coeur::EntreesDeLApp&) { return std::make_shared<coeur::AppPartagee>(); };
    coeur::claude_code::FournituresDeClaude f;
    f.reglages = std::make_shared<ReglagesEnMemoire>();
    f.horloge = [avance = avance_] { return coeur::claude_code::horloge_murale() + avance->load(); };
    b.construire_claude = coeur::claude_code::constructeur_du_service_claude(std::move(f));
    pont->brancher(b);
    coeur::Maitre::Parametres p;
    p.dossier = dossier / "donnees";
    p.magasin = std::make_shared<donnees::Magasin>();
    // No relay: the coding-agent supervision never reaches it.
    p.config_relais = [] { return std::shared_ptr<const coeur::ClientRelais>(); };
    p.branchements = std::make_shared<const coeur::BranchementsDuMaitre>(std::move(b));
    maitre_ = coeur::Maitre::lancer(std::move(p));
    ASSERT_EQ(demarrer_le_serveur_crochet(emplacement_, dossier / "run/orvath/crochet.sock", maitre_, hote_,
                                          SupervisionDuCrochet{accueil_du_crochet_claude(),
                                                               supervision_des_decisions_claude()},
                                          {5s, 100ms}),
              IssueDuServeurCrochet::demarre);
    requete("claude.demarrer", arguments_de_claude((dossier / "maison").string(), (dossier / "orvath-hook").string()));
  }

  void TearDown() override {
    maitre_->arreter_et_joindre();
    hote_.reset();
  }

  std::string requete(std::string nom, std::string arguments = "{}") {
    return executer(coeur::requete_nommee(*maitre_, std::move(nom), std::move(arguments)));
  }

  // The id of the request the screens show, once one is pending.
  std::string demande_courante() {
    const auto limite = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < limite) {
      const std::string etat = requete("claude.etat");
      const auto position = etat.find(R"("demande":{"id":")");
      if (position != std::string::npos) return etat.substr(position + 17, 36);
      std::this_thread::sleep_for(10ms);
    }
    return {};
  }

  std::future<essai::IssueDuCrochet> lancer(std::string evenement) {
    return std::async(std::launch::async, [this, evenement = std::move(evenement)] {
      return essai::executer_crochet(evenement, {"XDG_RUNTIME_DIR=" + (dossier / "run").string(),
                                                 "HOME=" + (dossier / "maison").string()},
                                     dossier.chemin());
    });
  }

  std::string demande(std::string_view outil, std::string_view entree, std::string_view extra = "") const {
    return R"({"session_id":"s1","hook_event_name":"PermissionRequest","cwd":")" + (dossier / "maison/projet").string() +
           R"(","tool_name":")" + std::string(outil) + R"(","tool_input":)" + std::string(entree) + std::string(extra) + "}";
  }

  essai::DossierTemporaire dossier;
  EmplacementDuCrochet emplacement_;
  std::shared_ptr<const void> hote_ = std::make_shared<int>(0);
  std::shared_ptr<std::atomic<double>> avance_ = std::make_shared<std::atomic<double>>(0.0);
  std::shared_ptr<coeur::Maitre> maitre_;
};

TEST_F(RouteDuCrochet, DecisionDesEcransImprimeeParLeCrochet) {
  auto refus = lancer(demande("Bash", R"({"command":"rm -r build"})"));
  const std::string id = demande_courante();
  ASSERT_EQ(id.size(), 36u);
  EXPECT_NE(requete("claude.etat").find(R"("risque":"suppression récursive ou forcée")"), std::string::npos);
  // Meanwhile another event goes through: the waiting request holds only
  // its own connection.
  // (Its own folder: the waiting run's terminal copy is busy.)
  std::filesystem::create_directories(dossier / "autre");
  const auto autre = essai::executer_crochet(R"({"session_id":"s2","hook_event_name":"SessionStart","cwd":"/x"})",
                                             {"XDG_RUNTIME_DIR=" + (dossier / "run").string()}, dossier / "autre");
  EXPECT_EQ(autre.sortie, "");
  std::this_thread::sleep_for(650ms);
  EXPECT_EQ(requete("claude.decider", R"({"id":")" + id + R"(","decision":"refuser"})"), "{}");
  const auto issue = refus.get();
  EXPECT_EQ(issue.statut, 0);
  EXPECT_EQ(issue.sortie, sortie_refus);
  EXPECT_NE(requete("claude.historique").find(R"("issue":"denied")"), std::string::npos);

  // "toujours" passes the agent's suggested rules on.
  auto toujours = lancer(demande("Bash", R"({"command":"rm -r build"})",
                                 R"(,"permission_suggestions":[{"type":"addRules","rules":[{"toolName":"Bash"}]}])"));
  const std::string id2 = demande_courante();
  ASSERT_EQ(id2.size(), 36u);
  std::this_thread::sleep_for(650ms);
  EXPECT_EQ(requete("claude.decider", R"({"id":")" + id2 + R"(","decision":"toujours"})"), "{}");
  EXPECT_EQ(toujours.get().sortie,
            R"({"hookSpecificOutput":{"decision":{"behavior":"allow","updatedPermissions":[{"rules":[{"toolName":"Bash"}],"type":"addRules"}]},"hookEventName":"PermissionRequest"}})"
            "\n");
}

TEST_F(RouteDuCrochet, AutorisationAutomatiqueImmediate) {
  EXPECT_EQ(requete("claude.automatique", R"({"secondes":900})"), "{}");
  const auto debut = std::chrono::steady_clock::now();
  const auto issue = lancer(demande("Read", R"({"file_path":"lisez-moi.txt"})")).get();
  EXPECT_LT(std::chrono::steady_clock::now() - debut, 5s);
  EXPECT_EQ(issue.sortie, sortie_accord);
  EXPECT_NE(requete("claude.historique").find(R"("issue":"autoAllowed")"), std::string::npos);
}

TEST_F(RouteDuCrochet, DemandeExpireeNImprimeRien) {
  auto expiree = lancer(demande("Read", R"({"file_path":"x"})"));
  ASSERT_EQ(demande_courante().size(), 36u);
  // A minute passes on the service's clock; any request wakes the ticker.
  avance_->store(61.0);
  requete("claude.etat");
  const auto issue = expiree.get();
  EXPECT_EQ(issue.statut, 0);
  EXPECT_EQ(issue.sortie, "");
  EXPECT_NE(requete("claude.historique").find(R"("issue":"returned")"), std::string::npos);
}

TEST_F(RouteDuCrochet, LigneRecueParLeDispatcheurDesSessions) {
  // The sessions dispatcher reaches the same service through the bridge.
  EXPECT_EQ(requete("claude.recevoir",
                    R"({"ligne":"{\"event\":{\"session_id\":\"s9\",\"hook_event_name\":\"UserPromptSubmit\",\"cwd\":\"/p/neuf\"}}"})"),
            "{}");
  EXPECT_NE(requete("claude.etat").find(R"("id":"s9","cwd":"\/p\/neuf","dossier":"neuf","etat":"travaille")"),
            std::string::npos);
}

}  // namespace
}  // namespace orvath::bureau
