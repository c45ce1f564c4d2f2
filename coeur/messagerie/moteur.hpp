#pragma once
// The engine's send: one content delivered to a list of devices. Sessions
// are opened where a device has none (its pre-keys fetched from the relay),
// the content is sealed once per device inside one registry transaction,
// and every envelope is deposited through the deposit gate. It never fails
// as a whole: each failure is one device's, reported in the five lists of
// `BilanDEnvoi`; retries and delivery states belong to the callers.
//
// Shared send state, each table behind its own lock, never held across a
// wait; "injoignables" is taken before "pleines" when both are held:
//   "ouvertures"    session key -> wake-up of the send opening it;
//   "calmes"        device -> monotonic deadline before which ephemeral
//                   sends skip it (the relay threw its envelope away);
//   "injoignables"  devices whose last deposit was refused or found no
//                   mailbox;
//   "pleines"       devices whose mailbox was last reported full.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/steady_timer.hpp>

#include "coeur/messagerie/contenu.hpp"
#include "coeur/messagerie/destinataire_appareil.hpp"
#include "coeur/messagerie/porte_des_depots.hpp"
#include "coeur/messagerie/registre.hpp"
#include "coeur/relais/client.hpp"
#include "protocole/accord_hybride.hpp"

namespace orvath::coeur::messagerie {

inline constexpr std::chrono::seconds duree_de_calme{30};

// The outcome of one send, device identifiers in each list.
struct BilanDEnvoi {
  std::vector<protocole::Octets> deposes;
  std::vector<protocole::Octets> echoues;
  std::vector<protocole::Octets> injoignables;  // of `echoues`, in the set at the end
  std::vector<protocole::Octets> pleines;       // of `echoues`, in the set at the end
  std::vector<protocole::Octets> calmes;        // ephemeral envelopes thrown away
  friend bool operator==(const BilanDEnvoi&, const BilanDEnvoi&) = default;
};

// "texte", "photo", "video", "fichier", "ephemere" and "appel-offre".
bool genre_urgent(std::string_view genre) noexcept;

struct IdentiteDuMoteur {
  protocole::Octets identite;  // own identity digest
  protocole::Octets appareil;  // own device identifier
  protocole::Octets boite;     // own mailbox
  // The identity's two signers (P-256, then ML-DSA-87).
  relais::AccesBoite signataires;
};

class Moteur {
 public:
  using HorlogeMonotone = std::function<std::chrono::steady_clock::time_point()>;

  Moteur(IdentiteDuMoteur identite, relais::ClientRelais client, std::shared_ptr<RegistreDeReception> registre,
         std::shared_ptr<const protocole::PaireKemHybride> accord, HorlogeMonotone monotone = {});

  const IdentiteDuMoteur& identite() const noexcept { return identite_; }
  const relais::ClientRelais& client() const noexcept { return client_; }
  const std::shared_ptr<RegistreDeReception>& registre() const noexcept { return registre_; }
  const std::shared_ptr<PorteDesDepots>& porte() const noexcept { return porte_; }
  std::chrono::steady_clock::time_point maintenant_monotone() const { return monotone_(); }

  // The current and the previous agreement key, read together ("accords").
  std::pair<std::shared_ptr<const protocole::PaireKemHybride>, std::shared_ptr<const protocole::PaireKemHybride>>
  lire_accords() const;
  void changer_accord(std::shared_ptr<const protocole::PaireKemHybride> nouvel);

  // Signs with the P-256 signer, then the ML-DSA-87 one; the first failure
  // is the result.
  std::expected<std::pair<protocole::Octets, protocole::Octets>, std::string> signer_double(
      protocole::VueOctets message) const;

  std::set<protocole::Octets> injoignables_actuels() const;
  // How many pre-key fetches this engine made (tests and journals).
  std::size_t lectures_de_pre_cles() const noexcept { return lectures_de_pre_cles_; }

 private:
  friend boost::asio::awaitable<BilanDEnvoi> envoyer_par_moteur(std::shared_ptr<Moteur>, Envoi,
                                                                std::vector<DestinataireAppareil>, bool, bool);
  friend class ReservationDOuvertures;

  struct Reveil {
    // Never expires by itself: only the end of the reservation (a cancel)
    // ends a wait, instead of waiters spinning on an expired timer.
    explicit Reveil(boost::asio::any_io_executor e)
        : minuteur(std::move(e), boost::asio::steady_timer::time_point::max()) {}
    bool reveille = false;
    boost::asio::steady_timer minuteur;
  };

  IdentiteDuMoteur identite_;
  relais::ClientRelais client_;
  std::shared_ptr<RegistreDeReception> registre_;
  std::shared_ptr<PorteDesDepots> porte_ = std::make_shared<PorteDesDepots>();
  HorlogeMonotone monotone_;

  mutable std::shared_mutex accords_;  // "accords"
  std::shared_ptr<const protocole::PaireKemHybride> accord_;
  std::shared_ptr<const protocole::PaireKemHybride> accord_precedent_;

  std::mutex ouvertures_mutex_;  // "ouvertures"
  std::map<protocole::Octets, std::shared_ptr<Reveil>> ouvertures_;
  std::mutex calmes_mutex_;  // "calmes"
  std::map<protocole::Octets, std::chrono::steady_clock::time_point> calmes_;
  mutable std::mutex injoignables_mutex_;  // "injoignables"
  std::set<protocole::Octets> injoignables_;
  mutable std::mutex pleines_mutex_;  // "pleines"
  std::set<protocole::Octets> pleines_;
  std::size_t lectures_de_pre_cles_ = 0;
};

// Delivers `envoi` to `cibles`. `ephemere` marks the envelopes ephemeral
// for the relay and skips calm devices; `nouvelles_sessions` opens a fresh
// session with every device even where one is stored. Runs on the thread
// of the engine's runtime.
boost::asio::awaitable<BilanDEnvoi> envoyer_par_moteur(std::shared_ptr<Moteur> moteur, Envoi envoi,
                                                       std::vector<DestinataireAppareil> cibles, bool ephemere,
                                                       bool nouvelles_sessions);

// The usual entry: the recipients' devices (silent unless the content is
// urgent, or all of them when `tout_silencieux`), then this account's other
// devices (always silent).
boost::asio::awaitable<BilanDEnvoi> envoyer_contenu(std::shared_ptr<Moteur> moteur,
                                                    std::vector<DestinataireAppareil> destinataires,
                                                    std::vector<DestinataireAppareil> miens, Envoi envoi,
                                                    bool ephemere, bool tout_silencieux);

}  // namespace orvath::coeur::messagerie
