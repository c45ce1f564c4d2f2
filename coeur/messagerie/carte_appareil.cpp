#include "coeur/messagerie/carte_appareil.hpp"

#include "donnees/foundation_json/base64.hpp"
#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/lecture.hpp"

namespace orvath::coeur::messagerie {

using donnees::ErreurJson;
using donnees::Valeur;

std::expected<std::string, ErreurJson> ecrire_carte_appareil(const CarteAppareil& c) {
  Valeur::Objet o;
  o.push_back({"number", Valeur(donnees::encoder_base64(c.numero))});
  o.push_back({"mailbox", Valeur(donnees::encoder_base64(c.boite))});
  o.push_back({"name", Valeur(c.nom)});
  o.push_back({"signingBlob", Valeur(donnees::encoder_base64(c.blob_signature))});
  o.push_back({"quantumBlob", Valeur(donnees::encoder_base64(c.blob_quantique))});
  o.push_back({"agreement", Valeur(donnees::encoder_base64(c.accord))});
  if (c.accord_precedent) o.push_back({"previousAgreement", Valeur(donnees::encoder_base64(*c.accord_precedent))});
  return donnees::ecrire_valeur_texte(Valeur(std::move(o)));
}

std::expected<CarteAppareil, ErreurJson> lire_carte_appareil(std::string_view texte) {
  auto valeur = donnees::lire_valeur_octets(texte);
  if (!valeur) return std::unexpected(valeur.error());
  auto acces = donnees::acces_objet(std::move(*valeur), donnees::StrategieDate::SecondesDepuis2001);
  if (!acces) return std::unexpected(acces.error());
  CarteAppareil c;
  bool vus[6] = {};
  while (auto cle = acces->membre_suivant()) {
    static constexpr std::string_view noms[] = {"number", "mailbox", "name", "signingBlob", "quantumBlob", "agreement"};
    std::size_t i = 0;
    while (i < 6 && *cle != noms[i]) ++i;
    if (i == 2) {
      auto t = donnees::champ_texte(*acces);
      if (!t) return std::unexpected(t.error());
      c.nom = std::move(*t);
      vus[2] = true;
      continue;
    }
    if (i == 6 && *cle == "previousAgreement") {
      auto v = acces->prendre_en_attente();
      if (!v) return std::unexpected(v.error());
      if (v->est_nul()) continue;
      auto o = donnees::champ_octets(std::move(*v));
      if (!o) return std::unexpected(o.error());
      c.accord_precedent = protocole::secret_depuis(*o);
      protocole::effacer(*o);
      continue;
    }
    if (i == 6) {
      acces->ignorer_en_attente();
      continue;
    }
    auto o = donnees::champ_octets(*acces);
    if (!o) return std::unexpected(o.error());
    switch (i) {
      case 0: c.numero = *o; break;
      case 1: c.boite = *o; break;
      case 3: c.blob_signature = protocole::secret_depuis(*o); break;
      case 4: c.blob_quantique = protocole::secret_depuis(*o); break;
      default: c.accord = protocole::secret_depuis(*o); break;
    }
    protocole::effacer(*o);
    vus[i] = true;
  }
  static constexpr std::string_view requis[] = {"number", "mailbox", "name", "signingBlob", "quantumBlob", "agreement"};
  for (std::size_t i = 0; i < 6; ++i) {
    if (!vus[i]) return std::unexpected(donnees::erreur_champ_manquant(requis[i]));
  }
  return c;
}

}  // namespace orvath::coeur::messagerie
