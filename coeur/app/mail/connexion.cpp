#include "coeur/app/mail/connexion.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <fmt/format.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <optional>

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::coeur::mail {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

struct ConnexionMail::Etat {
  std::optional<tcp::socket> clair;
  std::unique_ptr<asio::ssl::context> contexte;
  std::unique_ptr<asio::ssl::stream<tcp::socket>> tls;

  tcp::socket& socket() { return tls ? tls->next_layer() : *clair; }
};

namespace {

// A time limit over one asynchronous operation: when it passes first, it
// cancels the operation through `annuler`. The operation's owner is alive
// as long as the limit is not `fini`: the coroutine waits inside it.
class Limite {
 public:
  template <class Annuler>
  Limite(const asio::any_io_executor& executeur, std::chrono::milliseconds delai, Annuler annuler)
      : etat_(std::make_shared<Partage>()), minuteur_(executeur, delai) {
    minuteur_.async_wait([etat = etat_, annuler = std::move(annuler)](const error_code& ec) mutable {
      if (ec || etat->fini) return;
      etat->depassee = true;
      annuler();
    });
  }
  ~Limite() { terminer(); }
  void terminer() {
    etat_->fini = true;
    minuteur_.cancel();
  }
  bool depassee() const { return etat_->depassee; }

 private:
  struct Partage {
    bool fini = false;
    bool depassee = false;
  };
  std::shared_ptr<Partage> etat_;
  asio::steady_timer minuteur_;
};

bool nom_dns_valide(std::string_view nom) {
  if (nom.empty() || nom.size() > 253) return false;
  std::size_t etiquette = 0;
  for (const char c : nom) {
    if (c == '.') {
      if (etiquette == 0) return false;
      etiquette = 0;
      continue;
    }
    const bool permis = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!permis || ++etiquette > 63) return false;
  }
  return etiquette != 0;
}

std::string texte_erreur_tls(const error_code& ec, SSL* ssl) {
  if (ec == asio::error::eof || ec == asio::ssl::error::stream_truncated || ec == asio::error::connection_reset) {
    return "tls handshake eof";
  }
  if (ssl != nullptr) {
    const long verification = SSL_get_verify_result(ssl);
    if (verification != X509_V_OK) return X509_verify_cert_error_string(verification);
  }
  return ec.message();
}

}  // namespace

ModeDeSecurite mode_de_securite(std::string_view securite) noexcept {
  if (securite == "aucune") return ModeDeSecurite::Aucune;
  if (securite == "starttls") return ModeDeSecurite::Starttls;
  return ModeDeSecurite::Tls;
}

bool hote_local(std::string_view hote) noexcept {
  return hote == "127.0.0.1" || hote == "localhost" || hote == "[::1]" || hote == "::1";
}

std::string hote_sans_crochets(std::string_view hote) {
  if (hote.size() >= 2 && hote.front() == '[' && hote.back() == ']') hote = hote.substr(1, hote.size() - 2);
  return std::string(hote);
}

ConnexionMail::ConnexionMail(std::unique_ptr<Etat> etat) : etat_(std::move(etat)) {}
ConnexionMail::ConnexionMail(ConnexionMail&&) noexcept = default;
ConnexionMail& ConnexionMail::operator=(ConnexionMail&&) noexcept = default;
ConnexionMail::~ConnexionMail() = default;

bool ConnexionMail::chiffree() const noexcept { return etat_ && etat_->tls != nullptr; }

asio::awaitable<ConnexionMail::Lecture> ConnexionMail::lire(std::span<std::uint8_t> tampon,
                                                            std::chrono::milliseconds delai) {
  auto& socket = etat_->socket();
  Limite limite(co_await asio::this_coro::executor, delai, [&socket] {
    error_code ignore;
    socket.cancel(ignore);
  });
  error_code ec;
  std::size_t lu = 0;
  if (etat_->tls) {
    lu = co_await etat_->tls->async_read_some(asio::buffer(tampon.data(), tampon.size()),
                                             asio::redirect_error(asio::use_awaitable, ec));
  } else {
    lu = co_await etat_->clair->async_read_some(asio::buffer(tampon.data(), tampon.size()),
                                             asio::redirect_error(asio::use_awaitable, ec));
  }
  limite.terminer();
  if (lu > 0) co_return Lecture{Lecture::Lu, lu, {}};
  if (limite.depassee()) co_return Lecture{Lecture::Delai, 0, {}};
  if (ec == asio::error::eof || ec == asio::ssl::error::stream_truncated) co_return Lecture{Lecture::Fin, 0, {}};
  if (!ec) co_return Lecture{Lecture::Fin, 0, {}};
  co_return Lecture{Lecture::Echec, 0, ec.message()};
}

asio::awaitable<std::expected<void, std::string>> ConnexionMail::ecrire(std::span<const std::uint8_t> octets) {
  error_code ec;
  if (etat_->tls) {
    co_await asio::async_write(*etat_->tls, asio::buffer(octets.data(), octets.size()),
                               asio::redirect_error(asio::use_awaitable, ec));
  } else {
    co_await asio::async_write(*etat_->clair, asio::buffer(octets.data(), octets.size()),
                               asio::redirect_error(asio::use_awaitable, ec));
  }
  if (ec) co_return std::unexpected(fmt::format("connexion coupée ({})", ec.message()));
  co_return std::expected<void, std::string>{};
}

asio::awaitable<std::expected<void, std::string>> ConnexionMail::ecrire(std::string texte) {
  co_return co_await ecrire(std::span(reinterpret_cast<const std::uint8_t*>(texte.data()), texte.size()));
}

asio::awaitable<std::expected<ConnexionMail, std::string>> ouvrir_connexion_mail(std::string hote, std::uint16_t port,
                                                                                  ModeDeSecurite mode,
                                                                                  ReglagesConnexion reglages) {
  if (mode == ModeDeSecurite::Aucune && !hote_local(hote)) {
    co_return std::unexpected("une connexion sans chiffrement n'est permise que vers cet ordinateur");
  }
  const auto executeur = co_await asio::this_coro::executor;
  const auto echeance = std::chrono::steady_clock::now() + reglages.delais.connexion;
  const auto reste = [&] {
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::duration_cast<std::chrono::milliseconds>(echeance - std::chrono::steady_clock::now()));
  };
  const std::string nom = hote_sans_crochets(hote);
  const auto injoignable = [&](std::string_view raison) {
    return std::unexpected(fmt::format("impossible de joindre {}:{} ({})", hote, port, raison));
  };

  tcp::resolver resolveur(executeur);
  error_code ec;
  tcp::resolver::results_type adresses;
  {
    Limite limite(executeur, reste(), [&resolveur] { resolveur.cancel(); });
    adresses = co_await resolveur.async_resolve(nom, std::to_string(port), asio::redirect_error(asio::use_awaitable, ec));
    limite.terminer();
    if (limite.depassee()) co_return std::unexpected(fmt::format("{} ne répond pas", hote));
  }
  if (ec) co_return injoignable(ec.message());
  if (adresses.empty()) co_return injoignable("could not resolve to any address");

  auto etat = std::make_unique<ConnexionMail::Etat>();
  std::string derniere;
  for (const auto& entree : adresses) {
    tcp::socket socket(executeur);
    Limite limite(executeur, reste(), [&socket] {
      error_code ignore;
      socket.close(ignore);
    });
    co_await socket.async_connect(entree.endpoint(), asio::redirect_error(asio::use_awaitable, ec));
    limite.terminer();
    if (limite.depassee()) co_return std::unexpected(fmt::format("{} ne répond pas", hote));
    if (!ec) {
      error_code ignore;
      socket.set_option(tcp::no_delay(true), ignore);
      etat->clair.emplace(std::move(socket));
      break;
    }
    derniere = ec.message();
  }
  if (!etat->clair) co_return injoignable(derniere);
  ConnexionMail connexion(std::move(etat));
  if (mode != ModeDeSecurite::Tls) co_return connexion;
  co_return co_await connexion_tls_mail(std::move(connexion), std::move(hote), std::move(reglages));
}

asio::awaitable<std::expected<ConnexionMail, std::string>> connexion_tls_mail(ConnexionMail connexion, std::string hote,
                                                                               ReglagesConnexion reglages) {
  if (connexion.chiffree()) co_return connexion;
  const std::string nom = hote_sans_crochets(hote);
  error_code ec;
  const auto adresse = asio::ip::make_address(nom, ec);
  const bool litteral = !ec;
  if (!litteral && !nom_dns_valide(nom)) co_return std::unexpected(fmt::format("nom de serveur invalide : {}", hote));

  auto configuration = relais::configuration_tls(reglages.confiance);
  if (!configuration) co_return std::unexpected(configuration.error());

  const auto echec = [&](std::string_view raison) {
    return std::unexpected(fmt::format("la connexion chiffrée à {} a échoué ({})", hote, raison));
  };
  auto& etat = connexion.etat();
  auto contexte = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
  SSL_CTX* ctx = contexte->native_handle();
  SSL_CTX_set1_cert_store(ctx, configuration->autorites.get());
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  contexte->set_verify_mode(asio::ssl::verify_peer);
  auto flux = std::make_unique<asio::ssl::stream<tcp::socket>>(std::move(*etat.clair), *contexte);
  etat.clair.reset();
  SSL* ssl = flux->native_handle();
  X509_VERIFY_PARAM* parametres = SSL_get0_param(ssl);
  X509_VERIFY_PARAM_set_hostflags(parametres, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  const bool pret = litteral ? X509_VERIFY_PARAM_set1_ip_asc(parametres, adresse.to_string().c_str()) == 1
                             : (SSL_set1_host(ssl, nom.c_str()) == 1 && SSL_set_tlsext_host_name(ssl, nom.c_str()) == 1);
  if (!pret) {
    ERR_clear_error();
    co_return echec("nom du serveur refusé par la bibliothèque TLS");
  }

  auto& socket = flux->next_layer();
  Limite limite(co_await asio::this_coro::executor, reglages.delais.poignee_tls, [&socket] {
    error_code ignore;
    socket.cancel(ignore);
  });
  co_await flux->async_handshake(asio::ssl::stream_base::client, asio::redirect_error(asio::use_awaitable, ec));
  limite.terminer();
  if (limite.depassee()) co_return std::unexpected(fmt::format("{} ne répond pas", hote));
  if (ec) {
    std::string raison = texte_erreur_tls(ec, ssl);
    ERR_clear_error();
    co_return echec(raison);
  }
  etat.contexte = std::move(contexte);
  etat.tls = std::move(flux);
  co_return connexion;
}

}  // namespace orvath::coeur::mail
