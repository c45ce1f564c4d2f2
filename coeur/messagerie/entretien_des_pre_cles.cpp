// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// It also loses track of the error variants moved through the coroutine
// frame and reports their bytes as maybe uninitialised. Both are reported in
// the library's headers, so they are turned off before those are read.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "coeur/messagerie/entretien_des_pre_cles.hpp"

#include <algorithm>

#include "coeur/fil/erreur_fatale.hpp"
#include "coeur/relais/routes_de_pre_cles.hpp"
#include "protocole/accord_hybride.hpp"

namespace orvath::coeur::messagerie {

namespace {

ErreurDeMessagerie de_registre(const ErreurDeRegistre& e) {
  return ErreurDeMessagerie::moteur(ErreurDeSession{ErreurDeSession::Registre{e.affichage()}});
}

template <class F>
boost::asio::awaitable<std::expected<void, ErreurDeMessagerie>> transaction(std::shared_ptr<RegistreDeReception> r,
                                                                          F changer) {
  auto fait = co_await avec_registre_de_reception<int>(std::move(r), [&](EtatDeReception& e) {
    changer(e.moteur);
    return 0;
  });
  if (!fait) co_return std::unexpected(de_registre(fait.error()));
  co_return std::expected<void, ErreurDeMessagerie>{};
}

}  // namespace

boost::asio::awaitable<std::expected<void, ErreurDeMessagerie>> entretenir_pre_cles(const CompteDeLAppareil& compte,
                                                                                    double maintenant, bool elaguer) {
  auto copie = co_await copie_du_registre_de_reception(compte.registre);
  if (!copie) co_return std::unexpected(de_registre(copie.error()));
  const EtatDuMoteur instantane = std::move(copie->moteur);

  if (const auto verifie = instantane.pre_cles_verifiees) {
    if (maintenant >= *verifie && maintenant - *verifie < intervalle_d_entretien) co_return std::expected<void, ErreurDeMessagerie>{};
  }

  if (elaguer) {
    auto fait = co_await transaction(compte.registre,
                                     [maintenant](EtatDuMoteur& m) { elaguer_sessions(m.sessions, maintenant); });
    if (!fait) co_return std::unexpected(fait.error());
  }

  // The signed pre-key to publish, if any.
  std::optional<std::pair<std::uint64_t, protocole::OctetsSecrets>> a_publier;
  const auto& signees = instantane.pre_cles.signees;
  if (!signees.empty() && maintenant - signees.back().created <= age_de_renouvellement) {
    if (instantane.pre_cles.signee_publiee != signees.back().id) a_publier.emplace(signees.back().id, signees.back().secret);
  } else {
    const auto graine = protocole::generer_cles_kem_hybride();
    protocole::OctetsSecrets secret = protocole::secret_depuis(graine);
    std::uint64_t id = 0;
    auto fait = co_await transaction(compte.registre, [&](EtatDuMoteur& m) {
      id = m.pre_cles.prochain_id++;
      m.pre_cles.signees.push_back({id, secret, maintenant});
      std::erase_if(m.pre_cles.signees,
                    [maintenant](const PreCleSigneeLocale& s) { return maintenant - s.created > age_de_conservation; });
    });
    if (!fait) co_return std::unexpected(fait.error());
    a_publier.emplace(id, std::move(secret));
  }

  std::optional<protocole::PreCleSignee> paquet;
  if (a_publier) {
    const auto cle = cle_hybride_depuis_secret(a_publier->second);
    if (!cle) co_return std::unexpected(ErreurDeMessagerie::moteur(ErreurDeSession{ErreurDeSession::Illisible{}}));
    protocole::PreCleSignee s;
    s.id = a_publier->first;
    s.publique.assign(cle->publique().begin(), cle->publique().end());
    const protocole::Octets message = protocole::enonce_pre_cle(compte.appareil, s.id, s.publique);
    auto p256 = compte.acces.signer_p256(message);
    if (!p256) co_return std::unexpected(ErreurDeMessagerie::moteur(ErreurDeSession{ErreurDeSession::Plateforme{p256.error()}}));
    auto mldsa = compte.acces.signer_mldsa(message);
    if (!mldsa) co_return std::unexpected(ErreurDeMessagerie::moteur(ErreurDeSession{ErreurDeSession::Plateforme{mldsa.error()}}));
    s.signature_p256.assign(p256->begin(), p256->end());
    s.signature_mldsa.assign(mldsa->begin(), mldsa->end());
    paquet = std::move(s);
  }

  const bool remplacer = instantane.pre_cles.uniques.empty();
  auto detenues = co_await relais::publier_pre_cles(compte.client, {}, paquet, remplacer, compte.acces);
  if (!detenues) co_return std::unexpected(ErreurDeMessagerie::moteur(ErreurDeSession{ErreurDeSession::Relais{detenues.error()}}));

  if (paquet) {
    auto fait = co_await transaction(compte.registre,
                                     [id = paquet->id](EtatDuMoteur& m) { m.pre_cles.signee_publiee = id; });
    if (!fait) co_return std::unexpected(fait.error());
  }

  if (*detenues < seuil_des_uniques || remplacer) {
    std::vector<protocole::OctetsSecrets> secrets;
    secrets.reserve(lot_d_uniques);
    for (std::size_t i = 0; i < lot_d_uniques; ++i) {
      const auto graine = protocole::generer_cles_kem_hybride();
      secrets.push_back(protocole::secret_depuis(graine));
    }
    std::vector<protocole::PreCleUnique> publiques;
    auto fait = co_await transaction(compte.registre, [&](EtatDuMoteur& m) {
      publiques.clear();
      auto& uniques = m.pre_cles.uniques;
      for (const auto& secret : secrets) {
        const std::uint64_t id = m.pre_cles.prochain_id++;
        auto place = std::find_if(uniques.begin(), uniques.end(), [id](const auto& u) { return u.first == id; });
        if (place != uniques.end()) {
          place->second = secret;
        } else {
          uniques.emplace_back(id, secret);
        }
        const auto cle = cle_hybride_depuis_secret(secret);
        if (!cle) erreur_fatale("une clé tirée");
        publiques.push_back({protocole::Octets(cle->publique().begin(), cle->publique().end()), id});
      }
      if (uniques.size() > uniques_gardees_max) {
        uniques.erase(uniques.begin(), uniques.begin() + static_cast<std::ptrdiff_t>(uniques.size() - uniques_gardees_max));
      }
    });
    if (!fait) co_return std::unexpected(fait.error());
    auto publie = co_await relais::publier_pre_cles(compte.client, publiques, std::nullopt, false, compte.acces);
    if (!publie) co_return std::unexpected(ErreurDeMessagerie::moteur(ErreurDeSession{ErreurDeSession::Relais{publie.error()}}));
  }

  auto fait = co_await transaction(compte.registre, [maintenant](EtatDuMoteur& m) { m.pre_cles_verifiees = maintenant; });
  if (!fait) co_return std::unexpected(fait.error());
  co_return std::expected<void, ErreurDeMessagerie>{};
}

}  // namespace orvath::coeur::messagerie
