#include "protocole/communaute.hpp"

#include <algorithm>

#include "protocole/derivations.hpp"

namespace orvath::protocole {

Octets message_accord(VueOctets communaute, VueOctets membre, VueOctets cle_accord) {
  return encoder_canonique({ChampCanonique::texte("zerval1-communaute-accord"),
                            ChampCanonique::octets(communaute), ChampCanonique::octets(membre),
                            ChampCanonique::octets(cle_accord)});
}

SignatureHybride signer_accord(const ClesDeMembre& cles) {
  return signer_hybride(cles.paire,
                        message_accord(cles.communaute, cles.empreinte_membre(), cles.cle_accord));
}

Octets empreinte_personne_communaute(VueOctets communaute, VueOctets membre) {
  return encoder_canonique({ChampCanonique::texte("zerval1-communaute-personne"),
                            ChampCanonique::octets(communaute), ChampCanonique::octets(membre)});
}

SignatureHybride signer_personne(const PaireDeSignature& personne, const ClesDeMembre& cles) {
  return signer_hybride(personne,
                        empreinte_personne_communaute(cles.communaute, cles.empreinte_membre()));
}

Octets message_prive(VueOctets communaute, VueOctets expediteur, VueOctets destinataire,
                     VueOctets valeur, VueOctets contenu) {
  return encoder_canonique({ChampCanonique::texte("zerval1-communaute-prive-message"),
                            ChampCanonique::octets(communaute), ChampCanonique::octets(expediteur),
                            ChampCanonique::octets(destinataire), ChampCanonique::octets(valeur),
                            ChampCanonique::octets(contenu)});
}

Octets signer_message_prive(const ClesDeMembre& expediteur, VueOctets contenu,
                            VueOctets destinataire, VueOctets valeur) {
  const SignatureHybride signature = signer_hybride(
      expediteur.paire, message_prive(expediteur.communaute, expediteur.empreinte_membre(),
                                      destinataire, valeur, contenu));
  return encoder_canonique({ChampCanonique::octets(contenu), ChampCanonique::octets(signature),
                            ChampCanonique::octets(expediteur.paire.publique())});
}

std::optional<Octets> verifier_message_prive(VueOctets record, VueOctets communaute,
                                             VueOctets expediteur, VueOctets destinataire,
                                             VueOctets valeur) {
  const auto champs = decoder_canonique(record, 3);
  if (!champs) return std::nullopt;
  const VueOctets contenu = (*champs)[0];
  const VueOctets signature = (*champs)[1];
  const VueOctets blob = (*champs)[2];
  if (!cle_conforme_a_empreinte(blob, expediteur)) return std::nullopt;
  const Octets message = message_prive(communaute, expediteur, destinataire, valeur, contenu);
  if (!verifier_signature(blob, message, signature)) return std::nullopt;
  return Octets(contenu.begin(), contenu.end());
}

Octets attester_personne_messagerie(const PaireDeSignature& personne,
                                    VueOctets empreinte_identite) {
  const SignatureHybride signature =
      signer_hybride(personne, message_cle_messagerie(empreinte_identite));
  return encoder_canonique(
      {ChampCanonique::octets(personne.publique()), ChampCanonique::octets(signature)});
}

std::optional<Empreinte> verifier_personne_messagerie(VueOctets record,
                                                      VueOctets empreinte_identite) {
  const auto champs = decoder_canonique(record, 2);
  if (!champs) return std::nullopt;
  const VueOctets blob = (*champs)[0];
  const VueOctets signature = (*champs)[1];
  if (blob.size() != taille_blob_public || empreinte_identite.size() != 32 ||
      signature.size() != taille_signature_hybride) {
    return std::nullopt;
  }
  if (!verifier_signature(blob, message_cle_messagerie(empreinte_identite), signature)) {
    return std::nullopt;
  }
  return empreinte(blob);
}

Octets donnees_associees_communaute(VueOctets communaute, VueOctets valeur) {
  return encoder_canonique({ChampCanonique::texte("communaute"),
                            ChampCanonique::octets(communaute), ChampCanonique::octets(valeur)});
}

Octets encoder_liste_cles_communaute(std::span<const CleEpoque> cles) {
  ChampCanonique::Entrees entrees;
  entrees.reserve(cles.size());
  for (const CleEpoque& c : cles) {
    entrees.push_back({ChampCanonique::entier(c.epoque), ChampCanonique::octets(c.cle)});
  }
  return encoder_canonique({ChampCanonique::liste(std::move(entrees))});
}

std::optional<std::vector<CleEpoque>> lire_liste_cles_communaute(VueOctets champ) {
  const auto contenu = decoder_canonique(champ, 1);
  if (!contenu) return std::nullopt;
  const auto entrees = decoder_liste_canonique((*contenu)[0], 2);
  if (!entrees) return std::nullopt;
  std::vector<CleEpoque> cles;
  cles.reserve(entrees->size());
  for (const auto& e : *entrees) {
    const auto epoque = lire_entier_canonique(e[0]);
    auto cle = Cle32::depuis(e[1]);
    if (!epoque || !cle) return std::nullopt;
    cles.push_back({*epoque, *cle});
  }
  return cles;
}

}  // namespace orvath::protocole
