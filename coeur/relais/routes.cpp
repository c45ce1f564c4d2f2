#include "coeur/relais/routes.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "donnees/foundation_json/base64.hpp"

namespace orvath::coeur::relais {

using donnees::ValeurRequete;

namespace {

ValeurRequete liste_base64(std::span<const protocole::Octets> liste) {
  ValeurRequete::Tableau elements;
  elements.reserve(liste.size());
  for (const auto& octets : liste) elements.emplace_back(donnees::encoder_base64(octets));
  return ValeurRequete(std::move(elements));
}

ErreurDuRelais illisible() { return ErreurDuRelais::de(GenreErreurDuRelais::Illisible); }

// A JSON number as a 64-bit signed integer: truncated toward zero,
// saturated at the ends of the range.
std::int64_t tronquer(double reel) {
  if (std::isnan(reel)) return 0;
  if (reel >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (reel <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(reel);
}

}  // namespace

std::optional<EntreeDeBoite> lire_entree_de_releve(const ValeurRequete& element) {
  if (!element.est_objet()) return std::nullopt;
  const auto* rang = element.trouver("rang");
  const auto* enveloppe = element.trouver("enveloppe");
  const auto* depose_le = element.trouver("depose_le");
  if (!rang || !enveloppe || !depose_le) return std::nullopt;
  const auto rang_lu = rang->comme_i64();
  if (!rang_lu) return std::nullopt;
  const std::string* texte = enveloppe->comme_texte();
  if (!texte) return std::nullopt;
  auto octets = donnees::decoder_base64(*texte, donnees::BitsRestants::DoiventEtreNuls);
  if (!octets) return std::nullopt;
  EntreeDeBoite entree;
  entree.enveloppe = std::move(*octets);
  entree.rang = *rang_lu;
  // Integers are taken exactly; only reals go through truncation.
  if (const auto entier = depose_le->comme_i64()) {
    entree.depose_le = *entier;
  } else if (depose_le->est_non_signe()) {
    entree.depose_le = std::numeric_limits<std::int64_t>::max();
  } else if (const auto reel = depose_le->comme_f64()) {
    entree.depose_le = tronquer(*reel);
  } else {
    return std::nullopt;
  }
  if (const auto* sonne = element.trouver("sonne")) entree.sonne = sonne->comme_booleen().value_or(false);
  return entree;
}

std::optional<ReleveDeBoite> lire_releve(const ValeurRequete& reponse) {
  const auto* enveloppes = reponse.est_objet() ? reponse.trouver("enveloppes") : nullptr;
  if (!enveloppes || !enveloppes->est_tableau()) return std::nullopt;
  ReleveDeBoite releve;
  releve.enveloppes.reserve(enveloppes->elements().size());
  for (const auto& element : enveloppes->elements()) {
    auto entree = lire_entree_de_releve(element);
    if (!entree) return std::nullopt;
    releve.enveloppes.push_back(std::move(*entree));
  }
  if (const auto* encore = reponse.trouver("encore")) releve.encore = encore->comme_booleen().value_or(false);
  if (const auto* perdues = reponse.trouver("perdues")) releve.perdues = perdues->comme_i64().value_or(0);
  return releve;
}

boost::asio::awaitable<std::expected<std::int64_t, ErreurDuRelais>> regler_jetons_de_boite(
    const ClientRelais& client, std::span<const protocole::Octets> ajouter,
    std::span<const protocole::Octets> retirer, const AccesBoite& acces) {
  ValeurRequete corps = ValeurRequete::objet();
  corps.inserer("ajouter", liste_base64(ajouter));
  corps.inserer("retirer", liste_base64(retirer));
  auto requete = requete_relais_scellee(client, "/v1/boite/jetons", std::move(corps), &acces);
  auto reponse = co_await std::move(requete);
  if (!reponse) co_return std::unexpected(std::move(reponse.error()));
  const auto* jetons = reponse->est_objet() ? reponse->trouver("jetons") : nullptr;
  const auto nombre = jetons ? jetons->comme_i64() : std::nullopt;
  if (!nombre) co_return std::unexpected(illisible());
  co_return *nombre;
}

boost::asio::awaitable<std::expected<ReleveDeBoite, ErreurDuRelais>> relever_boite(
    const ClientRelais& client, std::optional<std::int64_t> apres, std::uint64_t limite,
    std::optional<std::chrono::milliseconds> delai, const AccesBoite& acces) {
  ValeurRequete corps = ValeurRequete::objet();
  corps.inserer("limite", ValeurRequete(limite));
  if (apres) corps.inserer("apres", ValeurRequete(*apres));
  auto requete = requete_relais_scellee(client, "/v1/boite/releve", std::move(corps), &acces, delai);
  auto reponse = co_await std::move(requete);
  if (!reponse) co_return std::unexpected(std::move(reponse.error()));
  auto releve = lire_releve(*reponse);
  if (!releve) co_return std::unexpected(illisible());
  co_return std::move(*releve);
}

boost::asio::awaitable<std::expected<void, ErreurDuRelais>> accuser_boite(const ClientRelais& client,
                                                                          std::span<const std::int64_t> rangs,
                                                                          const AccesBoite& acces) {
  if (rangs.empty()) co_return std::expected<void, ErreurDuRelais>{};
  ValeurRequete::Tableau liste;
  liste.reserve(rangs.size());
  for (const auto rang : rangs) liste.emplace_back(rang);
  ValeurRequete corps = ValeurRequete::objet();
  corps.inserer("rangs", ValeurRequete(std::move(liste)));
  auto requete = requete_relais_scellee(client, "/v1/boite/accuse", std::move(corps), &acces);
  auto reponse = co_await std::move(requete);
  if (!reponse) co_return std::unexpected(std::move(reponse.error()));
  co_return std::expected<void, ErreurDuRelais>{};
}

boost::asio::awaitable<std::expected<bool, ErreurDuRelais>> deposer_enveloppe(
    const ClientRelais& client, protocole::VueOctets boite, protocole::VueOctets jeton,
    protocole::VueOctets enveloppe, DrapeauxDeDepot drapeaux) {
  ValeurRequete corps = ValeurRequete::objet();
  corps.inserer("boite", donnees::encoder_base64(boite));
  corps.inserer("jeton", donnees::encoder_base64(jeton));
  corps.inserer("enveloppe", donnees::encoder_base64(enveloppe));
  corps.inserer("ephemere", drapeaux.ephemere);
  corps.inserer("silencieux", drapeaux.silencieux);
  if (drapeaux.appel) corps.inserer("appel", true);
  auto requete = requete_relais_scellee(client, "/v1/depot", std::move(corps));
  auto reponse = co_await std::move(requete);
  if (!reponse) co_return std::unexpected(std::move(reponse.error()));
  const auto* jetee = reponse->est_objet() ? reponse->trouver("jetee") : nullptr;
  co_return !(jetee && jetee->comme_booleen() == std::optional<bool>(true));
}

}  // namespace orvath::coeur::relais
