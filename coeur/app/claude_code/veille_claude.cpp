#include "coeur/app/claude_code/veille_claude.hpp"

namespace orvath::coeur::claude_code {

boost::asio::awaitable<void> veille_claude(std::weak_ptr<ServiceClaude> faible, PeriodesDeVeille periodes) {
  for (;;) {
    SignalDeReveil reveil;
    std::chrono::steady_clock::duration periode = periodes.longue;
    {
      std::shared_ptr<ServiceClaude> service = faible.lock();
      if (!service) co_return;
      reveil = service->reveil_de_la_veille();
      const EtatClaude& etat = service->etat();
      if (etat.demarre && (!etat.demandes.empty() || etat.automatique_jusqua || etat.notifications.eclair)) {
        periode = periodes.courte;
      }
    }
    // The signal is a handle on shared state: the wait holds no share of
    // the service.
    auto attente = reveil.attendre(periode);
    co_await std::move(attente);

    std::shared_ptr<ServiceClaude> service = faible.lock();
    if (!service) co_return;
    if (!service->etat().demarre) continue;
    if (service->passe_de_veille()) {
      service->reveil_de_livraison().lever();
      service->signaler();
    }
  }
}

}  // namespace orvath::coeur::claude_code
