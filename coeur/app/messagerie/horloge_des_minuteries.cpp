#include "coeur/app/messagerie/horloge_des_minuteries.hpp"

namespace orvath::coeur::messagerie {

namespace {

class HorlogeDuSysteme final : public HorlogeDesMinuteries {
 public:
  Instant maintenant() const override { return std::chrono::steady_clock::now(); }
  void armer(boost::asio::steady_timer& minuteur, Instant echeance) override { minuteur.expires_at(echeance); }
  void desarmer(boost::asio::steady_timer&) override {}
};

}  // namespace

std::shared_ptr<HorlogeDesMinuteries> horloge_monotone_du_systeme() {
  static const auto horloge = std::make_shared<HorlogeDuSysteme>();
  return horloge;
}

}  // namespace orvath::coeur::messagerie
