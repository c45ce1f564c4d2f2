#include "coeur/relais/route_d_invitation.hpp"

#include "coeur/relais/routes.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "protocole/aead.hpp"
#include "protocole/aleatoire.hpp"
#include "protocole/hkdf.hpp"
#include "protocole/transport.hpp"

namespace orvath::coeur::relais {

namespace {

constexpr std::string_view alphabet_du_code = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

protocole::Cle32 cle_du_contenu(const EmplacementDInvitation& cles) {
  return protocole::hkdf_fixe<32>(cles.secret, {}, protocole::octets_du_texte("zerval1-invitation"));
}

protocole::Octets donnees_associees(const EmplacementDInvitation& cles) {
  using C = protocole::ChampCanonique;
  return protocole::encoder_canonique({C::texte("zerval1-invitation"), C::octets(cles.emplacement)});
}

ErreurDInvitation erreur_d_identite() { return {GenreErreurDInvitation::Identite, {}}; }

}  // namespace

std::string_view duree_d_invitation(GenreDInvitation genre, bool partage) noexcept {
  if (partage) return "partage";
  return (static_cast<std::uint8_t>(genre) & 1) != 0 ? "lien" : "code";
}

double duree_de_vie_d_invitation(GenreDInvitation genre, bool partage) noexcept {
  if (partage) return 604800;
  return (static_cast<std::uint8_t>(genre) & 1) != 0 ? 86400 : 600;
}

EmplacementDInvitation emplacement_et_secret_du_code(protocole::VueOctets code) {
  EmplacementDInvitation cles;
  protocole::hkdf_dans(code, {}, protocole::octets_du_texte("zerval1-code-emplacement"), cles.emplacement);
  protocole::hkdf_dans(code, {}, protocole::octets_du_texte("zerval1-code-secret"), cles.secret);
  return cles;
}

std::string tirer_code_d_invitation() {
  std::string code;
  code.reserve(12);
  for (int i = 0; i < 12; ++i) {
    std::array<std::uint8_t, 4> tirage{};
    protocole::tirer_octets(tirage);
    // The top 5 bits of the big-endian 32-bit number are those of its
    // first byte.
    code.push_back(alphabet_du_code[tirage[0] >> 3]);
  }
  return code;
}

std::string presenter_code_d_invitation(std::string_view code) {
  std::string texte;
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (i > 0 && i % 4 == 0) texte.push_back('-');
    texte.push_back(code[i]);
  }
  return texte;
}

protocole::Octets sceller_contenu_d_invitation(const EmplacementDInvitation& cles, protocole::VueOctets clair) {
  protocole::Nonce nonce{};
  protocole::tirer_octets(nonce);
  const auto cle = cle_du_contenu(cles);
  // The key is 32 bytes: sealing cannot fail.
  return *protocole::sceller_aes_gcm(cle.vue(), nonce, clair, donnees_associees(cles));
}

std::optional<protocole::Octets> ouvrir_contenu_d_invitation(const EmplacementDInvitation& cles,
                                                             protocole::VueOctets contenu) {
  const auto cle = cle_du_contenu(cles);
  return protocole::ouvrir_valeur_scellee(cle.vue(), contenu, donnees_associees(cles));
}

boost::asio::awaitable<std::expected<void, ErreurDuRelais>> poster_invitation(
    const ClientRelais& client, const EmplacementDInvitation& cles, protocole::VueOctets contenu,
    std::string_view duree, const AccesBoite& acces) {
  auto corps = donnees::ValeurRequete::objet();
  corps.inserer("emplacement", donnees::encoder_base64(cles.emplacement));
  corps.inserer("contenu", donnees::encoder_base64(contenu));
  corps.inserer("duree", duree);
  auto requete = requete_relais_scellee(client, "/v1/invitations", std::move(corps), &acces);
  auto reponse = co_await std::move(requete);
  if (!reponse) co_return std::unexpected(std::move(reponse.error()));
  co_return std::expected<void, ErreurDuRelais>{};
}

std::string texte_erreur_d_invitation(const ErreurDInvitation& erreur) {
  if (erreur.genre == GenreErreurDInvitation::Relais) return texte_erreur_relais(erreur.relais);
  return "Les clés de l'invitation n'ont pas pu être créées.";
}

boost::asio::awaitable<std::expected<InvitationCreee, ErreurDInvitation>> creer_invitation(
    const ClientRelais& client, const AccesBoite& acces, DemandeDInvitation demande) {
  InvitationCreee creee;
  creee.genre = demande.genre;
  creee.partage = demande.partage;
  auto& materiel = creee.materiel;

  protocole::tirer_octets(materiel.jeton);
  const protocole::Octets jetons[] = {protocole::Octets(materiel.jeton.begin(), materiel.jeton.end())};
  auto ajout = regler_jetons_de_boite(client, jetons, {}, acces);
  auto ajoute = co_await std::move(ajout);
  if (!ajoute) co_return std::unexpected(ErreurDInvitation{GenreErreurDInvitation::Relais, ajoute.error()});

  materiel.secret_de_reponse = protocole::generer_cles_kem_hybride();
  const auto paire = protocole::paire_kem_depuis_graine(materiel.secret_de_reponse.vue());
  if (!paire) {
    auto retrait = regler_jetons_de_boite(client, {}, jetons, acces);
    (void)co_await std::move(retrait);
    co_return std::unexpected(erreur_d_identite());
  }
  materiel.cle_de_reponse = paire->publique();
  protocole::tirer_octets(materiel.secret_d_engagement);
  materiel.engagement = protocole::engagement(materiel.secret_d_engagement);

  creee.contenu = demande.composer(materiel);

  if (demande.genre == GenreDInvitation::Code) {
    creee.code = tirer_code_d_invitation();
    creee.cles = emplacement_et_secret_du_code(protocole::octets_du_texte(*creee.code));
  } else {
    protocole::tirer_octets(creee.cles.emplacement);
    protocole::tirer_octets(creee.cles.secret);
    creee.cles.empreinte = protocole::empreinte(demande.identite);
  }
  const auto scelle = sceller_contenu_d_invitation(creee.cles, creee.contenu);

  auto poste = poster_invitation(client, creee.cles, scelle, duree_d_invitation(demande.genre, demande.partage),
                                 acces);
  auto publie = co_await std::move(poste);
  if (!publie) {
    // The token would otherwise stay registered with nobody to use it.
    auto retrait = regler_jetons_de_boite(client, {}, jetons, acces);
    (void)co_await std::move(retrait);
    co_return std::unexpected(ErreurDInvitation{GenreErreurDInvitation::Relais, publie.error()});
  }
  creee.expire = demande.maintenant + duree_de_vie_d_invitation(demande.genre, demande.partage);
  co_return std::move(creee);
}

}  // namespace orvath::coeur::relais
