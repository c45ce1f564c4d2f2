#include "coeur/compte/identite_compte.hpp"

#include <utility>

#include "donnees/foundation_json/lecture_de_champs.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "donnees/foundation_json/valeur.hpp"

namespace orvath::coeur::compte {

using donnees::AccesObjet;
using donnees::ErreurJson;
using donnees::Valeur;

namespace {

// The Base64 text of secret bytes, wiped once the value holds its copy.
Valeur base64_secret(protocole::VueOctets octets) {
  std::string texte = donnees::encoder_base64(octets);
  Valeur valeur(texte);
  protocole::effacer({reinterpret_cast<std::uint8_t*>(texte.data()), texte.size()});
  return valeur;
}

std::expected<protocole::OctetsSecrets, ErreurJson> octets_secrets(Valeur valeur, donnees::StrategieDate strategie) {
  auto lus = donnees::champ_octets(std::move(valeur), strategie);
  if (!lus) return std::unexpected(std::move(lus.error()));
  protocole::OctetsSecrets secret = protocole::secret_depuis(*lus);
  protocole::effacer(*lus);
  return secret;
}

std::expected<protocole::OctetsSecrets, ErreurJson> champ_secret(AccesObjet& acces) {
  auto v = acces.prendre_en_attente();
  if (!v) return std::unexpected(std::move(v.error()));
  return octets_secrets(std::move(*v), acces.strategie());
}

// An optional secret: null leaves it absent.
std::expected<std::optional<protocole::OctetsSecrets>, ErreurJson> champ_secret_optionnel(AccesObjet& acces) {
  auto v = acces.prendre_en_attente();
  if (!v) return std::unexpected(std::move(v.error()));
  if (v->est_nul()) return std::optional<protocole::OctetsSecrets>();
  auto secret = octets_secrets(std::move(*v), acces.strategie());
  if (!secret) return std::unexpected(std::move(secret.error()));
  return std::optional<protocole::OctetsSecrets>(std::move(*secret));
}

std::expected<CarteDuCompte, ErreurJson> lire_carte(Valeur valeur, donnees::StrategieDate strategie) {
  auto acces = donnees::acces_objet(std::move(valeur), strategie);
  if (!acces) return std::unexpected(std::move(acces.error()));
  CarteDuCompte carte;
  bool numero = false, signature = false, accord = false, boite = false, nom = false;
  while (auto cle = acces->membre_suivant()) {
    if (*cle == "number") {
      ORVATH_LIRE_CHAMP(carte.numero, donnees::champ_octets(*acces));
      numero = true;
    } else if (*cle == "signing") {
      ORVATH_LIRE_CHAMP(carte.signature, donnees::champ_octets(*acces));
      signature = true;
    } else if (*cle == "agreement") {
      ORVATH_LIRE_CHAMP(carte.accord, donnees::champ_octets(*acces));
      accord = true;
    } else if (*cle == "mailbox") {
      ORVATH_LIRE_CHAMP(carte.boite, donnees::champ_octets(*acces));
      boite = true;
    } else if (*cle == "name") {
      ORVATH_LIRE_CHAMP(carte.nom, donnees::champ_texte(*acces));
      nom = true;
    } else {
      acces->ignorer_en_attente();
    }
  }
  if (auto manquant = donnees::premier_champ_manquant(
          {{"number", numero}, {"signing", signature}, {"agreement", accord}, {"mailbox", boite}, {"name", nom}})) {
    return std::unexpected(std::move(*manquant));
  }
  return carte;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, ErreurJson> ecrire_identite_compte(const IdentiteCompte& identite) {
  const CarteDuCompte& carte = identite.appareil;
  Valeur::Objet appareil;
  appareil.push_back({"number", Valeur(donnees::encoder_base64(carte.numero))});
  appareil.push_back({"signing", Valeur(donnees::encoder_base64(carte.signature))});
  appareil.push_back({"agreement", Valeur(donnees::encoder_base64(carte.accord))});
  appareil.push_back({"mailbox", Valeur(donnees::encoder_base64(carte.boite))});
  appareil.push_back({"name", Valeur(carte.nom)});

  Valeur::Objet o;
  o.push_back({"fileKey", base64_secret(identite.cle_de_fichier)});
  o.push_back({"identity", Valeur(donnees::encoder_base64(identite.identite))});
  o.push_back({"device", Valeur(std::move(appareil))});
  o.push_back({"agreement", base64_secret(identite.accord)});
  o.push_back({"relay", Valeur(identite.relais)});
  o.push_back({"relayKey", Valeur(donnees::encoder_base64(identite.cle_du_relais))});
  if (identite.accord_precedent) o.push_back({"previousAgreement", base64_secret(*identite.accord_precedent)});
  if (identite.blob_signature) o.push_back({"signingBlob", base64_secret(*identite.blob_signature)});
  if (identite.blob_quantique) o.push_back({"quantumBlob", base64_secret(*identite.blob_quantique)});
  return donnees::ecrire_valeur_octets(Valeur(std::move(o)));
}

std::expected<IdentiteCompte, ErreurJson> lire_identite_compte(std::span<const std::uint8_t> octets) {
  auto valeur = donnees::lire_valeur_octets(octets);
  if (!valeur) return std::unexpected(std::move(valeur.error()));
  auto acces = donnees::acces_objet(std::move(*valeur), donnees::StrategieDate::SecondesDepuis2001);
  if (!acces) return std::unexpected(std::move(acces.error()));

  IdentiteCompte identite;
  bool cle = false, id = false, appareil = false, accord = false, relais = false, cle_relais = false;
  while (auto nom = acces->membre_suivant()) {
    if (*nom == "fileKey") {
      ORVATH_LIRE_CHAMP(identite.cle_de_fichier, champ_secret(*acces));
      cle = true;
    } else if (*nom == "identity") {
      ORVATH_LIRE_CHAMP(identite.identite, donnees::champ_octets(*acces));
      id = true;
    } else if (*nom == "device") {
      auto v = acces->prendre_en_attente();
      if (!v) return std::unexpected(std::move(v.error()));
      ORVATH_LIRE_CHAMP(identite.appareil, lire_carte(std::move(*v), acces->strategie()));
      appareil = true;
    } else if (*nom == "agreement") {
      ORVATH_LIRE_CHAMP(identite.accord, champ_secret(*acces));
      accord = true;
    } else if (*nom == "relay") {
      ORVATH_LIRE_CHAMP(identite.relais, donnees::champ_texte(*acces));
      relais = true;
    } else if (*nom == "relayKey") {
      ORVATH_LIRE_CHAMP(identite.cle_du_relais, donnees::champ_octets(*acces));
      cle_relais = true;
    } else if (*nom == "previousAgreement") {
      ORVATH_LIRE_CHAMP(identite.accord_precedent, champ_secret_optionnel(*acces));
    } else if (*nom == "signingBlob") {
      ORVATH_LIRE_CHAMP(identite.blob_signature, champ_secret_optionnel(*acces));
    } else if (*nom == "quantumBlob") {
      ORVATH_LIRE_CHAMP(identite.blob_quantique, champ_secret_optionnel(*acces));
    } else {
      acces->ignorer_en_attente();
    }
  }
  if (auto manquant = donnees::premier_champ_manquant({{"fileKey", cle},
                                                      {"identity", id},
                                                      {"device", appareil},
                                                      {"agreement", accord},
                                                      {"relay", relais},
                                                      {"relayKey", cle_relais}})) {
    return std::unexpected(std::move(*manquant));
  }
  return identite;
}

}  // namespace orvath::coeur::compte
