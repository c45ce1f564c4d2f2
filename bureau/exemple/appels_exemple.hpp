#pragma once
// The sample call service: one call kept in memory. Calling someone rings
// for three seconds of the sample clock and then connects by itself; the
// sample group "Foot du dimanche" has a call going on that the user may
// join (it has then lasted 12 min 34 s). Every change marks "appels".
// Nothing is sent anywhere: no core, no relay, no call room.
//
//   auto appels = std::make_shared<ServiceAppelsExemple>(groupe, sujets, minuterie);
//   appels->lancer(conversation, /*video=*/false);   // "Ça sonne…", then "En cours"
//
// Callable from any thread; the connecting step runs on the sample thread.

#include <memory>
#include <mutex>
#include <optional>

#include "bureau/coeur/sujets_changes.hpp"
#include "bureau/exemple/horloge_exemple.hpp"
#include "bureau/hote/service_appels.hpp"

namespace orvath::bureau::exemple {

// The sample person who answers the calls the user starts.
inline constexpr std::string_view appele_exemple = "Odile Vasseur";

class ServiceAppelsExemple final : public ServiceAppels, public std::enable_shared_from_this<ServiceAppelsExemple> {
 public:
  // `groupe`: the conversation of the sample group whose call may be
  // joined; none when the sample has no such group.
  ServiceAppelsExemple(std::optional<Poignee> groupe, std::shared_ptr<SujetsChanges> sujets,
                       std::shared_ptr<MinuterieExemple> minuterie);

  bool sonnerie_coupee() override { return false; }
  std::optional<EtatDAppel> etat() override;
  std::pair<bool, bool> etat_local() override;
  Peripheriques peripheriques() override;
  std::optional<std::string> avis() override { return std::nullopt; }
  void lancer(Poignee conversation, bool video) override;
  bool en_cours(Poignee conversation) override;
  void rejoindre(Poignee conversation) override;
  void repondre(bool camera) override;
  void refuser() override { raccrocher(); }
  void raccrocher() override;
  void fermer() override;
  void couper_micro(bool coupe) override;
  void allumer_camera(bool allumee) override;
  void choisir_micro(std::string_view) override {}
  void choisir_sortie(std::string_view) override {}

 private:
  void marquer();

  const std::optional<Poignee> groupe_;
  std::shared_ptr<SujetsChanges> sujets_;
  std::shared_ptr<MinuterieExemple> minuterie_;
  std::mutex verrou_;
  std::optional<EtatDAppel> appel_;
  bool coupe_ = false;
  bool allumee_ = false;
};

}  // namespace orvath::bureau::exemple
