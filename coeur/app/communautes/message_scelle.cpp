#include "coeur/app/communautes/message_scelle.hpp"

#include <utility>

#include "donnees/foundation_json/lecture_de_champs.hpp"
#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"

namespace orvath::coeur::communautes {

using donnees::AccesObjet;
using donnees::ErreurJson;
using donnees::StrategieDate;
using donnees::Valeur;

std::expected<MessageScelle, ErreurJson> lire_message_scelle(Valeur valeur,
                                                             StrategieDate strategie) {
  auto acces = donnees::acces_objet(std::move(valeur), strategie);
  if (!acces) return std::unexpected(std::move(acces.error()));
  MessageScelle m;
  bool id = false, author = false, order = false, date = false, kind = false, content = false,
       signature = false;
  // The object reader has dropped every repeated key already, so a known
  // key cannot come twice.
  while (auto cle = acces->membre_suivant()) {
    if (*cle == "id") {
      ORVATH_LIRE_CHAMP(m.id, donnees::champ_octets(*acces));
      id = true;
    } else if (*cle == "author") {
      ORVATH_LIRE_CHAMP(m.author, donnees::champ_octets(*acces));
      author = true;
    } else if (*cle == "order") {
      ORVATH_LIRE_CHAMP(m.order, donnees::champ_entier_non_signe(*acces));
      order = true;
    } else if (*cle == "date") {
      ORVATH_LIRE_CHAMP(m.date, donnees::champ_date(*acces));
      date = true;
    } else if (*cle == "kind") {
      ORVATH_LIRE_CHAMP(m.kind, donnees::champ_texte(*acces));
      kind = true;
    } else if (*cle == "target") {
      auto v = acces->prendre_en_attente();
      if (!v) return std::unexpected(std::move(v.error()));
      if (v->est_nul()) {
        m.target.reset();
      } else {
        ORVATH_LIRE_CHAMP(m.target, donnees::champ_octets(std::move(*v), strategie));
      }
    } else if (*cle == "content") {
      ORVATH_LIRE_CHAMP(m.content, donnees::champ_octets(*acces));
      content = true;
    } else if (*cle == "signature") {
      ORVATH_LIRE_CHAMP(m.signature, donnees::champ_octets(*acces));
      signature = true;
    } else if (*cle == "epoch") {
      auto v = acces->prendre_en_attente();
      if (!v) return std::unexpected(std::move(v.error()));
      if (v->est_nul()) {
        m.epoch.reset();
      } else {
        ORVATH_LIRE_CHAMP(m.epoch, donnees::lire_entier_non_signe(std::move(*v), strategie));
      }
    } else if (*cle == "outsider") {
      ORVATH_LIRE_CHAMP(m.outsider, donnees::champ_booleen_optionnel(*acces));
    } else {
      acces->ignorer_en_attente();
    }
  }
  if (auto manquant = donnees::premier_champ_manquant({{"id", id},
                                                      {"author", author},
                                                      {"order", order},
                                                      {"date", date},
                                                      {"kind", kind},
                                                      {"content", content},
                                                      {"signature", signature}})) {
    return std::unexpected(std::move(*manquant));
  }
  return m;
}

std::expected<std::vector<MessageScelle>, ErreurJson> lire_liste_messages_scelles(
    Valeur valeur, StrategieDate strategie) {
  if (!valeur.est_liste()) return std::unexpected(donnees::erreur_de_type(valeur, "une liste"));
  std::vector<MessageScelle> messages;
  messages.reserve(valeur.liste().size());
  for (Valeur& element : valeur.liste()) {
    auto m = lire_message_scelle(std::move(element), strategie);
    if (!m) return std::unexpected(std::move(m.error()));
    messages.push_back(std::move(*m));
  }
  return messages;
}

std::expected<Valeur, ErreurJson> ecrire_message_scelle(StrategieDate strategie,
                                                        const MessageScelle& m) {
  donnees::ObjetEnConstruction o(strategie, std::nullopt, 10);
  donnees::ecrire_champ_octets(o, "id", m.id);
  donnees::ecrire_champ_octets(o, "author", m.author);
  donnees::ecrire_champ_entier(o, "order", static_cast<std::int64_t>(m.order));
  ORVATH_ESSAYER(donnees::ecrire_champ_date(o, "date", m.date));
  donnees::ecrire_champ_texte(o, "kind", m.kind);
  donnees::ecrire_champ_octets_optionnel(o, "target", m.target);
  donnees::ecrire_champ_octets(o, "content", m.content);
  donnees::ecrire_champ_octets(o, "signature", m.signature);
  if (m.epoch) donnees::ecrire_champ_entier(o, "epoch", static_cast<std::int64_t>(*m.epoch));
  donnees::ecrire_champ_booleen_optionnel(o, "outsider", m.outsider);
  return donnees::terminer_variante_structure(std::move(o));
}

std::expected<Valeur, ErreurJson> ecrire_liste_messages_scelles(
    StrategieDate strategie, std::span<const MessageScelle> messages) {
  Valeur::Liste liste;
  liste.reserve(messages.size());
  for (const auto& m : messages) {
    auto v = ecrire_message_scelle(strategie, m);
    if (!v) return std::unexpected(std::move(v.error()));
    liste.push_back(std::move(*v));
  }
  return Valeur(std::move(liste));
}

}  // namespace orvath::coeur::communautes
