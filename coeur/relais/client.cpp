#include "coeur/relais/client.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <random>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "coeur/relais/echange_http.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "protocole/accord_hybride.hpp"
#include "protocole/aead.hpp"
#include "protocole/aleatoire.hpp"
#include "protocole/cle.hpp"
#include "protocole/json.hpp"
#include "protocole/transport.hpp"

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::coeur::relais {

using donnees::ValeurRequete;
using protocole::Octets;
using protocole::VueOctets;

namespace {

constexpr std::array chemins_prioritaires = {
    std::string_view("/v1/depot"),
    std::string_view("/v1/pre-cles/lire"),
    std::string_view("/v1/communautes/prives"),
    std::string_view("/v1/communautes/envoyer"),
    std::string_view("/v1/communautes/messages"),
    std::string_view("/v1/communautes/prive-envoyer"),
};

std::int64_t horloge_reelle_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::uint32_t gigue_reelle_ms() {
  thread_local std::mt19937 generateur{std::random_device{}()};
  return std::uniform_int_distribution<std::uint32_t>(0, 250)(generateur);
}

std::string en_base64(VueOctets octets) { return donnees::encoder_base64(octets); }

std::string decimal(std::int64_t n) {
  std::array<char, 24> tampon{};
  auto [fin, ec] = std::to_chars(tampon.data(), tampon.data() + tampon.size(), n);
  (void)ec;
  return std::string(tampon.data(), fin);
}

void ecrire_be32(Octets& sortie, std::uint32_t n) {
  for (int decalage = 24; decalage >= 0; decalage -= 8) sortie.push_back(static_cast<std::uint8_t>(n >> decalage));
}

// "Retry-After" as seconds; nothing for a value that does not parse
// entirely as a decimal number (an HTTP date, for instance).
std::optional<double> lire_secondes(std::string_view texte) {
  while (!texte.empty() && (texte.front() == ' ' || texte.front() == '\t')) texte.remove_prefix(1);
  while (!texte.empty() && (texte.back() == ' ' || texte.back() == '\t')) texte.remove_suffix(1);
  if (texte.empty()) return std::nullopt;
  double valeur = 0;
  auto [fin, ec] = std::from_chars(texte.data(), texte.data() + texte.size(), valeur, std::chars_format::general);
  if (ec != std::errc() || fin != texte.data() + texte.size()) return std::nullopt;
  return valeur;
}

// The type header counts as sealed only when it is exactly the sealed type.
bool est_scellee(const std::optional<std::string>& type) {
  if (!type || type->size() != type_scelle.size()) return false;
  return std::ranges::all_of(*type, [](char c) { return c > 0x20 && c < 0x7f; }) && *type == type_scelle;
}

boost::asio::awaitable<void> dormir(std::chrono::milliseconds duree) {
  boost::asio::steady_timer minuterie(co_await boost::asio::this_coro::executor, duree);
  co_await minuterie.async_wait(boost::asio::use_awaitable);
}

// One attempt's outcome: a final result, or an unsealed 429 with its
// "Retry-After" value when the header was there.
struct Tentative {
  std::optional<std::expected<ValeurRequete, ErreurDuRelais>> resultat;
  std::optional<std::string> reessayer_apres = std::nullopt;
};

}  // namespace

CleDeTransport::~CleDeTransport() {
  protocole::effacer(requete);
  protocole::effacer(reponse);
}

ClientRelais nouveau_client_relais(std::string_view adresse, VueOctets cle, SourcesDuClient sources) {
  while (!adresse.empty() && adresse.back() == '/') adresse.remove_suffix(1);
  if (!sources.horloge_ms) sources.horloge_ms = &horloge_reelle_ms;
  if (!sources.gigue_ms) sources.gigue_ms = &gigue_reelle_ms;
  ClientRelais client;
  client.adresse_ = std::string(adresse);
  client.cle_ = std::make_shared<const Octets>(cle.begin(), cle.end());
  client.porte_ = std::make_shared<PorteDuRelais>();
  client.sources_ = std::make_shared<const SourcesDuClient>(std::move(sources));
  return client;
}

std::optional<CleDeTransport> encapsuler_vers_relais(VueOctets cle_du_relais, std::string_view libelle) {
  if (cle_du_relais.size() != taille_cle_du_relais) return std::nullopt;
  protocole::Cle32 ephemere = protocole::tirer_cle();
  protocole::Cle32 alea = protocole::tirer_cle();
  auto scelle = protocole::sceller_kem_hybride(cle_du_relais, ephemere, alea.vue(), libelle);
  if (!scelle) return std::nullopt;
  std::optional<CleDeTransport> cles(std::in_place);
  cles->ephemere = scelle->ephemere;
  cles->kem = scelle->chiffre;
  std::copy_n(scelle->secret.data(), 32, cles->requete.begin());
  std::copy_n(scelle->secret.data() + 32, 32, cles->reponse.begin());
  return cles;
}

Octets message_requete(std::string_view methode, std::string_view chemin, std::uint64_t temps_ms) {
  using C = protocole::ChampCanonique;
  return protocole::encoder_canonique(
      {C::texte("zerval1-requete"), C::texte(methode), C::texte(chemin), C::entier(temps_ms)});
}

Octets message_reponse(std::string_view methode, std::string_view chemin, std::uint64_t temps_ms,
                       std::uint16_t statut) {
  using C = protocole::ChampCanonique;
  return protocole::encoder_canonique({C::texte("zerval1-reponse"), C::texte(methode), C::texte(chemin),
                                       C::entier(temps_ms), C::entier(statut)});
}

bool chemin_ordinaire(std::string_view chemin) noexcept {
  return std::ranges::find(chemins_prioritaires, chemin) == chemins_prioritaires.end();
}

std::expected<void, ErreurDuRelais> erreur_du_statut(std::uint16_t statut, const std::string* erreur,
                                                     bool scellee, std::string_view chemin, bool sans_acces) {
  using enum GenreErreurDuRelais;
  if (statut >= 200 && statut <= 299) return {};
  switch (statut) {
    case 401:
      if (erreur && *erreur == "horloge") return std::unexpected(ErreurDuRelais::de(Horloge));
      if (scellee) return std::unexpected(ErreurDuRelais::de(NonReconnu));
      if (chemin.starts_with("/v1/communautes/") || sans_acces)
        return std::unexpected(ErreurDuRelais::invalide("refus en clair"));
      return std::unexpected(ErreurDuRelais::de(NonReconnu));
    case 403:
      return std::unexpected(ErreurDuRelais::de(Refuse));
    case 404:
      return std::unexpected(ErreurDuRelais::de(Introuvable));
    case 409:
      return std::unexpected(ErreurDuRelais::de(Conflit));
    case 429:
      return std::unexpected(ErreurDuRelais::de(TropDEssais));
    case 507:
      return std::unexpected(ErreurDuRelais::de(BoitePleine));
    default:
      if (erreur) return std::unexpected(ErreurDuRelais::invalide(*erreur));
      return std::unexpected(ErreurDuRelais::invalide("erreur " + decimal(statut)));
  }
}

std::optional<std::chrono::milliseconds> attente_apres_429(std::optional<std::string_view> reessayer_apres,
                                                           unsigned tentative) {
  using std::chrono::milliseconds;
  if (tentative >= 2) return std::nullopt;
  const std::optional<double> r = reessayer_apres ? lire_secondes(*reessayer_apres) : std::nullopt;
  if (r && !std::isnan(*r) && *r > 5) {
    if (tentative == 0) return milliseconds(600);
    return std::nullopt;
  }
  if (r && *r >= 0 && *r <= 5) {
    const auto demande = static_cast<std::int64_t>(std::floor(*r * 1000));
    return milliseconds(std::max<std::int64_t>(demande, 600));
  }
  return milliseconds(tentative == 0 ? 600 : 1500);
}

namespace {

boost::asio::awaitable<Tentative> tenter(const ClientRelais& client, std::string_view chemin, const std::string& json,
                                         const AccesBoite* acces, std::optional<std::chrono::milliseconds> delai,
                                         bool ordinaire) {
  using enum GenreErreurDuRelais;
  auto prise = client.porte().prendre_place(ordinaire);
  PlaceALaPorte place = co_await std::move(prise);

  const std::int64_t maintenant = client.sources().horloge_ms();
  const std::uint64_t t = maintenant < 0 ? 0 : static_cast<std::uint64_t>(maintenant);
  const auto cles = encapsuler_vers_relais(client.cle(), libelle_transport);
  if (!cles) co_return Tentative{std::unexpected(ErreurDuRelais::invalide("clé du relais illisible"))};

  RequeteHttp requete;
  requete.url = client.adresse() + std::string(chemin);
  requete.entetes.push_back("Content-Type: " + std::string(type_scelle));
  requete.entetes.push_back("X-Zerval-Heure: " + decimal(static_cast<std::int64_t>(t)));
  requete.entetes.push_back("X-Zerval-Ephemere: " + en_base64(cles->ephemere));
  requete.entetes.push_back("X-Zerval-Kem: " + en_base64(cles->kem));
  if (delai) requete.delai = std::max(*delai, std::chrono::milliseconds(1000));

  const VueOctets b = protocole::octets_du_texte(json);
  Octets clair;
  if (acces) {
    std::array<std::uint8_t, 16> n{};
    protocole::tirer_octets(n);
    Octets materiel(cles->ephemere.begin(), cles->ephemere.end());
    materiel.insert(materiel.end(), cles->kem.begin(), cles->kem.end());
    const Octets message = protocole::message_requete_complet("POST", chemin, t, n, materiel, b);
    auto s1 = acces->signer_p256(message);
    if (!s1) co_return Tentative{std::unexpected(ErreurDuRelais::invalide(s1.error()))};
    auto s2 = acces->signer_mldsa(message);
    if (!s2) co_return Tentative{std::unexpected(ErreurDuRelais::invalide(s2.error()))};
    requete.entetes.push_back("X-Zerval-Boite: " + en_base64(acces->boite));
    requete.entetes.push_back("X-Zerval-Nonce: " + en_base64(n));
    requete.entetes.push_back("X-Zerval-Signature: " + en_base64(*s1));
    clair.reserve(4 + s2->size() + b.size());
    ecrire_be32(clair, static_cast<std::uint32_t>(s2->size()));
    clair.insert(clair.end(), s2->begin(), s2->end());
  } else {
    clair.reserve(4 + b.size());
    ecrire_be32(clair, 0);
  }
  clair.insert(clair.end(), b.begin(), b.end());
  const protocole::Cle32 k_req{std::span<const std::uint8_t, 32>(cles->requete)};
  requete.corps = protocole::sceller_transport(k_req, message_requete("POST", chemin, t), clair);

  auto echange = echanger_http(std::move(requete));
  auto reponse = co_await std::move(echange);
  // The place goes back before the answer is worked on and before any
  // retry waits.
  place.rendre();
  if (!reponse) {
    if (reponse.error().genre == GenreEchecHttp::Lecture)
      co_return Tentative{std::unexpected(ErreurDuRelais::reseau("réponse interrompue"))};
    co_return Tentative{std::unexpected(ErreurDuRelais::reseau(reponse.error().texte))};
  }
  const auto statut_long = reponse->statut;
  if (statut_long < 0 || statut_long > 0xffff)
    co_return Tentative{std::unexpected(ErreurDuRelais::de(Illisible))};
  const auto statut = static_cast<std::uint16_t>(statut_long);
  const bool scellee = est_scellee(reponse->type_de_contenu);

  // The answer's text is read where it lies (the opened plaintext or the
  // plain body), without a copy of megabyte answers.
  std::optional<Octets> ouvert;
  std::string_view texte;
  if (scellee) {
    ouvert = protocole::ouvrir_valeur_scellee(cles->reponse, reponse->corps,
                                              message_reponse("POST", chemin, t, statut));
    if (!ouvert) co_return Tentative{std::unexpected(ErreurDuRelais::de(Illisible))};
    texte = std::string_view(reinterpret_cast<const char*>(ouvert->data()), ouvert->size());
  } else {
    if (statut != 400 && statut != 401 && statut != 413 && statut != 429)
      co_return Tentative{std::unexpected(ErreurDuRelais::de(Illisible))};
    texte = std::string_view(reinterpret_cast<const char*>(reponse->corps.data()), reponse->corps.size());
  }
  auto valeur = donnees::lire_json_general(texte);
  if (ouvert) protocole::effacer(*ouvert);
  if (statut == 429 && !scellee) {
    co_return Tentative{std::nullopt, reponse->reessayer_apres};
  }
  const std::string* erreur = nullptr;
  if (valeur && valeur->est_objet()) {
    if (const auto* membre = valeur->trouver("erreur")) erreur = membre->comme_texte();
  }
  auto issue = erreur_du_statut(statut, erreur, scellee, chemin, acces == nullptr);
  if (!issue) co_return Tentative{std::unexpected(std::move(issue.error()))};
  if (!valeur) co_return Tentative{ValeurRequete::objet()};
  co_return Tentative{std::move(*valeur)};
}

}  // namespace

boost::asio::awaitable<std::expected<ValeurRequete, ErreurDuRelais>> requete_relais_scellee(
    const ClientRelais& client, std::string_view chemin, ValeurRequete corps, const AccesBoite* acces,
    std::optional<std::chrono::milliseconds> delai) {
  auto operation = requete_relais_scellee_json(client, chemin, protocole::json_canonique(corps), acces, delai);
  co_return co_await std::move(operation);
}

boost::asio::awaitable<std::expected<ValeurRequete, ErreurDuRelais>> requete_relais_scellee_json(
    const ClientRelais& client, std::string_view chemin, std::string json, const AccesBoite* acces,
    std::optional<std::chrono::milliseconds> delai) {
  const bool ordinaire = chemin_ordinaire(chemin);
  for (unsigned tentative = 0;; ++tentative) {
    auto operation = tenter(client, chemin, json, acces, delai, ordinaire);
    Tentative issue = co_await std::move(operation);
    if (issue.resultat) co_return std::move(*issue.resultat);
    // An unsealed 429.
    if (delai) co_return std::unexpected(ErreurDuRelais::de(GenreErreurDuRelais::TropDEssais));
    std::optional<std::string_view> valeur;
    if (issue.reessayer_apres) valeur = *issue.reessayer_apres;
    const auto attente = attente_apres_429(valeur, tentative);
    if (!attente) co_return std::unexpected(ErreurDuRelais::de(GenreErreurDuRelais::TropDEssais));
    const auto gigue = std::chrono::milliseconds(std::min<std::uint32_t>(client.sources().gigue_ms(), 250));
    auto pause = dormir(*attente + gigue);
    co_await std::move(pause);
  }
}

}  // namespace orvath::coeur::relais
