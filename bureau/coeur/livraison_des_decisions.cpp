#include "bureau/coeur/livraison_des_decisions.hpp"

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "coeur/app/claude_code/service_du_maitre.hpp"
#include "coeur/etat_du_maitre.hpp"
#include "donnees/foundation_json/uuid.hpp"

namespace orvath::bureau {

boost::asio::awaitable<void> livrer_decisions_en_boucle(std::weak_ptr<const void> hote,
                                                        std::shared_ptr<SupervisionDesDecisions> supervision,
                                                        coeur::ContexteDuMaitre contexte, RemiseDeDecision remettre,
                                                        RythmeDeLivraison rythme) {
  for (;;) {
    if (supervision->presente(contexte)) {
      co_await supervision->attendre_annonce(contexte, rythme.reveil);
    } else {
      boost::asio::steady_timer minuterie(co_await boost::asio::this_coro::executor, rythme.sans_supervision);
      co_await minuterie.async_wait(boost::asio::use_awaitable);
    }
    if (hote.expired()) co_return;
    if (!supervision->presente(contexte)) continue;
    for (auto& [cle, texte] : supervision->prendre_decisions(contexte)) remettre(cle, std::move(texte));
  }
}

namespace {

std::shared_ptr<coeur::EtatClaude> service_present(coeur::ContexteDuMaitre& contexte) {
  return contexte.etat->emprunter()->claude;
}

class DecisionsDeClaude final : public SupervisionDesDecisions {
 public:
  bool presente(coeur::ContexteDuMaitre& contexte) override { return service_present(contexte) != nullptr; }

  boost::asio::awaitable<void> attendre_annonce(coeur::ContexteDuMaitre& contexte,
                                                std::chrono::milliseconds delai) override {
    std::optional<coeur::claude_code::SignalDeReveil> annonce;
    if (auto service = service_present(contexte)) annonce = service->reveil_de_livraison();
    if (!annonce) {
      boost::asio::steady_timer minuterie(co_await boost::asio::this_coro::executor, delai);
      boost::system::error_code erreur;
      auto attente = minuterie.async_wait(boost::asio::redirect_error(boost::asio::use_awaitable, erreur));
      co_await std::move(attente);
      co_return;
    }
    // The signal is a handle on shared state: the wait holds no share of the
    // service.
    auto attente = annonce->attendre(delai);
    co_await std::move(attente);
  }

  std::vector<std::pair<std::string, std::string>> prendre_decisions(coeur::ContexteDuMaitre& contexte) override {
    std::vector<std::pair<std::string, std::string>> decisions;
    auto service = service_present(contexte);
    if (!service) return decisions;
    for (auto& reponse : service->prendre_reponses()) {
      decisions.emplace_back(donnees::uuid_en_texte(reponse.id), std::move(reponse.ligne));
    }
    return decisions;
  }
};

}  // namespace

std::shared_ptr<SupervisionDesDecisions> supervision_des_decisions_claude() {
  return std::make_shared<DecisionsDeClaude>();
}

AccueilDuCrochet accueil_du_crochet_claude() {
  return [](coeur::ContexteDuMaitre contexte,
            std::string ligne) -> boost::asio::awaitable<coeur::claude_code::SuiteDeRequete> {
    std::shared_ptr<coeur::claude_code::ServiceClaude> service = coeur::claude_code::service_claude_du_maitre(contexte);
    return service->accueillir(std::move(ligne), true);
  };
}

}  // namespace orvath::bureau
