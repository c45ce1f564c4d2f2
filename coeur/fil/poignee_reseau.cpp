#include "coeur/fil/poignee_reseau.hpp"

#include <exception>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

namespace orvath::coeur {

namespace {

struct FinDeTacheReseau {
  void operator()(std::exception_ptr erreur) const noexcept {
    if (!erreur) return;
    try {
      std::rethrow_exception(erreur);
    } catch (const std::exception& e) {
      erreur_fatale("une tâche du réseau a échoué", e.what());
    } catch (...) {
      erreur_fatale("une tâche du réseau a échoué");
    }
  }
};

}  // namespace

bool PoigneeReseau::lancer(boost::asio::awaitable<void> tache) const {
  if (!etat_) return false;
  std::lock_guard garde(etat_->verrou);
  if (etat_->contexte == nullptr) return false;
  boost::asio::co_spawn(*etat_->contexte, std::move(tache), FinDeTacheReseau{});
  return true;
}

bool PoigneeReseau::actif() const {
  if (!etat_) return false;
  std::lock_guard garde(etat_->verrou);
  return etat_->contexte != nullptr;
}

PoigneeReseau PoigneeReseau::ouvrir(boost::asio::io_context& contexte) {
  PoigneeReseau poignee;
  poignee.etat_ = std::make_shared<Etat>();
  poignee.etat_->contexte = &contexte;
  return poignee;
}

void PoigneeReseau::fermer() const {
  if (!etat_) return;
  std::lock_guard garde(etat_->verrou);
  etat_->contexte = nullptr;
}

}  // namespace orvath::coeur
