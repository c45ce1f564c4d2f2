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
  std::optional<std::expected<ReponseBrute, ErreurDuRelais>> resultat;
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

boost::asio::awaitable<Tentative> tenter(const ClientRelais& client, std::string_view chemin, std::string_view json,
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
  std::optional<protocole::pq::SignatureMldsa> s2;
  if (acces) {
    std::array<std::uint8_t, 16> n{};
    protocole::tirer_octets(n);
    Octets materiel(cles->ephemere.begin(), cles->ephemere.end());
    materiel.insert(materiel.end(), cles->kem.begin(), cles->kem.end());
    const Octets message = protocole::message_requete_complet("POST", chemin, t, n, materiel, b);
    auto s1 = acces->signer_p256(message);
    if (!s1) co_return Tentative{std::unexpected(ErreurDuRelais::invalide(s1.error()))};
    auto signee = acces->signer_mldsa(message);
    if (!signee) co_return Tentative{std::unexpected(ErreurDuRelais::invalide(signee.error()))};
    s2 = *signee;
    requete.entetes.push_back("X-Zerval-Boite: " + en_base64(acces->boite));
    requete.entetes.push_back("X-Zerval-Nonce: " + en_base64(n));
    requete.entetes.push_back("X-Zerval-Signature: " + en_base64(*s1));
  }
  // The body is laid out once, in its final place: nonce, then the
  // plaintext (length, s2 or nothing, B), then room for the tag; the
  // plaintext is sealed where it lies.
  const std::size_t longueur_signature = s2 ? s2->size() : 0;
  const std::size_t taille_clair = 4 + longueur_signature + b.size();
  Octets& corps = requete.corps;
  corps = memoire_de_corps();
  corps.resize(protocole::taille_nonce + taille_clair + protocole::taille_tag);
  protocole::Nonce nonce;
  protocole::tirer_octets(nonce);
  std::copy(nonce.begin(), nonce.end(), corps.begin());
  std::uint8_t* clair = corps.data() + protocole::taille_nonce;
  for (int i = 0; i < 4; ++i) clair[i] = static_cast<std::uint8_t>(longueur_signature >> (24 - 8 * i));
  if (s2) std::copy(s2->begin(), s2->end(), clair + 4);
  std::copy(b.begin(), b.end(), clair + 4 + longueur_signature);
  const std::span<std::uint8_t> en_place(clair, taille_clair + protocole::taille_tag);
  if (!protocole::sceller_aes_gcm_dans(cles->requete, nonce, en_place.first(taille_clair),
                                       message_requete("POST", chemin, t), en_place)) {
    co_return Tentative{std::unexpected(ErreurDuRelais::invalide("clé du relais illisible"))};
  }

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

  // The answer's text is read where it lies: a sealed answer is opened in
  // place, past its nonce, without a copy of megabyte answers.
  ReponseBrute brute;
  brute.octets = std::move(reponse->corps);
  if (scellee) {
    auto& octets = brute.octets;
    if (octets.size() < protocole::surcout_scelle) co_return Tentative{std::unexpected(ErreurDuRelais::de(Illisible))};
    protocole::Nonce nonce_reponse;
    std::copy_n(octets.begin(), protocole::taille_nonce, nonce_reponse.begin());
    const std::span<std::uint8_t> chiffre(octets.data() + protocole::taille_nonce,
                                          octets.size() - protocole::taille_nonce);
    brute.debut = protocole::taille_nonce;
    brute.taille = chiffre.size() - protocole::taille_tag;
    if (!protocole::ouvrir_aes_gcm_dans(cles->reponse, nonce_reponse, chiffre,
                                        message_reponse("POST", chemin, t, statut), chiffre.first(brute.taille))) {
      co_return Tentative{std::unexpected(ErreurDuRelais::de(Illisible))};
    }
  } else {
    if (statut != 400 && statut != 401 && statut != 413 && statut != 429)
      co_return Tentative{std::unexpected(ErreurDuRelais::de(Illisible))};
    brute.taille = brute.octets.size();
  }
  if (statut == 429 && !scellee) {
    protocole::effacer(brute.octets);
    co_return Tentative{std::nullopt, reponse->reessayer_apres};
  }
  if (statut >= 200 && statut <= 299) co_return Tentative{std::move(brute)};
  // A refusal: its "erreur" text chooses the error.
  auto valeur = donnees::lire_json_general(brute.texte());
  protocole::effacer(brute.octets);
  const std::string* erreur = nullptr;
  if (valeur && valeur->est_objet()) {
    if (const auto* membre = valeur->trouver("erreur")) erreur = membre->comme_texte();
  }
  auto issue = erreur_du_statut(statut, erreur, scellee, chemin, acces == nullptr);
  if (!issue) co_return Tentative{std::unexpected(std::move(issue.error()))};
  co_return Tentative{ReponseBrute{}};
}

}  // namespace

boost::asio::awaitable<std::expected<ValeurRequete, ErreurDuRelais>> requete_relais_scellee(
    const ClientRelais& client, std::string_view chemin, ValeurRequete corps, const AccesBoite* acces,
    std::optional<std::chrono::milliseconds> delai) {
  const std::string json = protocole::json_canonique(corps);
  auto operation = requete_relais_scellee_json(client, chemin, json, acces, delai);
  co_return co_await std::move(operation);
}

boost::asio::awaitable<std::expected<ValeurRequete, ErreurDuRelais>> requete_relais_scellee_json(
    const ClientRelais& client, std::string_view chemin, std::string_view json, const AccesBoite* acces,
    std::optional<std::chrono::milliseconds> delai) {
  auto operation = requete_relais_scellee_brute(client, chemin, json, acces, delai);
  auto brute = co_await std::move(operation);
  if (!brute) co_return std::unexpected(std::move(brute.error()));
  auto valeur = donnees::lire_json_general(brute->texte());
  protocole::effacer(brute->octets);
  rendre_memoire_de_corps(std::move(brute->octets));
  if (!valeur) co_return ValeurRequete::objet();
  co_return std::move(*valeur);
}

boost::asio::awaitable<std::expected<ReponseBrute, ErreurDuRelais>> requete_relais_scellee_brute(
    const ClientRelais& client, std::string_view chemin, std::string_view json, const AccesBoite* acces,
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
