#pragma once
// The SMTP submission client of the mail service: greeting, EHLO,
// STARTTLS, AUTH (XOAUTH2, PLAIN or LOGIN), one sender, the recipients in
// order and the message through DATA, then QUIT. One connection serves one
// message; commands go one at a time.
//
//   auto envoi = co_await dialogue_smtp(compte.smtp, identifiants, compte.adresse, destinataires, message);
//   if (!envoi) afficher(envoi.error());  // a final French text naming the host

#include <utility>

#include <cstdint>
#include <expected>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "coeur/app/mail/connexion.hpp"
#include "coeur/app/mail/lecteur_mail.hpp"
#include "coeur/app/mail/serveur.hpp"

namespace orvath::coeur::mail {

struct ReponseSmtp {
  std::uint16_t code = 0;
  // The text of every line after its code, joined by "\n".
  std::string texte;
};

boost::asio::awaitable<std::expected<ReponseSmtp, std::string>> lire_reponse_smtp(LecteurMail& lecteur);

// Writes the line and "\r\n", reads the reply; a code other than the
// accepted one or two fails with "{hote} : {code} {texte}".
boost::asio::awaitable<std::expected<ReponseSmtp, std::string>> commande_smtp(LecteurMail& lecteur,
                                                                             std::string ligne,
                                                                             std::uint16_t attendu, std::uint16_t autre_attendu = 0);

// The bytes after DATA: bare LF made CR LF, a leading "." doubled, a final
// CR LF, then ".\r\n".
std::string preparer_corps_smtp(std::string_view message);

// An envelope address that can go between "<" and ">": some "@", no CR,
// LF, NUL, "<", ">" or space. Error: "adresse invalide : {}".
std::expected<void, std::string> verifier_adresse_smtp(std::string_view adresse);

// Connects, greets, secures, logs in and delivers one message.
boost::asio::awaitable<std::expected<void, std::string>> dialogue_smtp(Serveur serveur, IdentifiantsMail identifiants,
                                                                       std::string expediteur,
                                                                       std::vector<std::string> destinataires,
                                                                       std::string message,
                                                                       ReglagesConnexion reglages = {});

// Connects and logs in, then QUIT: whether the outgoing server takes the
// credentials.
boost::asio::awaitable<std::expected<void, std::string>> tester_smtp(Serveur serveur, IdentifiantsMail identifiants,
                                                                     ReglagesConnexion reglages = {});

}  // namespace orvath::coeur::mail
