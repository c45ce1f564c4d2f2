#pragma once
// The mail test bench of tests/mail/banc_mail.py, started once per test
// program: a certificate authority of this run, dovecot (IMAP with TLS and
// STARTTLS, passwords and XOAUTH2) and two SMTP submission servers
// (aiosmtpd, STARTTLS and TLS), on loopback. The connections under test
// trust that authority alone. It stops, leaving no process behind, when
// the program ends.
//
// And a scripted server for what real servers will not do: it accepts one
// connection, waits for lines that begin with the given texts and answers
// the given bytes, and can switch to TLS with the bench's certificate.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "coeur/app/mail/connexion.hpp"
#include "coeur/fil/tests/executer.hpp"

namespace orvath::coeur::mail::essais {

// Runs a mail operation to its end on a runtime of the test's thread (its
// result need not be default-constructible).
template <class T>
T lancer(boost::asio::awaitable<T> operation) {
  auto enveloppe = [](boost::asio::awaitable<T> o) -> boost::asio::awaitable<std::optional<T>> {
    co_return co_await std::move(o);
  };
  return *coeur::essais::executer(enveloppe(std::move(operation)));
}

struct BancMail {
  std::uint16_t imap = 0;       // STARTTLS
  std::uint16_t imaps = 0;      // TLS at once
  std::uint16_t smtp_starttls = 0;
  std::uint16_t smtps = 0;
  std::filesystem::path autorite;
  std::filesystem::path dossier;
  std::filesystem::path recus;
  std::string jeton;
  std::string mot_de_passe_alice;
  std::string mot_de_passe_bob;

  ReglagesConnexion reglages() const { return {relais::ConfianceTls{autorite}, {}}; }
};

// The running bench, or why it is missing (to report with ORVATH_ABSENT).
const BancMail* banc_mail();
const std::string& banc_mail_absent();

// The SMTP servers' deliveries so far, in order.
struct MailRecu {
  std::string de;
  std::vector<std::string> pour;
  std::string contenu;
};
std::vector<MailRecu> mails_recus();

class ServeurScripte {
 public:
  struct Pas {
    // A line to wait for (its beginning); "\n": an empty line; empty:
    // wait for nothing.
    std::string attendre;
    // Bytes to send then.
    std::string envoyer;
    // Switch to TLS (the bench's certificate) after sending.
    bool tls = false;
    // Close the connection after sending.
    bool fermer = false;
  };
  explicit ServeurScripte(std::vector<Pas> script);
  ~ServeurScripte();
  std::uint16_t port() const { return port_; }
  // The lines received so far, without their line ends.
  std::vector<std::string> recues() const;

 private:
  void servir(std::vector<Pas> script);
  int ecoute_ = -1;
  std::uint16_t port_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::string> recues_;
  std::thread fil_;
};

}  // namespace orvath::coeur::mail::essais
