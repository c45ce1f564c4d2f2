#pragma once
// The IMAP4rev1 client of the mail service: a session over a mail
// connection (greeting, STARTTLS, capabilities, LOGIN or XOAUTH2), one
// tagged command at a time with its untagged responses, continuations and
// literals, and the mailbox commands (SELECT, APPEND, STORE, EXPUNGE,
// SEARCH, FETCH).
//
//   auto session = co_await ouvrir_session_imap(serveur, identifiants);
//   if (!session) co_return std::unexpected(session.error());
//   auto etat = co_await selectionner_dossier(*session, "INBOX");
//   auto uids = co_await chercher_uid(*session, "ALL");
//   co_await fermer_session_imap(*session);
//
// A session belongs to the task that opened it; commands are strictly
// sequential. Every error is a final French text naming the host.

#include <utility>

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "coeur/app/mail/connexion.hpp"
#include "coeur/app/mail/lecteur_mail.hpp"
#include "coeur/app/mail/serveur.hpp"

namespace orvath::coeur::mail {

// A text as an IMAP quoted string: backslashes doubled, double quotes
// escaped, between double quotes.
std::string citer_imap(std::string_view texte);

// One command line, cut where synchronising literals go: the first piece
// is sent at once, each later one (a literal's bytes and what follows it)
// after the server's continuation request.
class CommandeImap {
 public:
  CommandeImap() = default;
  explicit CommandeImap(std::string_view texte) { ajouter(texte); }
  // Text sent as it stands.
  CommandeImap& ajouter(std::string_view texte);
  // A string argument: quoted, or as a literal when it holds CR, LF or NUL,
  // which a quoted string cannot carry.
  CommandeImap& chaine(std::string_view texte);
  // A synchronising literal: "{n}", then the bytes after the continuation.
  CommandeImap& litteral(std::string_view octets);
  const std::vector<std::string>& morceaux() const noexcept { return morceaux_; }

 private:
  std::vector<std::string> morceaux_{std::string()};
};

class SessionImap {
 public:
  SessionImap(LecteurMail lecteur, ReglagesConnexion reglages)
      : lecteur_(std::move(lecteur)), reglages_(std::move(reglages)) {}
  const std::vector<std::string>& capacites() const noexcept { return capacites_; }
  bool a_la_capacite(std::string_view mot) const noexcept;
  const std::string& hote() const noexcept { return lecteur_.hote(); }

 private:
  friend boost::asio::awaitable<std::expected<std::vector<std::string>, std::string>> commande_imap(SessionImap&,
                                                                                                   CommandeImap);
  friend boost::asio::awaitable<std::expected<std::string, std::string>> lire_reponse_imap(
      SessionImap&, std::optional<std::chrono::milliseconds>);
  friend boost::asio::awaitable<std::expected<void, std::string>> ecrire_imap(SessionImap&, std::string);
  friend boost::asio::awaitable<std::expected<void, std::string>> capacites_imap(SessionImap&);
  friend boost::asio::awaitable<std::expected<SessionImap, std::string>> ouvrir_session_imap(Serveur,
                                                                                            IdentifiantsMail,
                                                                                            ReglagesConnexion);
  LecteurMail lecteur_;
  ReglagesConnexion reglages_;
  std::uint32_t compteur_ = 0;
  std::vector<std::string> capacites_;
};

// Opens, greets, secures (STARTTLS), reads the capabilities, logs in and
// reads them again. Errors: the connection's, "{hote} refuse la
// connexion", "{hote} n'accepte pas de mot de passe ici", "identifiants
// refusés par {hote} ({})", "connexion refusée par {hote} ({})".
boost::asio::awaitable<std::expected<SessionImap, std::string>> ouvrir_session_imap(Serveur serveur,
                                                                                   IdentifiantsMail identifiants,
                                                                                   ReglagesConnexion reglages = {});

// One response: its first line and, for each literal it announces, the
// literal's bytes and the next line. The first line waits `premier_delai`
// (the IDLE wait's own), else the line limit; every later line the line
// limit.
boost::asio::awaitable<std::expected<std::string, std::string>> lire_reponse_imap(
    SessionImap& session, std::optional<std::chrono::milliseconds> premier_delai = std::nullopt);

// Writes bytes as they are (the IDLE wait's "DONE").
boost::asio::awaitable<std::expected<void, std::string>> ecrire_imap(SessionImap& session, std::string octets);

// Sends one tagged command and gives its untagged responses; a completion
// other than OK fails with its status text, trimmed.
boost::asio::awaitable<std::expected<std::vector<std::string>, std::string>> commande_imap(SessionImap& session,
                                                                                          CommandeImap commande);

boost::asio::awaitable<std::expected<void, std::string>> capacites_imap(SessionImap& session);
bool login_interdit(const SessionImap& session) noexcept;

// LOGOUT, whatever its outcome.
boost::asio::awaitable<void> fermer_session_imap(SessionImap& session);

// --- Mailbox commands ---

struct EtatDeSelection {
  std::uint64_t validite = 0;
  std::uint64_t existants = 0;
  std::uint64_t prochain = 0;
};

// The UIDs as an IMAP set: sorted, without repeats, runs as "a:b".
std::string ensemble_d_uid(std::vector<std::uint64_t> uids);

// The decimal number right after the first occurrence of `marque`.
std::optional<std::uint64_t> nombre_apres(std::string_view ligne, std::string_view marque);

boost::asio::awaitable<std::expected<EtatDeSelection, std::string>> selectionner_dossier(SessionImap& session,
                                                                                        std::string chemin);
boost::asio::awaitable<std::expected<void, std::string>> ajouter_message(SessionImap& session, std::string chemin,
                                                                         std::string drapeaux, std::string message);
boost::asio::awaitable<std::expected<void, std::string>> changer_drapeaux(SessionImap& session,
                                                                          std::vector<std::uint64_t> uids,
                                                                          std::string drapeaux, bool ajouter);
// Flags the messages \Deleted and removes them: with UIDPLUS exactly those;
// without it, EXPUNGE only when the messages flagged \Deleted are exactly
// these (another client's flagged messages are never removed), else they
// stay flagged.
boost::asio::awaitable<std::expected<void, std::string>> effacer_messages(SessionImap& session,
                                                                          std::vector<std::uint64_t> uids);
boost::asio::awaitable<std::expected<std::vector<std::uint64_t>, std::string>> chercher_uid(SessionImap& session,
                                                                                           std::string criteres);

// --- FETCH and response values ---

struct ValeurImap {
  enum class Genre : std::uint8_t { Atome, Octets, Liste, Nil };
  Genre genre = Genre::Nil;
  std::string texte;  // Atome, Octets
  std::vector<ValeurImap> elements;  // Liste
};

std::optional<ValeurImap> lire_valeur_imap(std::string_view octets, std::size_t& position);
std::optional<std::string> valeur_en_texte(const ValeurImap& valeur);
std::optional<std::uint64_t> valeur_en_nombre(const ValeurImap& valeur);

struct MessageRecupere {
  std::uint64_t uid = 0;
  std::vector<std::string> drapeaux;
  std::uint64_t taille = 0;
  std::string corps;
};

// The FETCH items of one response (an untagged "n FETCH (...)" line with
// its literals); none without a UID.
std::optional<MessageRecupere> message_de_reponse(std::string_view reponse);

boost::asio::awaitable<std::expected<std::vector<MessageRecupere>, std::string>> recuperer_messages(
    SessionImap& session, std::vector<std::uint64_t> uids, bool avec_corps);

// A mailbox name from IMAP's modified UTF-7.
std::string decoder_nom_de_dossier(std::string_view nom);

}  // namespace orvath::coeur::mail
