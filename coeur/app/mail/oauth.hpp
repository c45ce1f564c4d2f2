#pragma once
// OAuth 2.0 sign-in of Google and Microsoft mail accounts (authorization
// code with PKCE, a public client without secret) and the credentials of
// every server connection: the password, a stored access token that is
// still good for more than a minute, or a fresh one from the refresh token.
//
//   auto debut = adresse_d_autorisation(fournisseur, client, retour, "a@exemple.fr");
//   // the desktop opens debut.adresse; meanwhile, on the network runtime:
//   auto jetons = co_await attendre_retour_oauth(std::move(ecoute), debut.etat, debut.verificateur,
//                                                retour, client, fournisseur);
//
// Secrets, codes and the verifier never reach a log.

#include <utility>

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "coeur/app/mail/serveur.hpp"
#include "coeur/fil/verrou_async.hpp"
#include "coeur/relais/https_simple.hpp"

namespace orvath::coeur::mail {

struct FournisseurOAuth {
  std::string nom;
  std::string adresse_d_autorisation;
  std::string adresse_de_jeton;
  std::string portee;
};

// The row of "google" or "microsoft"; none for another name.
std::optional<FournisseurOAuth> fournisseur_oauth(std::string_view nom);

// Every byte but A-Z a-z 0-9 - . _ ~ as "%XX" (upper-case hexadecimal).
std::string encoder_formulaire(std::string_view texte);

// The pairs of a query, in order: split at "&", then at the first "="; in
// values "+" is a space and "%XX" that byte; invalid UTF-8 replaced.
std::vector<std::pair<std::string, std::string>> lire_paires_formulaire(std::string_view requete);

// The PKCE S256 challenge of a verifier: base64url without padding of its
// SHA-256.
std::string defi_pkce(std::string_view verificateur);

// Random bytes; the default draws from OpenSSL.
using TirageAleatoire = std::function<void(std::span<std::uint8_t>)>;

struct DebutOAuth {
  std::string adresse;
  std::string verificateur;
  std::string etat;
};
DebutOAuth adresse_d_autorisation(const FournisseurOAuth& fournisseur, std::string_view client,
                                  std::string_view retour, std::string_view adresse_du_compte,
                                  const TirageAleatoire& tirage = {});

struct ReglagesOAuth {
  relais::ConfianceTls confiance;
  // The whole wait, token request included.
  std::chrono::milliseconds attente{300'000};
  // One browser connection: its request must come within this time.
  std::chrono::milliseconds par_navigateur{10'000};
  // Wall-clock milliseconds since 1970.
  std::function<std::int64_t()> maintenant_ms;
};

// Waits for the browser's return on the loopback listener: stray requests
// (a favicon, a wrong state) get a 404 and the wait goes on; the right
// state gets the page, closes the listener and ends the wait with the
// tokens of the code, or "connexion refusée : {error}". After 300 s: "la
// connexion n'a pas été faite à temps".
boost::asio::awaitable<std::expected<relais::JetonOAuth, std::string>> attendre_retour_oauth(
    boost::asio::ip::tcp::acceptor ecoute, std::string etat, std::string verificateur, std::string retour,
    std::string client, FournisseurOAuth fournisseur, ReglagesOAuth reglages = {});

// The secret part of a mail account, as the secret store keeps it.
struct Secret {
  std::string motDePasse;
  std::string renouvellement;
  std::string jeton;
  std::int64_t expire = 0;
  std::string clePgp;
  std::int64_t clePgpRetiree = 0;
  friend bool operator==(const Secret&, const Secret&) = default;
};

// What the credential step needs of an account.
struct CompteAConnecter {
  std::string id;
  // The user name given to the servers.
  std::string identifiant;
  // "motDePasse", "google" or "microsoft".
  std::string connexion;
};

struct IdentifiantsObtenus {
  IdentifiantsMail identifiants;
  // The secret to store when the access token was refreshed.
  std::optional<Secret> nouveau_secret;
};

// The refreshes of the network runtime: one per account at a time, so that
// a refresh token the provider rotates is never spent twice; a job that
// waited behind another's refresh of the same token takes its result.
// Used on one sequential executor.
class RenouvellementsOAuth {
 public:
  struct Dernier {
    std::string renouvellement_depense;
    std::optional<relais::JetonOAuth> jetons;
  };
  fil::VerrouAsync<Dernier>& verrou(const std::string& compte);

 private:
  std::map<std::string, std::unique_ptr<fil::VerrouAsync<Dernier>>> verrous_;
};

struct ContexteIdentifiants {
  RenouvellementsOAuth* renouvellements = nullptr;
  // The build's client identifier of a provider (empty: none).
  std::function<std::string(std::string_view)> client;
  // The provider rows (tests point them at a local token endpoint).
  std::function<std::optional<FournisseurOAuth>(std::string_view)> fournisseur = fournisseur_oauth;
  relais::ConfianceTls confiance;
};

boost::asio::awaitable<std::expected<IdentifiantsObtenus, std::string>> identifiants_du_compte(
    CompteAConnecter compte, Secret secret, std::int64_t maintenant, ContexteIdentifiants contexte);

}  // namespace orvath::coeur::mail
