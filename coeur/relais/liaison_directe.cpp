#include "coeur/relais/liaison_directe.hpp"

#include <array>
#include <atomic>
#include <mutex>
#include <random>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <fmt/format.h>

#include "donnees/foundation_json/base64.hpp"
#include "protocole/aead.hpp"
#include "protocole/aleatoire.hpp"
#include "protocole/cle.hpp"
#include "protocole/json.hpp"
#include "protocole/transport.hpp"

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::coeur::relais {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using asio::ip::tcp;
using donnees::ValeurRequete;
using protocole::Octets;
using Horloge = std::chrono::steady_clock;

namespace {

constexpr std::string_view texte_illisible = "Réponse illisible du relais.";
constexpr std::string_view texte_non_reconnu = "Le relais ne reconnaît pas cet appareil.";
// A pushed envelope is at most 64 KiB, Base64 inside a small JSON object:
// a frame larger than this is no relay frame.
constexpr std::size_t taille_max_de_trame = 1 << 20;

}  // namespace

// One running task: its cancellation flag and, while it waits, how to
// interrupt that wait. `interrompre` is touched only on the task's strand.
struct TacheDirecte {
  std::atomic<bool> annulee{false};
  asio::any_io_executor brin;
  std::function<void()> interrompre;
};

struct EtatDeLiaison {
  // The lock "direct": held only to read or replace `tache` or `en_attente`.
  mutable std::mutex verrou;
  std::shared_ptr<TacheDirecte> tache;
  bool en_attente = false;
};

std::shared_ptr<EtatDeLiaison> nouvel_etat_de_liaison() { return std::make_shared<EtatDeLiaison>(); }

bool liaison_en_cours(const EtatDeLiaison& etat) {
  std::lock_guard garde(etat.verrou);
  return etat.tache != nullptr;
}

bool liaison_en_attente(const EtatDeLiaison& etat) {
  std::lock_guard garde(etat.verrou);
  return etat.en_attente;
}

std::string adresse_directe(std::string_view base) {
  std::string adresse(base);
  if (auto i = adresse.find("https://"); i != std::string::npos) adresse.replace(i, 8, "wss://");
  if (auto i = adresse.find("http://"); i != std::string::npos) adresse.replace(i, 7, "ws://");
  adresse += "/v1/direct";
  return adresse;
}

AttenteDeLiaison attente_de_liaison(std::uint64_t b, bool pret, std::uint64_t ecoule_s) noexcept {
  const std::uint64_t attente = pret && ecoule_s >= 30 ? 1 : b;
  return {attente, std::min<std::uint64_t>(attente * 2, 60)};
}

namespace {

struct FinDeConnexion {
  bool pret = false;
  std::optional<std::string> texte;
};

struct Adresse {
  bool tls = false;
  std::string hote;
  std::string port;
  std::string cible;
};

std::optional<Adresse> decouper(std::string_view url) {
  Adresse a;
  if (url.starts_with("wss://")) {
    a.tls = true;
    url.remove_prefix(6);
  } else if (url.starts_with("ws://")) {
    url.remove_prefix(5);
  } else {
    return std::nullopt;
  }
  const auto barre = url.find('/');
  std::string_view autorite = url.substr(0, barre);
  a.cible = barre == std::string_view::npos ? "/" : std::string(url.substr(barre));
  std::string_view hote = autorite;
  std::string_view port;
  if (autorite.starts_with('[')) {
    const auto fin = autorite.find(']');
    if (fin == std::string_view::npos) return std::nullopt;
    hote = autorite.substr(1, fin - 1);
    if (fin + 1 < autorite.size()) {
      if (autorite[fin + 1] != ':') return std::nullopt;
      port = autorite.substr(fin + 2);
    }
  } else if (auto deux_points = autorite.rfind(':'); deux_points != std::string_view::npos) {
    hote = autorite.substr(0, deux_points);
    port = autorite.substr(deux_points + 1);
  }
  if (hote.empty()) return std::nullopt;
  a.hote = std::string(hote);
  a.port = port.empty() ? std::string(a.tls ? "443" : "80") : std::string(port);
  return a;
}

void noter(const LiaisonDirecte& l, std::string_view message) {
  if (l.noter) l.noter(fmt::format("direct : {}", message));
}

void signaler(const LiaisonDirecte& l, EvenementDirect evenement) {
  // A receiver that is gone drops the event.
  (void)l.evenements.envoyer(std::move(evenement));
}

std::uint64_t tirer_gigue(const ReglagesDeLiaison& r, std::uint64_t maximum) {
  if (r.gigue) return std::min(r.gigue(maximum), maximum);
  thread_local std::mt19937_64 generateur{std::random_device{}()};
  return std::uniform_int_distribution<std::uint64_t>(0, maximum)(generateur);
}

template <class Flux>
struct Connexion {
  template <class... Args>
  Connexion(asio::any_io_executor brin, std::shared_ptr<asio::ssl::context> tls, Args&&... args)
      : contexte_tls(std::move(tls)), ws(std::forward<Args>(args)...), minuterie_ping(brin), minuterie_controle(brin) {}

  // Outlives the stream that uses it.
  std::shared_ptr<asio::ssl::context> contexte_tls;
  websocket::stream<Flux> ws;
  asio::steady_timer minuterie_ping;
  asio::steady_timer minuterie_controle;
  std::array<std::uint8_t, 32> k_resp{};
  std::uint64_t n = 0;
  bool pret = false;
  bool battement_vu = false;
  Horloge::time_point dernier_message = Horloge::now();
  std::optional<Horloge::time_point> ping_envoye;
  bool finie = false;
  std::optional<std::string> texte_de_fin;

  ~Connexion() { protocole::effacer(k_resp); }

  // Ends the connection once: the socket is dropped without a close frame
  // and both timers stop.
  void finir(std::optional<std::string> texte) {
    if (finie) return;
    finie = true;
    texte_de_fin = std::move(texte);
    beast::error_code ec;
    beast::get_lowest_layer(ws).socket().close(ec);
    minuterie_ping.cancel();
    minuterie_controle.cancel();
  }
};

template <class Flux>
asio::awaitable<void> pinger(std::shared_ptr<Connexion<Flux>> c, std::chrono::milliseconds seconde) {
  auto echeance = Horloge::now() + 25 * seconde;
  while (!c->finie) {
    c->minuterie_ping.expires_at(echeance);
    beast::error_code ec;
    co_await c->minuterie_ping.async_wait(asio::redirect_error(asio::use_awaitable, ec));
    if (c->finie) co_return;
    echeance += 25 * seconde;
    // Before "pret" the ping timer is not listened to.
    if (!c->pret) continue;
    co_await c->ws.async_ping({}, asio::redirect_error(asio::use_awaitable, ec));
    if (c->finie) co_return;
    if (ec) {
      c->finir(std::nullopt);
      co_return;
    }
    c->ping_envoye = Horloge::now();
  }
}

template <class Flux>
asio::awaitable<void> controler(std::shared_ptr<Connexion<Flux>> c, const LiaisonDirecte& l) {
  const auto seconde = l.reglages.seconde;
  auto echeance = Horloge::now();
  while (!c->finie) {
    c->minuterie_controle.expires_at(echeance);
    beast::error_code ec;
    co_await c->minuterie_controle.async_wait(asio::redirect_error(asio::use_awaitable, ec));
    if (c->finie) co_return;
    echeance += 15 * seconde;
    const auto maintenant = Horloge::now();
    if (c->ping_envoye && maintenant - *c->ping_envoye > 5 * seconde) {
      noter(l, "pas de réponse au ping, fermé");
      c->finir(std::nullopt);
    } else if (c->battement_vu && maintenant - c->dernier_message > 60 * seconde) {
      noter(l, fmt::format("muette depuis plus de {} s, fermé", 60));
      c->finir(std::nullopt);
    }
  }
}

std::string en_base64(protocole::VueOctets octets) { return donnees::encoder_base64(octets); }

// One relay frame: opened, counted, read and acted on.
template <class Flux>
void traiter_trame(Connexion<Flux>& c, const LiaisonDirecte& l, protocole::VueOctets trame) {
  auto lue = lire_trame_directe(c.k_resp, c.n, trame);
  if (!lue) return c.finir(std::string(texte_illisible));
  ++c.n;
  c.dernier_message = Horloge::now();
  if (lue->type == "battement") c.battement_vu = true;

  if (!c.pret) {
    if (lue->type != "pret") return c.finir(std::string(texte_non_reconnu));
    c.pret = true;
    noter(l, "prêt");
    signaler(l, {EvenementDirect::Etat{true}});
    return;
  }
  if (lue->evenement) {
    signaler(l, std::move(*lue->evenement));
  } else if (lue->type != "releve" && lue->type != "courrier" && lue->type != "communaute" &&
             lue->type != "battement") {
    noter(l, fmt::format("reçu « {} »", lue->type));
  }
}

// From the open TCP connection to the end: TLS and WebSocket openings, the
// device's handshake, then listening.
template <class Flux>
asio::awaitable<FinDeConnexion> dialoguer(std::shared_ptr<Connexion<Flux>> c, const LiaisonDirecte& l,
                                          TacheDirecte& tache, const Adresse& adresse,
                                          const tcp::resolver::results_type& points) {
  using C = protocole::ChampCanonique;
  beast::error_code ec;
  auto interrompue = [&] { return tache.annulee.load(); };
  tache.interrompre = [c] { c->finir(std::nullopt); };
  auto& couche = beast::get_lowest_layer(c->ws);
  couche.expires_after(l.reglages.delai_d_ouverture);
  co_await couche.async_connect(points, asio::redirect_error(asio::use_awaitable, ec));
  if (interrompue()) co_return FinDeConnexion{};
  if (ec) co_return FinDeConnexion{false, ec.message()};
  if constexpr (!std::is_same_v<Flux, beast::tcp_stream>) {
    if (!SSL_set_tlsext_host_name(c->ws.next_layer().native_handle(), adresse.hote.c_str()))
      co_return FinDeConnexion{false, std::string("nom du relais refusé par TLS")};
    c->ws.next_layer().set_verify_callback(asio::ssl::host_name_verification(adresse.hote));
    co_await c->ws.next_layer().async_handshake(asio::ssl::stream_base::client,
                                                asio::redirect_error(asio::use_awaitable, ec));
    if (interrompue()) co_return FinDeConnexion{};
    if (ec) co_return FinDeConnexion{false, ec.message()};
  }
  couche.expires_never();
  auto delais = websocket::stream_base::timeout::suggested(beast::role_type::client);
  delais.handshake_timeout = l.reglages.delai_d_ouverture;
  delais.idle_timeout = websocket::stream_base::none();
  delais.keep_alive_pings = false;
  c->ws.set_option(delais);
  c->ws.read_message_max(taille_max_de_trame);
  std::string hote = adresse.hote;
  if (adresse.port != (adresse.tls ? "443" : "80")) hote += ":" + adresse.port;
  co_await c->ws.async_handshake(hote, adresse.cible, asio::redirect_error(asio::use_awaitable, ec));
  if (interrompue()) co_return FinDeConnexion{};
  if (ec) co_return FinDeConnexion{false, ec.message()};

  const auto cles = encapsuler_vers_relais(l.client.cle(), libelle_transport);
  if (!cles) co_return FinDeConnexion{false, std::string("clé du relais")};
  std::copy(cles->reponse.begin(), cles->reponse.end(), c->k_resp.begin());
  const std::int64_t maintenant = l.client.sources().horloge_ms();
  const std::uint64_t t = maintenant < 0 ? 0 : static_cast<std::uint64_t>(maintenant);
  std::array<std::uint8_t, 16> r{};
  protocole::tirer_octets(r);
  Octets materiel(cles->ephemere.begin(), cles->ephemere.end());
  materiel.insert(materiel.end(), cles->kem.begin(), cles->kem.end());
  const Octets m = protocole::message_requete_complet("DIRECT", "/v1/direct", t, r, materiel, l.acces.boite);
  if (!l.acces.signer_mldsa || !l.acces.signer_p256)
    co_return FinDeConnexion{false, std::string("appareil sans clés de signature")};
  auto s2 = l.acces.signer_mldsa(m);
  if (!s2) co_return FinDeConnexion{false, s2.error()};
  auto s1 = l.acces.signer_p256(m);
  if (!s1) co_return FinDeConnexion{false, s1.error()};
  const std::string interne = protocole::json_canonique(ValeurRequete::objet({
      {"boite", en_base64(l.acces.boite)},
      {"nonce", en_base64(r)},
      {"signature_p256", en_base64(*s1)},
  }));
  Octets clair;
  const auto longueur = static_cast<std::uint32_t>(s2->size());
  for (int decalage = 24; decalage >= 0; decalage -= 8) clair.push_back(static_cast<std::uint8_t>(longueur >> decalage));
  clair.insert(clair.end(), s2->begin(), s2->end());
  clair.insert(clair.end(), interne.begin(), interne.end());
  const protocole::Cle32 k_req{std::span<const std::uint8_t, 32>(cles->requete)};
  const Octets scelle = protocole::sceller_transport(
      k_req, protocole::encoder_canonique({C::texte("zerval1-direct"), C::entier(t)}), clair);
  const std::string poignee = protocole::json_canonique(ValeurRequete::objet({
      {"ephemere", en_base64(cles->ephemere)},
      {"heure", t},
      {"kem", en_base64(cles->kem)},
      {"scelle", en_base64(scelle)},
  }));
  c->ws.text(true);
  co_await c->ws.async_write(asio::buffer(poignee), asio::redirect_error(asio::use_awaitable, ec));
  if (interrompue()) co_return FinDeConnexion{};
  if (ec) co_return FinDeConnexion{false, ec.message()};

  Connexion<Flux>* brute = c.get();
  c->ws.control_callback([brute](websocket::frame_type genre, beast::string_view) {
    if (genre == websocket::frame_type::pong) brute->ping_envoye.reset();
  });
  c->dernier_message = Horloge::now();
  auto terminer = [](std::exception_ptr e) {
    if (e) std::rethrow_exception(e);
  };
  asio::co_spawn(tache.brin, pinger(c, l.reglages.seconde), terminer);
  asio::co_spawn(tache.brin, controler(c, l), terminer);

  beast::flat_buffer tampon;
  while (!c->finie) {
    tampon.clear();
    co_await c->ws.async_read(tampon, asio::redirect_error(asio::use_awaitable, ec));
    if (c->finie) break;
    if (ec) {
      const bool fermee = ec == websocket::error::closed || ec == asio::error::eof ||
                          ec == beast::error::timeout || ec == asio::error::connection_reset;
      c->finir(fermee ? std::nullopt : std::optional<std::string>(ec.message()));
      break;
    }
    if (c->ws.got_text()) {
      c->finir(std::string(texte_illisible));
      break;
    }
    const auto donnees = tampon.cdata();
    traiter_trame(*c, l, protocole::VueOctets(static_cast<const std::uint8_t*>(donnees.data()), donnees.size()));
  }
  co_return FinDeConnexion{c->pret, c->texte_de_fin};
}

asio::awaitable<FinDeConnexion> connexion_directe(const LiaisonDirecte& l, TacheDirecte& tache) {
  const auto adresse = decouper(adresse_directe(l.client.adresse()));
  if (!adresse) co_return FinDeConnexion{false, std::string("adresse du relais non prise en charge")};
  tcp::resolver resolveur(tache.brin);
  tache.interrompre = [&resolveur] { resolveur.cancel(); };
  beast::error_code ec;
  auto points = co_await resolveur.async_resolve(adresse->hote, adresse->port,
                                                 asio::redirect_error(asio::use_awaitable, ec));
  tache.interrompre = nullptr;
  if (tache.annulee) co_return FinDeConnexion{};
  if (ec) co_return FinDeConnexion{false, ec.message()};

  FinDeConnexion fin;
  if (adresse->tls) {
    auto contexte = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_client);
    contexte->set_default_verify_paths();
    contexte->set_verify_mode(asio::ssl::verify_peer);
    auto c = std::make_shared<Connexion<beast::ssl_stream<beast::tcp_stream>>>(tache.brin, contexte, tache.brin,
                                                                               *contexte);
    fin = co_await dialoguer(c, l, tache, *adresse, points);
    c->finir(std::nullopt);
    tache.interrompre = nullptr;
    co_return fin;
  }
  auto c = std::make_shared<Connexion<beast::tcp_stream>>(tache.brin, nullptr, tache.brin);
  fin = co_await dialoguer(c, l, tache, *adresse, points);
  c->finir(std::nullopt);
  tache.interrompre = nullptr;
  co_return fin;
}

asio::awaitable<void> entretenir_liaison_directe(LiaisonDirecte l, std::shared_ptr<TacheDirecte> tache) {
  std::uint64_t b = 1;
  for (;;) {
    const auto debut = Horloge::now();
    FinDeConnexion fin = co_await connexion_directe(l, *tache);
    if (tache->annulee) co_return;
    if (fin.texte) noter(l, fmt::format("erreur : {}", *fin.texte));
    const auto ecoule = static_cast<std::uint64_t>(std::max<std::int64_t>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(Horloge::now() - debut) / l.reglages.seconde));
    const auto [attente, suivante] = attente_de_liaison(b, fin.pret, ecoule);
    noter(l, fmt::format("fermé après {} s ({}), nouvel essai dans {} s", ecoule,
                         fin.pret ? "il avait été prêt" : "jamais prêt", attente));
    signaler(l, {EvenementDirect::Etat{false}});
    {
      std::lock_guard garde(l.etat_partage->verrou);
      if (l.etat_partage->tache != tache) co_return;
      l.etat_partage->en_attente = true;
    }
    const std::uint64_t j = tirer_gigue(l.reglages, 250 * attente);
    const auto duree = std::chrono::duration_cast<std::chrono::microseconds>(l.reglages.seconde) *
                       static_cast<std::int64_t>(attente * 1000 + j) / 1000;
    asio::steady_timer sommeil(tache->brin, duree);
    if (tache->annulee) co_return;
    tache->interrompre = [&sommeil] { sommeil.cancel(); };
    beast::error_code ec;
    co_await sommeil.async_wait(asio::redirect_error(asio::use_awaitable, ec));
    tache->interrompre = nullptr;
    if (tache->annulee) co_return;
    {
      std::lock_guard garde(l.etat_partage->verrou);
      if (l.etat_partage->tache == tache) l.etat_partage->en_attente = false;
    }
    b = suivante;
  }
}

}  // namespace

std::optional<TrameDirecte> lire_trame_directe(std::span<const std::uint8_t, 32> k_resp, std::uint64_t n,
                                              protocole::VueOctets trame) {
  using C = protocole::ChampCanonique;
  const Octets associees = protocole::encoder_canonique({C::texte("zerval1-direct-relais"), C::entier(n)});
  if (trame.size() < protocole::surcout_scelle) return std::nullopt;
  auto clair = protocole::ouvrir_valeur_scellee(k_resp, trame, associees);
  if (!clair) return std::nullopt;
  auto valeur = donnees::lire_json_general(std::string_view(reinterpret_cast<const char*>(clair->data()), clair->size()));
  protocole::effacer(*clair);
  if (!valeur) return std::nullopt;
  TrameDirecte lue;
  lue.type = "?";
  if (valeur->est_objet()) {
    if (const auto* membre = valeur->trouver("type"); membre && membre->est_texte()) lue.type = membre->texte();
  }
  if (lue.type == "releve") {
    lue.evenement = EvenementDirect{EvenementDirect::Releve{}};
  } else if (lue.type == "courrier") {
    const auto* rang = valeur->trouver("rang");
    const auto* enveloppe = valeur->trouver("enveloppe");
    std::optional<std::int64_t> rang_lu;
    if (rang && rang->est_entier()) rang_lu = rang->comme_i64();
    std::optional<Octets> octets;
    if (enveloppe && enveloppe->est_texte())
      octets = donnees::decoder_base64(enveloppe->texte(), donnees::BitsRestants::DoiventEtreNuls);
    if (rang_lu && octets) {
      auto drapeau = [&](std::string_view cle) {
        const auto* membre = valeur->trouver(cle);
        return membre && membre->est_booleen() && membre->booleen();
      };
      lue.evenement =
          EvenementDirect{EvenementDirect::Courrier{std::move(*octets), *rang_lu, drapeau("ephemere"), drapeau("sonne")}};
    }
  } else if (lue.type == "communaute") {
    if (auto evenement = lire_evenement_communaute(*valeur))
      lue.evenement = EvenementDirect{EvenementDirect::Communaute{std::move(*evenement)}};
  }
  return lue;
}

void demarrer_liaison_directe(const LiaisonDirecte& liaison) {
  auto tache = std::make_shared<TacheDirecte>();
  tache->brin = asio::make_strand(liaison.executeur);
  {
    std::lock_guard garde(liaison.etat_partage->verrou);
    if (liaison.etat_partage->tache) return;
    liaison.etat_partage->tache = tache;
  }
  asio::co_spawn(tache->brin, entretenir_liaison_directe(liaison, tache), [](std::exception_ptr e) {
    if (e) std::rethrow_exception(e);
  });
}

void couper_liaison_directe(EtatDeLiaison& etat) {
  std::shared_ptr<TacheDirecte> tache;
  {
    std::lock_guard garde(etat.verrou);
    tache = std::move(etat.tache);
    etat.tache.reset();
    // The cut task will never clear it; left set, the next restart would
    // cut whatever healthy task replaced this one.
    etat.en_attente = false;
  }
  if (!tache) return;
  tache->annulee = true;
  asio::post(tache->brin, [tache] {
    if (tache->interrompre) tache->interrompre();
  });
}

void relancer_liaison_directe(const LiaisonDirecte& liaison) {
  bool en_attente = false;
  {
    std::lock_guard garde(liaison.etat_partage->verrou);
    en_attente = liaison.etat_partage->en_attente;
  }
  if (en_attente) {
    couper_liaison_directe(*liaison.etat_partage);
    signaler(liaison, {EvenementDirect::Etat{false}});
  }
  demarrer_liaison_directe(liaison);
}

}  // namespace orvath::coeur::relais
