#pragma once
// One IMAP or SMTP server of a mail account, and what a connection logs in
// with.

#include <cstdint>
#include <string>
#include <string_view>

#include "donnees/requete/valeur_requete.hpp"

namespace orvath::coeur::mail {

struct Serveur {
  // The host name or address literal, exactly as configured: used for the
  // connection, for TLS and in every error text.
  std::string hote;
  std::uint16_t port = 0;
  // "tls", "starttls" or "aucune" (see `mode_de_securite`).
  std::string securite = "tls";
};

// A server read from a request's "imap" or "smtp" object, each key taken
// from it when it holds a value other than null or the empty text, else
// from `repli` (the provider preset's object, or an empty one): `hote`
// trimmed, `port` a non-negative integer or a decimal text ("+" allowed;
// anything else 0; narrowed to 16 bits), `securite` a text as it stands,
// else "tls".
Serveur lire_serveur_de_requete(const donnees::ValeurRequete* primaire, const donnees::ValeurRequete& repli);

// The credentials of one server connection: the login name and either the
// password or a fresh OAuth access token. The secret is never logged.
struct IdentifiantsMail {
  enum class Sorte : std::uint8_t { MotDePasse, Jeton };
  Sorte sorte = Sorte::MotDePasse;
  std::string identifiant;
  std::string secret;
};

// The XOAUTH2 initial response of IMAP and SMTP: the base64 of
// "user={identifiant}\x01auth=Bearer {jeton}\x01\x01".
std::string jeton_xoauth2(std::string_view identifiant, std::string_view jeton);

// Standard base64 with padding of a text's bytes.
std::string base64_du_texte(std::string_view texte);

// Base64 of the bytes in lines of 76 characters joined by "\r\n" (none
// after the last), for mail bodies.
std::string base64_en_lignes(std::string_view octets);

}  // namespace orvath::coeur::mail
