#include "coeur/app/mail/oauth.hpp"

#include <boost/asio/read.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <fmt/format.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <array>
#include <cstdlib>

#include "coeur/fil/maintenant_en_ms.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "donnees/utf8.hpp"

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::coeur::mail {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

namespace {

std::string base64url(std::span<const std::uint8_t> octets) {
  std::string texte = donnees::encoder_base64(octets);
  while (!texte.empty() && texte.back() == '=') texte.pop_back();
  for (char& c : texte) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  return texte;
}

std::string tirer(std::size_t taille, const TirageAleatoire& tirage) {
  std::vector<std::uint8_t> octets(taille);
  if (tirage) {
    tirage(octets);
  } else if (RAND_bytes(octets.data(), static_cast<int>(octets.size())) != 1) {
    // Without randomness no flow can be safe: stop rather than go on.
    std::abort();
  }
  return base64url(octets);
}

int chiffre_hexa(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string decoder_valeur(std::string_view valeur) {
  std::string octets;
  for (std::size_t i = 0; i < valeur.size(); ++i) {
    if (valeur[i] == '+') {
      octets += ' ';
    } else if (valeur[i] == '%' && i + 2 < valeur.size() && chiffre_hexa(valeur[i + 1]) >= 0 &&
               chiffre_hexa(valeur[i + 2]) >= 0) {
      octets += static_cast<char>(chiffre_hexa(valeur[i + 1]) * 16 + chiffre_hexa(valeur[i + 2]));
      i += 2;
    } else {
      octets += valeur[i];
    }
  }
  return donnees::utf8_avec_remplacement(octets);
}

bool egal_en_temps_constant(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

constexpr std::string_view reponse_404 = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
constexpr std::string_view page =
    "<!doctype html><meta charset=utf-8><title>Orvath</title><p style=\"font-family:sans-serif\">"
    "C'est fait : vous pouvez revenir à Orvath.</p>";

}  // namespace

std::optional<FournisseurOAuth> fournisseur_oauth(std::string_view nom) {
  if (nom == "google") {
    return FournisseurOAuth{"google", "https://accounts.google.com/o/oauth2/v2/auth",
                            "https://oauth2.googleapis.com/token", "https://mail.google.com/"};
  }
  if (nom == "microsoft") {
    return FournisseurOAuth{"microsoft", "https://login.microsoftonline.com/common/oauth2/v2.0/authorize",
                            "https://login.microsoftonline.com/common/oauth2/v2.0/token",
                            "https://outlook.office.com/IMAP.AccessAsUser.All "
                            "https://outlook.office.com/SMTP.Send offline_access"};
  }
  return std::nullopt;
}

std::string encoder_formulaire(std::string_view texte) {
  std::string sortie;
  for (const char c : texte) {
    const bool garde = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~';
    if (garde) {
      sortie += c;
    } else {
      sortie += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    }
  }
  return sortie;
}

std::vector<std::pair<std::string, std::string>> lire_paires_formulaire(std::string_view requete) {
  std::vector<std::pair<std::string, std::string>> paires;
  std::size_t debut = 0;
  while (debut <= requete.size()) {
    auto fin = requete.find('&', debut);
    if (fin == std::string_view::npos) fin = requete.size();
    const std::string_view morceau = requete.substr(debut, fin - debut);
    if (!morceau.empty()) {
      const auto egal = morceau.find('=');
      if (egal == std::string_view::npos) {
        paires.emplace_back(std::string(morceau), std::string());
      } else {
        paires.emplace_back(std::string(morceau.substr(0, egal)), decoder_valeur(morceau.substr(egal + 1)));
      }
    }
    debut = fin + 1;
  }
  return paires;
}

std::string defi_pkce(std::string_view verificateur) {
  std::array<std::uint8_t, SHA256_DIGEST_LENGTH> empreinte{};
  SHA256(reinterpret_cast<const unsigned char*>(verificateur.data()), verificateur.size(), empreinte.data());
  return base64url(empreinte);
}

DebutOAuth adresse_d_autorisation(const FournisseurOAuth& fournisseur, std::string_view client,
                                  std::string_view retour, std::string_view adresse_du_compte,
                                  const TirageAleatoire& tirage) {
  DebutOAuth debut;
  debut.verificateur = tirer(48, tirage);
  const std::string defi = defi_pkce(debut.verificateur);
  debut.etat = tirer(16, tirage);
  debut.adresse = fmt::format(
      "{}?response_type=code&client_id={}&redirect_uri={}&scope={}&code_challenge={}&code_challenge_method=S256"
      "&state={}&login_hint={}",
      fournisseur.adresse_d_autorisation, encoder_formulaire(client), encoder_formulaire(retour),
      encoder_formulaire(fournisseur.portee), defi, debut.etat, encoder_formulaire(adresse_du_compte));
  if (fournisseur.nom == "google") debut.adresse += "&access_type=offline&prompt=consent";
  return debut;
}

asio::awaitable<std::expected<relais::JetonOAuth, std::string>> attendre_retour_oauth(
    tcp::acceptor ecoute, std::string etat, std::string verificateur, std::string retour, std::string client,
    FournisseurOAuth fournisseur, ReglagesOAuth reglages) {
  const auto executeur = co_await asio::this_coro::executor;
  const auto echeance = std::chrono::steady_clock::now() + reglages.attente;
  bool expiree = false;
  asio::steady_timer minuteur(executeur, reglages.attente);
  auto partage = std::make_shared<bool>(false);  // the wait is over
  minuteur.async_wait([partage, &ecoute, &expiree](const error_code& ec) {
    if (ec || *partage) return;
    expiree = true;
    error_code ignore;
    ecoute.close(ignore);
  });
  struct Fin {
    std::shared_ptr<bool> partage;
    asio::steady_timer& minuteur;
    ~Fin() {
      *partage = true;
      minuteur.cancel();
    }
  } fin{partage, minuteur};
  const std::string delai_depasse = "la connexion n'a pas été faite à temps";

  std::vector<std::pair<std::string, std::string>> paires;
  for (;;) {
    error_code ec;
    tcp::socket navigateur(executeur);
    co_await ecoute.async_accept(navigateur, asio::redirect_error(asio::use_awaitable, ec));
    if (expiree) co_return std::unexpected(delai_depasse);
    if (ec) co_return std::unexpected(ec.message());

    // One read of at most 8 KiB, within the browser's own limit (and the
    // whole wait's).
    std::array<char, 8192> tampon{};
    std::size_t lu = 0;
    {
      const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(echeance - std::chrono::steady_clock::now());
      asio::steady_timer limite(executeur, std::min(reglages.par_navigateur, std::max(reste, std::chrono::milliseconds(0))));
      auto fini = std::make_shared<bool>(false);
      limite.async_wait([fini, &navigateur](const error_code& e) {
        if (e || *fini) return;
        error_code ignore;
        navigateur.cancel(ignore);
      });
      lu = co_await navigateur.async_read_some(asio::buffer(tampon), asio::redirect_error(asio::use_awaitable, ec));
      *fini = true;
      limite.cancel();
    }
    if (expiree) co_return std::unexpected(delai_depasse);
    if (ec) lu = 0;
    const std::string texte = donnees::utf8_avec_remplacement(std::string_view(tampon.data(), lu));
    const std::string_view premiere = std::string_view(texte).substr(0, texte.find('\n'));
    // The request target: the second word of the first line.
    std::string_view cible;
    {
      std::size_t i = 0, mot = 0;
      while (i < premiere.size()) {
        while (i < premiere.size() && (premiere[i] == ' ' || premiere[i] == '\t' || premiere[i] == '\r')) ++i;
        const std::size_t d = i;
        while (i < premiere.size() && !(premiere[i] == ' ' || premiere[i] == '\t' || premiere[i] == '\r')) ++i;
        if (i > d && ++mot == 2) {
          cible = premiere.substr(d, i - d);
          break;
        }
      }
    }
    const auto question = cible.find('?');
    paires = question == std::string_view::npos ? decltype(paires){} : lire_paires_formulaire(cible.substr(question + 1));
    const bool bon_etat = std::ranges::any_of(paires, [&](const auto& p) {
      return p.first == "state" && egal_en_temps_constant(p.second, etat);
    });
    if (!bon_etat) {
      co_await asio::async_write(navigateur, asio::buffer(reponse_404), asio::redirect_error(asio::use_awaitable, ec));
      continue;
    }
    const std::string reponse = fmt::format(
        "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: {}\r\nConnection: close\r\n\r\n{}",
        page.size(), page);
    co_await asio::async_write(navigateur, asio::buffer(reponse), asio::redirect_error(asio::use_awaitable, ec));
    error_code ignore;
    navigateur.close(ignore);
    ecoute.close(ignore);
    break;
  }

  const auto code = std::ranges::find_if(paires, [](const auto& p) { return p.first == "code"; });
  if (code == paires.end()) {
    const auto erreur = std::ranges::find_if(paires, [](const auto& p) { return p.first == "error"; });
    co_return std::unexpected("connexion refusée : " + (erreur == paires.end() ? std::string() : erreur->second));
  }
  const std::string corps = fmt::format("grant_type=authorization_code&code={}&client_id={}&redirect_uri={}&code_verifier={}",
                                        encoder_formulaire(code->second), encoder_formulaire(client),
                                        encoder_formulaire(retour), encoder_formulaire(verificateur));
  const std::int64_t maintenant = reglages.maintenant_ms ? reglages.maintenant_ms() : coeur::maintenant_en_ms();
  // The token request stays within the whole wait.
  auto jetons = co_await relais::echanger_jeton_oauth(fournisseur.adresse_de_jeton,
                                                      std::vector<std::uint8_t>(corps.begin(), corps.end()),
                                                      maintenant, reglages.confiance);
  if (std::chrono::steady_clock::now() > echeance) co_return std::unexpected(delai_depasse);
  co_return jetons;
}

fil::VerrouAsync<RenouvellementsOAuth::Dernier>& RenouvellementsOAuth::verrou(const std::string& compte) {
  auto& verrou = verrous_[compte];
  if (!verrou) verrou = std::make_unique<fil::VerrouAsync<Dernier>>();
  return *verrou;
}

asio::awaitable<std::expected<IdentifiantsObtenus, std::string>> identifiants_du_compte(CompteAConnecter compte,
                                                                                       Secret secret,
                                                                                       std::int64_t maintenant,
                                                                                       ContexteIdentifiants contexte) {
  using Sorte = IdentifiantsMail::Sorte;
  if (compte.connexion == "motDePasse") {
    if (secret.motDePasse.empty()) co_return std::unexpected("le mot de passe de ce compte manque");
    co_return IdentifiantsObtenus{{Sorte::MotDePasse, compte.identifiant, secret.motDePasse}, std::nullopt};
  }
  const auto fournisseur = (compte.connexion == "google" || compte.connexion == "microsoft") && contexte.fournisseur
                               ? contexte.fournisseur(compte.connexion)
                               : std::nullopt;
  if (!fournisseur) co_return std::unexpected("connexion inconnue");
  const auto encore_bon = [&](const std::string& jeton, std::int64_t expire) {
    return !jeton.empty() && expire > maintenant + 60'000;
  };
  if (encore_bon(secret.jeton, secret.expire)) {
    co_return IdentifiantsObtenus{{Sorte::Jeton, compte.identifiant, secret.jeton}, std::nullopt};
  }
  const std::string client = contexte.client ? contexte.client(compte.connexion) : std::string();
  if (client.empty()) co_return std::unexpected("la connexion par ce fournisseur n'est pas encore disponible");

  std::optional<fil::VerrouAsync<RenouvellementsOAuth::Dernier>::Garde> garde;
  if (contexte.renouvellements) garde.emplace(co_await contexte.renouvellements->verrou(compte.id).verrouiller());
  std::optional<relais::JetonOAuth> jetons;
  if (garde && (*garde)->jetons && (*garde)->renouvellement_depense == secret.renouvellement &&
      encore_bon((*garde)->jetons->acces, (*garde)->jetons->expiration_ms)) {
    // Another job has just spent this refresh token: its result serves.
    jetons = (*garde)->jetons;
  } else {
    const std::string corps = fmt::format("grant_type=refresh_token&refresh_token={}&client_id={}",
                                          encoder_formulaire(secret.renouvellement), encoder_formulaire(client));
    auto reponse = co_await relais::echanger_jeton_oauth(
        fournisseur->adresse_de_jeton, std::vector<std::uint8_t>(corps.begin(), corps.end()), maintenant,
        contexte.confiance);
    if (!reponse) co_return std::unexpected(std::move(reponse.error()));
    jetons = std::move(*reponse);
    if (garde) {
      (*garde)->renouvellement_depense = secret.renouvellement;
      (*garde)->jetons = jetons;
    }
  }
  Secret nouveau = secret;
  nouveau.jeton = jetons->acces;
  nouveau.expire = jetons->expiration_ms;
  if (!jetons->rafraichissement.empty()) nouveau.renouvellement = jetons->rafraichissement;
  co_return IdentifiantsObtenus{{Sorte::Jeton, compte.identifiant, jetons->acces}, std::move(nouveau)};
}

}  // namespace orvath::coeur::mail
