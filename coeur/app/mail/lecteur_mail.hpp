#pragma once
// The buffered reader of a mail protocol connection: lines and literals
// read through one 8192-byte buffer, each under its time limit, with the
// French texts of the IMAP and SMTP clients. A line is at most 1 MiB and a
// literal at most 64 MiB, checked before anything is allocated, so that a
// server cannot exhaust memory.

#include <utility>

#include <array>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "coeur/app/mail/connexion.hpp"

namespace orvath::coeur::mail {

inline constexpr std::size_t taille_max_ligne = std::size_t{1} << 20;
inline constexpr std::size_t taille_max_litteral = std::size_t{64} << 20;

class LecteurMail {
 public:
  LecteurMail(ConnexionMail connexion, std::string hote, DelaisMail delais);

  // One line with its "\n", within the line limit. Errors: "{hote} ne
  // répond plus", "connexion à {hote} fermée", "connexion à {hote} coupée
  // ({})", "connexion à {hote} coupée (réponse trop longue)". `delai`
  // replaces the line limit for this line.
  boost::asio::awaitable<std::expected<std::string, std::string>> lire_ligne(
      std::optional<std::chrono::milliseconds> delai = std::nullopt);

  // Appends exactly `taille` bytes to `destination`, within the literal
  // limit; the end of the stream inside them is "connexion à {hote} coupée
  // (early eof)".
  boost::asio::awaitable<std::expected<void, std::string>> lire_octets(std::string& destination, std::size_t taille);

  // The connection, whatever the buffer still holds being dropped (as at
  // STARTTLS: bytes sent in clear are never read inside TLS).
  ConnexionMail rendre() &&;

  ConnexionMail& connexion() noexcept { return connexion_; }
  const std::string& hote() const noexcept { return hote_; }
  const DelaisMail& delais() const noexcept { return delais_; }

 private:
  boost::asio::awaitable<std::expected<void, std::string>> remplir(std::chrono::milliseconds delai, bool dans_litteral);

  ConnexionMail connexion_;
  std::string hote_;
  DelaisMail delais_;
  std::array<std::uint8_t, 8192> tampon_{};
  std::size_t debut_ = 0;
  std::size_t fin_ = 0;
};

}  // namespace orvath::coeur::mail
