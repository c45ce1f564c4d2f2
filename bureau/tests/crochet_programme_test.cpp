// The built hook program against the real hook server: the exact request
// bytes the server receives, and what the program prints for each answer.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <thread>

#include "bureau/serveur_crochet.hpp"
#include "bureau/tests/lancement.hpp"
#include "bureau/tests/outils_essai.hpp"

namespace orvath::bureau {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view demande =
    R"({"session_id":"s1","hook_event_name":"PermissionRequest","tool_name":"Bash","tool_input":{"command":"rm -r /tmp/x"},"tool_response":{"x":1},"cwd":"/p"})";
constexpr std::string_view evenement_de_demande =
    R"({"cwd":"\/p","hook_event_name":"PermissionRequest","session_id":"s1","tool_input":{"command":"rm -r \/tmp\/x"},"tool_name":"Bash"})";

std::string echappe(std::string_view chemin) {
  std::string texte;
  for (char c : chemin) {
    if (c == '/') texte += '\\';
    texte += c;
  }
  return texte;
}

class CrochetContreLeServeur : public ::testing::Test {
 protected:
  void SetUp() override {
    ReglagesDuCrochet reglages;
    reglages.delai_d_attente = 800ms;
    // The supervision's part, played here: a permission request waits under
    // its session's key, any other event gets no answer. The server's
    // receiver threads may still be on their way out after the server is
    // stopped: the receiver shares the lines it keeps, as the program's own
    // receiver shares what it uses.
    auto serveur = lancer_serveur_crochet(dossier / "run/orvath/crochet.sock", [recues = recues_](std::string ligne) {
      std::lock_guard garde(recues->verrou);
      recues->lignes.push_back(ligne);
      if (ligne.find("\"PermissionRequest\"") == std::string::npos) return IssueCrochet::silence();
      return IssueCrochet::attendre("s1");
    }, reglages);
    ASSERT_TRUE(serveur) << serveur.error();
    serveur_.emplace(std::move(*serveur));
  }

  std::vector<std::string> variables() const {
    return {"XDG_RUNTIME_DIR=" + (dossier / "run").string(), "HOME=" + (dossier / "maison").string()};
  }

  // Runs the hook program with `entree`; the decision, when given, is
  // delivered once the request has arrived.
  essai::IssueDuCrochet executer(std::string_view entree, std::optional<std::string> decision) {
    const std::size_t avant = lignes().size();
    std::thread livreur;
    if (decision) {
      livreur = std::thread([this, avant, decision = std::move(*decision)] {
        const auto limite = std::chrono::steady_clock::now() + 10s;
        while (lignes().size() == avant && std::chrono::steady_clock::now() < limite) std::this_thread::sleep_for(5ms);
        serveur_->remettre_decision("s1", decision);
      });
    }
    essai::IssueDuCrochet issue = essai::executer_crochet(entree, variables(), dossier.chemin());
    if (livreur.joinable()) livreur.join();
    return issue;
  }

  std::vector<std::string> lignes() {
    std::lock_guard garde(recues_->verrou);
    return recues_->lignes;
  }

  // The lines, once at least `combien` have come: an event that needs no
  // answer lets the hook program end before the server has read it.
  std::vector<std::string> lignes_recues(std::size_t combien) {
    const auto limite = std::chrono::steady_clock::now() + 10s;
    while (lignes().size() < combien && std::chrono::steady_clock::now() < limite) std::this_thread::sleep_for(5ms);
    return lignes();
  }

  std::string ligne_attendue(std::string_view evenement, const essai::IssueDuCrochet& issue) const {
    return R"({"event":)" + std::string(evenement) + R"(,"host":{"bundleID":")" +
           echappe(std::filesystem::canonical(essai::terminal_du_crochet(dossier.chemin())).string()) +
           R"(","name":"kitty","pid":)" + std::to_string(issue.pid_du_terminal) + "}}";
  }

  essai::DossierTemporaire dossier;
  std::optional<ServeurCrochet> serveur_;
  struct Recues {
    std::mutex verrou;
    std::vector<std::string> lignes;
  };
  std::shared_ptr<Recues> recues_ = std::make_shared<Recues>();
};

TEST_F(CrochetContreLeServeur, DecisionsImprimees) {
  const std::pair<std::optional<std::string>, std::string_view> cas[] = {
      {R"({"behavior":"deny"})" "\n",
       R"({"hookSpecificOutput":{"decision":{"behavior":"deny","message":"Refusé depuis Orvath."},"hookEventName":"PermissionRequest"}})" "\n"},
      {R"({"behavior":"allow"})" "\n",
       R"({"hookSpecificOutput":{"decision":{"behavior":"allow"},"hookEventName":"PermissionRequest"}})" "\n"},
      {R"({"behavior":"allow","updatedPermissions":[{"type":"addRules","rules":[{"toolName":"Bash","ruleContent":"rm -r /tmp/x"}],"behavior":"allow","destination":"session"}]})" "\n",
       R"({"hookSpecificOutput":{"decision":{"behavior":"allow","updatedPermissions":[{"behavior":"allow","destination":"session","rules":[{"ruleContent":"rm -r \/tmp\/x","toolName":"Bash"}],"type":"addRules"}]},"hookEventName":"PermissionRequest"}})" "\n"},
      // No decision within the wait: the server answers "{}" and the
      // program prints nothing.
      {std::nullopt, ""},
  };
  for (const auto& [decision, sortie] : cas) {
    const essai::IssueDuCrochet issue = executer(demande, decision);
    EXPECT_TRUE(issue.termine);
    EXPECT_EQ(issue.statut, 0);
    EXPECT_EQ(issue.erreurs, "");
    EXPECT_EQ(issue.sortie, sortie) << decision.value_or("{}");
    ASSERT_FALSE(lignes().empty());
    EXPECT_EQ(lignes().back(), ligne_attendue(evenement_de_demande, issue));
  }
}

TEST_F(CrochetContreLeServeur, EvenementSansReponse) {
  const essai::IssueDuCrochet issue =
      executer(R"({"hook_event_name":"PostToolUse","tool_input":{"command":"ls"},"tool_response":{"stdout":"x"},"session_id":"a"})",
               std::nullopt);
  EXPECT_EQ(issue.statut, 0);
  EXPECT_EQ(issue.sortie, "");
  const auto recues = lignes_recues(1);
  ASSERT_EQ(recues.size(), 1u);
  EXPECT_EQ(recues[0], ligne_attendue(R"({"hook_event_name":"PostToolUse","session_id":"a"})", issue));
}

TEST_F(CrochetContreLeServeur, DecisionPriseAvantLaConnexion) {
  serveur_->remettre_decision("s1", R"({"behavior":"deny"})" "\n");
  const essai::IssueDuCrochet issue = executer(demande, std::nullopt);
  EXPECT_EQ(issue.sortie,
            R"({"hookSpecificOutput":{"decision":{"behavior":"deny","message":"Refusé depuis Orvath."},"hookEventName":"PermissionRequest"}})" "\n");
}

}  // namespace
}  // namespace orvath::bureau
