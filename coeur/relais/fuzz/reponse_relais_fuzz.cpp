// libFuzzer target of what the device reads from the relay's answers once
// the transport seal is opened (the relay holds that key, so a hostile
// relay controls these bytes): the answer's status and "erreur" text, a
// mailbox fetch with its envelopes, a community notice, pre-keys, a token
// answer, a "Retry-After" value. The first byte chooses the status and
// whether the answer came sealed; the rest is the answer's text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "coeur/relais/client.hpp"
#include "coeur/relais/evenement_communaute.hpp"
#include "coeur/relais/https_simple.hpp"
#include "coeur/relais/routes.hpp"
#include "coeur/relais/routes_de_pre_cles.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace {

using namespace orvath;
using namespace orvath::coeur::relais;

void lire_cles(protocole::VueOctets octets) {
  if (auto s = decoder_pre_cle_signee_publiee(octets)) {
    if (encoder_pre_cle_signee(*s) != protocole::Octets(octets.begin(), octets.end())) std::abort();
  }
  if (auto u = lire_pre_cle_unique(octets)) {
    if (encoder_pre_cle_unique(*u) != protocole::Octets(octets.begin(), octets.end())) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille) {
  if (taille == 0) return 0;
  static constexpr std::uint16_t statuts[] = {200, 204, 400, 401, 403, 404, 409, 410, 413, 429, 500, 503};
  const std::uint16_t statut = statuts[(octets[0] & 0x7F) % std::size(statuts)];
  const bool scellee = (octets[0] & 0x80) != 0;
  const std::string_view texte(reinterpret_cast<const char*>(octets) + 1, taille - 1);

  (void)attente_apres_429(texte, octets[0] & 1);
  (void)lire_reponse_oauth(texte, 1'700'000'000'000);
  lire_cles(protocole::VueOctets(octets + 1, taille - 1));

  auto valeur = donnees::lire_json_general(texte);
  if (!valeur) return 0;
  const std::string* erreur = nullptr;
  if (valeur->est_objet()) {
    if (const auto* membre = valeur->trouver("erreur")) erreur = membre->comme_texte();
  }
  (void)erreur_du_statut(statut, erreur, scellee, "/v1/boite/releve", !scellee);
  (void)erreur_du_statut(statut, erreur, scellee, "/v1/depot", scellee);

  if (auto releve = lire_releve(*valeur)) {
    if (releve->enveloppes.empty() && valeur->trouver("enveloppes")->taille() != 0) std::abort();
  }
  (void)lire_evenement_communaute(*valeur);
  if (valeur->est_objet()) {
    for (const auto& [cle, membre] : valeur->membres()) {
      if (membre.est_tableau()) {
        for (const auto& element : membre.elements()) (void)lire_entree_de_releve(element);
      } else if (membre.est_texte()) {
        if (auto b = donnees::decoder_base64(membre.texte(), donnees::BitsRestants::DoiventEtreNuls)) lire_cles(*b);
      }
    }
  }
  return 0;
}
