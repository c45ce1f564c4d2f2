#pragma once
// The byte stream under the mail protocols: a TCP connection to an IMAP or
// SMTP server, encrypted at once (implicit TLS) or later on request
// (STARTTLS), with the server's certificate and name checked against the
// trust anchors of `relais::configuration_tls`. An unencrypted connection
// goes only to this computer.
//
//   auto flux = co_await ouvrir_connexion_mail("imap.exemple.fr", 993, ModeDeSecurite::Tls);
//   if (!flux) co_return std::unexpected(flux.error());   // a final French text
//   co_await flux->ecrire(octets);
//
// Every operation runs as a task of the calling runtime and gives its
// result or a French text naming the host as configured. A `ConnexionMail`
// belongs to one task and is never shared; dropping it closes the socket.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "coeur/relais/https_simple.hpp"

namespace orvath::coeur::mail {

// How a server connection is secured, read from the `securite` text of an
// account's server: "aucune" and "starttls" exactly; every other text TLS.
enum class ModeDeSecurite : std::uint8_t { Tls, Starttls, Aucune };
ModeDeSecurite mode_de_securite(std::string_view securite) noexcept;

// The time limits of the mail layer, on the runtime's monotonic timer;
// tests shorten them.
struct DelaisMail {
  std::chrono::milliseconds connexion{45'000};
  std::chrono::milliseconds poignee_tls{45'000};
  std::chrono::milliseconds ligne{45'000};
  std::chrono::milliseconds litteral{180'000};
};

// What a connection needs besides its address: the trust anchors and the
// time limits.
struct ReglagesConnexion {
  relais::ConfianceTls confiance;
  DelaisMail delais;
};

// Whether the host text is this computer, byte for byte.
bool hote_local(std::string_view hote) noexcept;

// The host as the resolver and TLS take it: an IPv6 literal loses its
// brackets.
std::string hote_sans_crochets(std::string_view hote);

class ConnexionMail {
 public:
  struct Etat;
  explicit ConnexionMail(std::unique_ptr<Etat> etat);
  ConnexionMail(ConnexionMail&&) noexcept;
  ConnexionMail& operator=(ConnexionMail&&) noexcept;
  ~ConnexionMail();

  bool chiffree() const noexcept;

  // Reads what arrives (at least one byte) within `delai`. Errors:
  // `Lecture::Delai`, `Lecture::Fin` (the peer closed), or a failure with
  // its text.
  struct Lecture {
    enum Genre : std::uint8_t { Lu, Delai, Fin, Echec } genre = Lu;
    std::size_t taille = 0;
    std::string erreur;
  };
  boost::asio::awaitable<Lecture> lire(std::span<std::uint8_t> tampon, std::chrono::milliseconds delai);

  // Writes every byte (a TLS stream sends its records at once); the error
  // is "connexion coupée ({})". No time limit.
  boost::asio::awaitable<std::expected<void, std::string>> ecrire(std::span<const std::uint8_t> octets);
  boost::asio::awaitable<std::expected<void, std::string>> ecrire(std::string texte);

  Etat& etat() noexcept { return *etat_; }

 private:
  std::unique_ptr<Etat> etat_;
};

// Opens the TCP connection (45 s, name resolution included), then in mode
// `Tls` the TLS handshake. Errors: "une connexion sans chiffrement n'est
// permise que vers cet ordinateur", "{hote} ne répond pas", "impossible de
// joindre {hote}:{port} ({})", and those of `connexion_tls_mail`.
boost::asio::awaitable<std::expected<ConnexionMail, std::string>> ouvrir_connexion_mail(
    std::string hote, std::uint16_t port, ModeDeSecurite mode, ReglagesConnexion reglages = {});

// Runs the TLS handshake over the connection's socket (45 s); an encrypted
// connection comes back unchanged. Errors: "nom de serveur invalide :
// {hote}", the configuration's own text, "{hote} ne répond pas", "la
// connexion chiffrée à {hote} a échoué ({})".
boost::asio::awaitable<std::expected<ConnexionMail, std::string>> connexion_tls_mail(
    ConnexionMail connexion, std::string hote, ReglagesConnexion reglages = {});

}  // namespace orvath::coeur::mail
