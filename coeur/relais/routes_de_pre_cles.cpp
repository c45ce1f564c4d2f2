#include "coeur/relais/routes_de_pre_cles.hpp"

#include "donnees/foundation_json/base64.hpp"
#include "protocole/accord_hybride.hpp"

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::coeur::relais {

using donnees::ValeurRequete;
using protocole::ChampCanonique;

namespace {

ErreurDuRelais illisible() { return ErreurDuRelais::de(GenreErreurDuRelais::Illisible); }

std::optional<protocole::Octets> base64_de(const ValeurRequete* valeur) {
  if (!valeur) return std::nullopt;
  const std::string* texte = valeur->comme_texte();
  if (!texte) return std::nullopt;
  return donnees::decoder_base64(*texte, donnees::BitsRestants::DoiventEtreNuls);
}

}  // namespace

protocole::Octets encoder_pre_cle_signee(const protocole::PreCleSignee& s) {
  return protocole::encoder_canonique({ChampCanonique::entier(s.id), ChampCanonique::octets(s.publique),
                                       ChampCanonique::octets(s.signature_p256),
                                       ChampCanonique::octets(s.signature_mldsa)});
}

protocole::Octets encoder_pre_cle_unique(const protocole::PreCleUnique& u) {
  return protocole::encoder_canonique({ChampCanonique::entier(u.id), ChampCanonique::octets(u.publique)});
}

std::optional<protocole::PreCleSignee> decoder_pre_cle_signee_publiee(protocole::VueOctets octets) {
  auto champs = protocole::decoder_canonique(octets, 4);
  if (!champs) return std::nullopt;
  const auto id = protocole::lire_entier_canonique((*champs)[0]);
  if (!id || (*champs)[1].size() != protocole::taille_cle_accord) return std::nullopt;
  protocole::PreCleSignee s;
  s.id = *id;
  s.publique.assign((*champs)[1].begin(), (*champs)[1].end());
  s.signature_p256.assign((*champs)[2].begin(), (*champs)[2].end());
  s.signature_mldsa.assign((*champs)[3].begin(), (*champs)[3].end());
  return s;
}

std::optional<protocole::PreCleUnique> lire_pre_cle_unique(protocole::VueOctets octets) {
  auto champs = protocole::decoder_canonique(octets, 2);
  if (!champs) return std::nullopt;
  const auto id = protocole::lire_entier_canonique((*champs)[0]);
  if (!id || (*champs)[1].size() != protocole::taille_cle_accord) return std::nullopt;
  return protocole::PreCleUnique{protocole::Octets((*champs)[1].begin(), (*champs)[1].end()), *id};
}

boost::asio::awaitable<std::expected<std::int64_t, ErreurDuRelais>> publier_pre_cles(
    const ClientRelais& client, std::span<const protocole::PreCleUnique> uniques,
    const std::optional<protocole::PreCleSignee>& signee, bool remplacer, const AccesBoite& acces) {
  ValeurRequete::Tableau liste;
  liste.reserve(uniques.size());
  for (const auto& u : uniques) liste.emplace_back(donnees::encoder_base64(encoder_pre_cle_unique(u)));
  ValeurRequete::Membres membres;
  membres.push_back({"uniques", ValeurRequete(std::move(liste))});
  membres.push_back({"remplacer", remplacer});
  if (signee) membres.push_back({"signee", donnees::encoder_base64(encoder_pre_cle_signee(*signee))});
  ValeurRequete corps = ValeurRequete::objet_sans_doublon(std::move(membres));
  auto reponse = co_await requete_relais_scellee(client, "/v1/pre-cles", std::move(corps), &acces);
  if (!reponse) co_return std::unexpected(reponse.error());
  if (!reponse->est_objet()) co_return std::unexpected(illisible());
  const auto* nombre = reponse->trouver("uniques");
  const auto n = nombre ? nombre->comme_i64() : std::nullopt;
  if (!n) co_return std::unexpected(illisible());
  co_return *n;
}

boost::asio::awaitable<std::expected<PreClesLues, ErreurDuRelais>> lire_pre_cles(const ClientRelais& client,
                                                                                 protocole::VueOctets boite,
                                                                                 protocole::VueOctets jeton) {
  ValeurRequete corps = ValeurRequete::objet(
      {{"boite", donnees::encoder_base64(boite)}, {"jeton", donnees::encoder_base64(jeton)}});
  auto reponse = co_await requete_relais_scellee(client, "/v1/pre-cles/lire", std::move(corps));
  if (!reponse) co_return std::unexpected(reponse.error());
  if (!reponse->est_objet()) co_return std::unexpected(illisible());
  const auto octets_signee = base64_de(reponse->trouver("signee"));
  if (!octets_signee) co_return std::unexpected(illisible());
  auto signee = decoder_pre_cle_signee_publiee(*octets_signee);
  if (!signee) co_return std::unexpected(illisible());
  PreClesLues lues{std::move(*signee), std::nullopt};
  if (const auto octets_unique = base64_de(reponse->trouver("unique"))) lues.unique = lire_pre_cle_unique(*octets_unique);
  co_return lues;
}

}  // namespace orvath::coeur::relais
