#include "coeur/messagerie/inscription_appareil.hpp"

#include <stop_token>

#include "donnees/foundation_json/base64.hpp"
#include "donnees/requete/valeur_requete.hpp"
#include "protocole/accord_hybride.hpp"
#include "protocole/aleatoire.hpp"
#include "protocole/transport.hpp"

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::coeur::messagerie {

using donnees::ValeurRequete;
using relais::ErreurDuRelais;
using relais::GenreErreurDuRelais;

namespace {

ErreurDeMessagerie illisible() { return ErreurDeMessagerie::relais(ErreurDuRelais::de(GenreErreurDuRelais::Illisible)); }

std::optional<protocole::Octets> base64_de(const ValeurRequete& reponse, std::string_view nom) {
  const auto* v = reponse.trouver(nom);
  const std::string* t = v ? v->comme_texte() : nullptr;
  if (!t) return std::nullopt;
  return donnees::decoder_base64(*t, donnees::BitsRestants::DoiventEtreNuls);
}

// Asks the search to stop when the registration goes, finished or not.
struct ArretALaSortie {
  std::stop_source source;
  ~ArretALaSortie() { source.request_stop(); }
};

// The device card does not open: it is set aside (a later start registers
// the device again) and the user is told, by a warning and by the error.
ErreurDeMessagerie carte_abimee(HoteDeLAppareil& hote, const std::string& probleme) {
  auto ecartee = hote.mettre_de_cote(nom_du_secret_d_appareil);
  const std::string texte =
      ecartee ? "la carte de cet appareil est abîmée (" + probleme + ") : elle est mise de côté sous " + *ecartee +
                    ", et l'appareil s'inscrira de nouveau au prochain démarrage"
              : "la carte de cet appareil est abîmée (" + probleme + ") et n'a pas pu être mise de côté : " +
                    ecartee.error();
  hote.avertir(texte);
  return ErreurDeMessagerie{ErreurDeMessagerie::Abimee{texte}};
}

// The signing keys of a registration under way, recorded before the relay
// hears of them: a registration cut short (the program killed between the
// relay's answer and the card's write) goes on with the same keys, which the
// relay knows, instead of registering a second device.
std::string texte_de_l_inscription(protocole::VueOctets signature, protocole::VueOctets quantique) {
  return donnees::ecrire_json_compact(ValeurRequete::objet({
      {"signingBlob", donnees::encoder_base64(signature)},
      {"quantumBlob", donnees::encoder_base64(quantique)},
  }));
}

std::optional<std::pair<protocole::OctetsSecrets, protocole::OctetsSecrets>> lire_l_inscription(
    std::string_view texte) {
  auto lue = donnees::lire_json_general(texte);
  if (!lue) return std::nullopt;
  auto signature = base64_de(*lue, "signingBlob");
  auto quantique = base64_de(*lue, "quantumBlob");
  if (!signature || !quantique) return std::nullopt;
  return std::pair{protocole::secret_depuis(*signature), protocole::secret_depuis(*quantique)};
}

}  // namespace

protocole::Octets message_inscription(protocole::VueOctets defi) {
  using C = protocole::ChampCanonique;
  return protocole::encoder_canonique({C::texte("zerval1-inscription"), C::octets(defi)});
}

boost::asio::awaitable<std::expected<CarteAppareil, ErreurDeMessagerie>> inscrire_appareil(
    std::string nom, std::shared_ptr<HoteDeLAppareil> hote, relais::ClientRelais client, ExpediteurReserve reserve) {
  auto stocke = hote->lire_secret(nom_du_secret_d_appareil);
  if (!stocke) {
    if (auto probleme = hote->secret_abime(nom_du_secret_d_appareil)) co_return std::unexpected(carte_abimee(*hote, *probleme));
    hote->journaliser(std::string(nom_du_secret_d_appareil) + " ne se lit pas : " + stocke.error());
    co_return std::unexpected(ErreurDeMessagerie{ErreurDeMessagerie::Verrouillee{}});
  }
  if (*stocke) {
    auto carte = lire_carte_appareil(**stocke);
    if (!carte) {
      hote->journaliser(std::string(nom_du_secret_d_appareil) + " n'a pas pu être décodé : " + carte.error().affichage());
      co_return std::unexpected(ErreurDeMessagerie{ErreurDeMessagerie::Verrouillee{}});
    }
    co_return std::move(*carte);
  }

  // The keys of a registration cut short, else new ones, recorded before
  // anything reaches the relay.
  std::optional<std::pair<protocole::OctetsSecrets, protocole::OctetsSecrets>> blobs;
  if (auto en_cours = hote->lire_secret(nom_de_l_inscription_en_cours); en_cours && *en_cours) {
    blobs = lire_l_inscription(**en_cours);
    if (blobs && hote->ouvrir_cles_appareil(blobs->first, blobs->second)) {
      hote->journaliser("inscription : reprise avec les clés déjà annoncées au relais");
    } else {
      // Keys that no longer open cannot go on: new ones replace the note.
      blobs.reset();
    }
  }
  if (!blobs) {
    auto nouvelles = hote->creer_cles_appareil();
    if (!nouvelles) co_return std::unexpected(ErreurDeMessagerie::plateforme(nouvelles.error()));
    auto texte = texte_de_l_inscription(nouvelles->first, nouvelles->second);
    auto note = hote->ecrire_secret(nom_de_l_inscription_en_cours, texte);
    protocole::effacer({reinterpret_cast<std::uint8_t*>(texte.data()), texte.size()});
    if (!note) {
      hote->journaliser(std::string(nom_de_l_inscription_en_cours) + " n'a pas pu être écrit dans le coffre : " +
                        note.error());
      co_return std::unexpected(ErreurDeMessagerie::plateforme(note.error()));
    }
    blobs = std::move(*nouvelles);
  }
  auto cles = hote->ouvrir_cles_appareil(blobs->first, blobs->second);
  if (!cles) co_return std::unexpected(ErreurDeMessagerie::plateforme(cles.error()));

  // Requests are built before they are awaited (see the proof's job).
  auto demande_de_defi = relais::requete_relais_scellee(client, "/v1/defi", ValeurRequete::objet());
  auto defi_reponse = co_await std::move(demande_de_defi);
  if (!defi_reponse) co_return std::unexpected(ErreurDeMessagerie::relais(defi_reponse.error()));
  auto defi = base64_de(*defi_reponse, "defi");
  const auto* difficulte_lue = defi_reponse->trouver("difficulte");
  const auto difficulte = difficulte_lue ? difficulte_lue->comme_u64() : std::nullopt;
  if (!defi || !difficulte) co_return std::unexpected(illisible());
  // The demand is checked whole: its low bits alone could look modest.
  if (*difficulte > protocole::difficulte_max) {
    co_return std::unexpected(
        ErreurDeMessagerie::relais(ErreurDuRelais::invalide("preuve de travail démesurée demandée par le relais")));
  }

  ArretALaSortie arret;
  // The result lives apart from this frame: an abandoned registration
  // leaves the worker something to write into.
  auto preuve = std::make_shared<std::optional<std::expected<protocole::PreuveDeTravail, protocole::ErreurPreuve>>>();
  // The job is built before the co_await: g++ 12 destroys a lambda
  // temporary of a co_await expression after it was moved from as if it
  // still owned its captures (the challenge's bytes were freed twice).
  Travail recherche = [preuve, defi = *defi, d = static_cast<std::uint32_t>(*difficulte),
                       jeton = arret.source.get_token()] {
    preuve->emplace(protocole::preuve_de_travail(defi, d, jeton));
  };
  auto attente = dans_la_reserve(reserve, std::move(recherche));
  co_await std::move(attente);
  if (!*preuve || !**preuve) co_return std::unexpected(illisible());

  const protocole::Octets message = message_inscription(*defi);
  auto s1 = cles->signer_p256(message);
  if (!s1) co_return std::unexpected(ErreurDeMessagerie::relais(ErreurDuRelais::invalide(s1.error())));
  auto s2 = cles->signer_mldsa(message);
  if (!s2) co_return std::unexpected(ErreurDeMessagerie::relais(ErreurDuRelais::invalide(s2.error())));

  auto corps = ValeurRequete::objet({
      {"defi", donnees::encoder_base64(*defi)},
      {"preuve", donnees::encoder_base64(***preuve)},
      {"cle_p256", donnees::encoder_base64(cles->cle_p256)},
      {"cle_mldsa", donnees::encoder_base64(cles->cle_mldsa)},
      {"signature_p256", donnees::encoder_base64(*s1)},
      {"signature_mldsa", donnees::encoder_base64(*s2)},
  });
  auto demande = relais::requete_relais_scellee(client, "/v1/appareils", std::move(corps));
  auto reponse = co_await std::move(demande);
  if (!reponse) co_return std::unexpected(ErreurDeMessagerie::relais(reponse.error()));
  auto boite = base64_de(*reponse, "boite");
  if (!boite || boite->size() != 32) co_return std::unexpected(illisible());

  CarteAppareil carte;
  carte.numero.resize(16);
  protocole::tirer_octets(carte.numero);
  carte.boite = std::move(*boite);
  carte.nom = std::move(nom);
  carte.blob_signature = std::move(blobs->first);
  carte.blob_quantique = std::move(blobs->second);
  const auto graine = protocole::generer_cles_kem_hybride();
  carte.accord = protocole::secret_depuis(graine);
  auto texte = ecrire_carte_appareil(carte);
  if (!texte) co_return std::unexpected(ErreurDeMessagerie::plateforme(texte.error().affichage()));
  auto ecrit = hote->ecrire_secret(nom_du_secret_d_appareil, *texte);
  protocole::effacer({reinterpret_cast<std::uint8_t*>(texte->data()), texte->size()});
  if (!ecrit) {
    hote->journaliser(std::string(nom_du_secret_d_appareil) + " n'a pas pu être écrit dans le coffre : " + ecrit.error());
    co_return std::unexpected(ErreurDeMessagerie::plateforme(ecrit.error()));
  }
  // The card holds the same keys; a note left behind is harmless (the card
  // is read first), only untidy.
  if (auto efface = hote->effacer_secret(nom_de_l_inscription_en_cours); !efface) {
    hote->journaliser(std::string(nom_de_l_inscription_en_cours) + " n'a pas pu être effacé : " + efface.error());
  }
  co_return carte;
}

}  // namespace orvath::coeur::messagerie
