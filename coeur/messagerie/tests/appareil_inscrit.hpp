#pragma once
// A device registered at the local relay through the engine's own
// registration (proof of work), with its registry in a folder of the
// test, its pre-keys published and a deposit token set.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "coeur/messagerie/entretien_des_pre_cles.hpp"
#include "coeur/messagerie/inscription_appareil.hpp"
#include "coeur/messagerie/tests/execution_bornee.hpp"
#include "coeur/messagerie/tests/hote_de_test.hpp"
#include "coeur/messagerie/tests/outils_du_registre.hpp"
#include "coeur/relais/routes.hpp"
#include "protocole/accord_hybride.hpp"

namespace orvath::coeur::messagerie::essais {

struct AppareilInscrit {
  CarteAppareil carte;
  std::shared_ptr<const protocole::PaireDeSignature> paire;
  std::shared_ptr<const protocole::PaireKemHybride> accord;
  protocole::Octets identite;
  CompteDeLAppareil compte;
  protocole::Octets jeton = protocole::Octets(32, 0x33);
  // The pre-keys were published and the token accepted.
  bool publie = false;

  DestinataireAppareil destinataire() const {
    return {identite,
            carte.numero,
            carte.boite,
            protocole::Octets(paire->publique().begin(), paire->publique().end()),
            protocole::Octets(accord->publique().begin(), accord->publique().end()),
            jeton,
            false};
  }
};

// Registers a device named `nom` whose identity is 32 bytes of `octet`;
// its pre-keys are checked at `maintenant` (seconds since 2001). Throws
// when the relay refuses the registration.
inline AppareilInscrit inscrire_appareil_d_essai(const relais::ClientRelais& client, const ExpediteurReserve& reserve,
                                                 std::uint8_t octet, const std::filesystem::path& dossier,
                                                 double maintenant, const std::string& nom = "essai") {
  auto hote = std::make_shared<HoteDeTest>();
  auto carte = executer_borne(inscrire_appareil(nom, hote, client, reserve));
  if (!carte) throw std::runtime_error("inscription refusée");
  auto paire = HoteDeTest::paire(carte->blob_signature);
  auto cles = cles_de_la_paire(paire);
  relais::AccesBoite acces{carte->boite, cles.signer_p256, cles.signer_mldsa};
  auto accord = std::make_shared<const protocole::PaireKemHybride>(*protocole::paire_kem_depuis_graine(carte->accord));
  auto registre = *nouveau_registre_de_reception(dossier, carte->boite, cle_de_test(), nullptr, [] { return midi_ms; });
  AppareilInscrit a{*carte, paire, accord, protocole::Octets(32, octet), {carte->numero, client, acces, registre}};
  const bool pre_cles = static_cast<bool>(executer_borne(entretenir_pre_cles(a.compte, maintenant, false)));
  const protocole::Octets jetons[] = {a.jeton};
  a.publie = pre_cles && static_cast<bool>(executer_borne(relais::regler_jetons_de_boite(client, jetons, {}, acces)));
  return a;
}

}  // namespace orvath::coeur::messagerie::essais
