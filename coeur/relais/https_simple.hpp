#pragma once
// Plain HTTPS requests to outside servers: remote images of mails, OAuth
// token exchanges, the assistant's web requests, link previews; and the TLS
// configuration of the mail connections.
//
// Every client checks the server's certificate and host name against the
// system's trust anchors (or, when a `ConfianceTls` names a file, against
// the anchors of that file alone). Clients are built per use; the only
// lasting effect is the one-time TLS set-up of the process. Every failure
// is a French text, never a stop.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

struct x509_store_st;

namespace orvath::coeur::relais {

// Installs the process-wide TLS and HTTP client set-up exactly once; later
// and concurrent callers wait for that single run. Every function here
// calls it first.
void initialiser_tls();

// Which trust anchors verify the servers: the system's, or only those of
// one PEM file (a private deployment's authority, a test's own).
struct ConfianceTls {
  std::optional<std::filesystem::path> autorites;
};

// One HTTPS request of a plain client.
struct RequeteSimple {
  // "GET" or "POST".
  std::string methode = "GET";
  std::string url;
  // In order, as (name, value).
  std::vector<std::pair<std::string, std::string>> entetes;
  std::optional<std::vector<std::uint8_t>> corps;
};

struct ReponseSimple {
  std::uint16_t statut = 0;
  // The final answer's "Content-Type", as received.
  std::optional<std::string> type_de_contenu;
  std::vector<std::uint8_t> corps;
};

enum class GenreEchecSimple : std::uint8_t {
  // Nothing of an answer came: no connection, TLS refused, a bad address,
  // a header that cannot be sent, the time-out before the status line.
  Envoi,
  // The status line came, the body did not come whole.
  Lecture,
  // The body announced or received exceeds the client's limit.
  TropLourd,
};

struct EchecSimple {
  GenreEchecSimple genre = GenreEchecSimple::Envoi;
  // The HTTP client's own text.
  std::string texte;
  // The status, when one arrived.
  std::uint16_t statut = 0;
};

// A client profile: time-outs, redirects, trust, and a bound on the body.
class ClientHttp {
 public:
  struct Profil {
    std::chrono::milliseconds delai_total{30000};
    std::optional<std::chrono::milliseconds> delai_de_connexion;
    // Up to 10 redirects are followed unless this is false.
    bool suivre_redirections = true;
    // Bodies announced or growing beyond this many bytes end the request.
    std::optional<std::uint64_t> corps_max;
    ConfianceTls confiance;
  };

  explicit ClientHttp(Profil profil) : profil_(std::move(profil)) {}
  const Profil& profil() const noexcept { return profil_; }

  // Sends the request and reads the whole answer, on the shared worker
  // pool; the awaiting coroutine resumes on its own runtime.
  boost::asio::awaitable<std::expected<ReponseSimple, EchecSimple>> envoyer(RequeteSimple requete) const;

 private:
  Profil profil_;
};

struct ImageDistante {
  std::vector<std::uint8_t> octets;
  // Empty unless the server's value is all visible ASCII or tabs.
  std::string type_de_contenu;
};

// The largest remote image read: 8 MiB.
inline constexpr std::uint64_t image_distante_max = 8u << 20;

// GET with a total time-out of 20 s. Failures: "l'image ne se charge pas
// (" + the client's text or the status + ")"; "image trop lourde" beyond
// 8 MiB, announced (nothing read then) or received.
boost::asio::awaitable<std::expected<ImageDistante, std::string>> charger_image_distante(
    std::string url, ConfianceTls confiance = {});

struct JetonOAuth {
  std::string acces;
  // Empty when the answer had none.
  std::string rafraichissement;
  // Milliseconds since 1970-01-01 UTC.
  std::int64_t expiration_ms = 0;

  friend bool operator==(const JetonOAuth&, const JetonOAuth&) = default;
};

// POSTs the already URL-encoded form with a total time-out of 30 s and
// reads the token from the body, whatever the status. `maintenant_ms` is
// the caller's time; the expiry saturates at the ends of its range.
boost::asio::awaitable<std::expected<JetonOAuth, std::string>> echanger_jeton_oauth(
    std::string url, std::vector<std::uint8_t> formulaire, std::int64_t maintenant_ms, ConfianceTls confiance = {});

// The token answer's reading alone (the body as received).
std::expected<JetonOAuth, std::string> lire_reponse_oauth(std::string_view corps, std::int64_t maintenant_ms);

struct RequeteWeb {
  std::string url;
  std::vector<std::pair<std::string, std::string>> entetes;
  std::optional<std::vector<std::uint8_t>> corps;
  // Exactly "POST" means POST; anything else GET.
  std::string methode;
  // Seconds, not negative.
  double delai = 30;
};

struct ReponseWeb {
  std::uint16_t statut = 0;
  std::vector<std::uint8_t> corps;
};

// The assistant's request: the status and body whatever the status, or the
// client's error text.
boost::asio::awaitable<std::expected<ReponseWeb, std::string>> requete_web(RequeteWeb requete,
                                                                          ConfianceTls confiance = {});

// The link previews' client: no redirect followed, 8 s to connect, 15 s in
// all. Nothing when the HTTP client cannot be set up.
std::optional<ClientHttp> client_apercu_lien(ConfianceTls confiance = {});

// The mail connections' TLS client configuration: the trust anchors that
// check their servers' certificates (the system's, or the file's), loaded
// at once. The error is "la vérification des certificats ne s'ouvre pas : "
// and the reason, also when no anchor could be loaded.
struct ConfigurationTls {
  // An OpenSSL X509_STORE, shared; a TLS session takes it as its
  // certificate store.
  std::shared_ptr<x509_store_st> autorites;
};
std::expected<ConfigurationTls, std::string> configuration_tls(ConfianceTls confiance = {});

// Whether a header can be sent: a token name (RFC 9110) and a value of
// visible ASCII, spaces and tabs only.
bool entete_valide(std::string_view nom, std::string_view valeur) noexcept;

}  // namespace orvath::coeur::relais
