#pragma once
// The relay client: every exchange with the relay is one sealed POST under
// "/v1/", made by `requete_relais_scellee`.
//
// The body is sealed to the relay's 1600-byte hybrid public key under a
// fresh key agreement (k_req); a request made for the device's mailbox is
// also signed with the device's P-256 and ML-DSA-87 keys. The answer must
// come back sealed under the agreement's other key (k_resp) and bound to the
// method, path, request time and status; only a few refusals (400, 401, 413,
// 429) may come unsealed. An unsealed 429 is retried at most twice, after the
// wait its "Retry-After" asks for (bounded), with a random jitter.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "coeur/relais/erreur_du_relais.hpp"
#include "coeur/relais/porte.hpp"
#include "donnees/requete/valeur_requete.hpp"
#include "protocole/canon.hpp"
#include "protocole/p256.hpp"
#include "protocole/pq/mldsa.hpp"
#include "protocole/pq/mlkem.hpp"
#include "protocole/x25519.hpp"

namespace orvath::coeur::relais {

inline constexpr std::size_t taille_cle_du_relais = 1600;
inline constexpr std::string_view type_scelle = "application/x-zerval-sealed";
inline constexpr std::string_view libelle_transport = "zerval1-transport";
inline constexpr std::chrono::milliseconds delai_par_defaut{30000};

// What a client draws and reads; tests fix them. Every member left empty
// takes the real source: the wall clock, and a uniform draw of the retry
// jitter from 0 to 250 ms inclusive.
struct SourcesDuClient {
  // Milliseconds since 1970-01-01 UTC.
  std::function<std::int64_t()> horloge_ms;
  // The jitter added to a retry wait, in milliseconds, 0 to 250.
  std::function<std::uint32_t()> gigue_ms;
};

// The handle through which every relay request goes. Copies share the key,
// the gate and the sources; the address is copied.
class ClientRelais {
 public:
  const std::string& adresse() const noexcept { return adresse_; }
  const protocole::Octets& cle() const noexcept { return *cle_; }
  PorteDuRelais& porte() const noexcept { return *porte_; }
  const SourcesDuClient& sources() const noexcept { return *sources_; }

 private:
  friend ClientRelais nouveau_client_relais(std::string_view, protocole::VueOctets, SourcesDuClient);
  std::string adresse_;
  std::shared_ptr<const protocole::Octets> cle_;
  std::shared_ptr<PorteDuRelais> porte_;
  std::shared_ptr<const SourcesDuClient> sources_;
};

// A client for `adresse` (trailing "/" dropped) and the relay's key. The
// key is not checked here: a key that is not a usable 1600-byte hybrid key
// makes every request fail with `Invalide` "clé du relais illisible", and an
// address that does not parse makes every request fail with `Reseau`.
ClientRelais nouveau_client_relais(std::string_view adresse, protocole::VueOctets cle,
                                   SourcesDuClient sources = {});

// The device's access to its own mailbox, for signed requests. A signer
// answers the signature or its own failure text.
struct AccesBoite {
  protocole::Octets boite;
  std::function<std::expected<protocole::SignatureP256, std::string>(protocole::VueOctets)> signer_p256;
  std::function<std::expected<protocole::pq::SignatureMldsa, std::string>(protocole::VueOctets)>
      signer_mldsa;
};

// One sealed exchange (with the 429 retry). `corps` is written as compact
// JSON with sorted keys once per call. With `delai`, the exchange's total
// time-out is the larger of `delai` and 1 s, and a 429 is never retried.
// The client, the path and the access are borrowed for the whole call.
boost::asio::awaitable<std::expected<donnees::ValeurRequete, ErreurDuRelais>> requete_relais_scellee(
    const ClientRelais& client, std::string_view chemin, donnees::ValeurRequete corps,
    const AccesBoite* acces = nullptr, std::optional<std::chrono::milliseconds> delai = std::nullopt);

// The same exchange for a body already written as that JSON text (compact,
// keys sorted, as `protocole::json_canonique` writes it): a route carrying
// megabytes writes it in one pass, into a buffer it may reuse, instead of
// building a value first. The text is borrowed for the whole call.
boost::asio::awaitable<std::expected<donnees::ValeurRequete, ErreurDuRelais>> requete_relais_scellee_json(
    const ClientRelais& client, std::string_view chemin, std::string_view json, const AccesBoite* acces = nullptr,
    std::optional<std::chrono::milliseconds> delai = std::nullopt);

// A successful answer's text where it lies: the received body, opened in
// place.
struct ReponseBrute {
  protocole::Octets octets;
  std::size_t debut = 0;
  std::size_t taille = 0;

  std::string_view texte() const noexcept {
    return {reinterpret_cast<const char*>(octets.data()) + debut, taille};
  }
};

// The same exchange for a route that reads a megabyte answer itself: on
// success, the answer's text unparsed (a text that is not JSON stands for an
// empty object, as `requete_relais_scellee` reads it); every failure is the
// one `requete_relais_scellee` gives. The text is borrowed for the whole call.
boost::asio::awaitable<std::expected<ReponseBrute, ErreurDuRelais>> requete_relais_scellee_brute(
    const ClientRelais& client, std::string_view chemin, std::string_view json, const AccesBoite* acces = nullptr,
    std::optional<std::chrono::milliseconds> delai = std::nullopt);

// The transport keys of one exchange.
struct CleDeTransport {
  protocole::CleX25519 ephemere;   // E
  protocole::pq::ChiffreMlkem kem;  // C
  std::array<std::uint8_t, 32> requete;  // k_req
  std::array<std::uint8_t, 32> reponse;  // k_resp
  ~CleDeTransport();
};

// Fresh transport keys to the relay's key under `libelle`; nothing when the
// key is not 1600 bytes, its X25519 half gives an all-zero secret, or its
// ML-KEM half fails the encapsulation-key check.
std::optional<CleDeTransport> encapsuler_vers_relais(protocole::VueOctets cle_du_relais,
                                                     std::string_view libelle);

// Associated data of a request body and of an answer.
protocole::Octets message_requete(std::string_view methode, std::string_view chemin, std::uint64_t temps_ms);
protocole::Octets message_reponse(std::string_view methode, std::string_view chemin, std::uint64_t temps_ms,
                                  std::uint16_t statut);

// Whether a path takes an ordinary place at the gate: every path except
// the six priority paths (deposits, pre-key reads, community sends).
bool chemin_ordinaire(std::string_view chemin) noexcept;

// The result of an answer's status. `erreur` is the answer's "erreur" text.
std::expected<void, ErreurDuRelais> erreur_du_statut(std::uint16_t statut, const std::string* erreur,
                                                     bool scellee, std::string_view chemin, bool sans_acces);

// The wait before retry `tentative` (0 or 1) after an unsealed 429 whose
// "Retry-After" read `reessayer_apres` (nothing when absent), without the
// jitter; nothing when no retry is allowed.
std::optional<std::chrono::milliseconds> attente_apres_429(std::optional<std::string_view> reessayer_apres,
                                                           unsigned tentative);

}  // namespace orvath::coeur::relais
