#include "coeur/app/communautes/message_communaute.hpp"

#include "donnees/foundation_json/lecture_de_champs.hpp"
#include "coeur/app/communautes/valeur_libre.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"
#include "donnees/foundation_json/types.hpp"

namespace orvath::coeur::communautes {

using donnees::AccesObjet;
using donnees::ErreurJson;
using donnees::StrategieDate;
using donnees::Valeur;

namespace {

// Null gives none, anything else Base64 bytes.
std::expected<std::optional<std::vector<std::uint8_t>>, ErreurJson> octets_optionnels(
    AccesObjet& acces) {
  auto v = acces.prendre_en_attente();
  if (!v) return std::unexpected(std::move(v.error()));
  if (v->est_nul()) return std::optional<std::vector<std::uint8_t>>();
  auto o = donnees::champ_octets(std::move(*v), acces.strategie());
  if (!o) return std::unexpected(std::move(o.error()));
  return std::optional<std::vector<std::uint8_t>>(std::move(*o));
}

std::expected<std::string, ErreurJson> texte_de_reaction(Valeur valeur, StrategieDate) {
  if (!valeur.est_texte()) return std::unexpected(donnees::erreur_de_type(valeur, "un texte"));
  return std::string(valeur.texte());
}

std::expected<std::vector<std::uint8_t>, ErreurJson> membre_de_reaction(Valeur valeur,
                                                                        StrategieDate strategie) {
  return donnees::champ_octets(std::move(valeur), strategie);
}

}  // namespace

std::expected<MessageCommunaute, ErreurJson> lire_message_communaute(Valeur valeur,
                                                                     StrategieDate strategie) {
  auto acces = donnees::acces_objet(std::move(valeur), strategie);
  if (!acces) return std::unexpected(std::move(acces.error()));
  MessageCommunaute m;
  bool id = false, author = false, order = false, date = false, text = false, deleted = false;
  while (auto cle = acces->membre_suivant()) {
    if (*cle == "id") {
      ORVATH_LIRE_CHAMP(m.id, donnees::champ_octets(*acces));
      id = true;
    } else if (*cle == "author") {
      ORVATH_LIRE_CHAMP(m.author, donnees::champ_octets(*acces));
      author = true;
    } else if (*cle == "order") {
      ORVATH_LIRE_CHAMP(m.order, donnees::champ_entier(*acces));
      order = true;
    } else if (*cle == "date") {
      ORVATH_LIRE_CHAMP(m.date, donnees::champ_date(*acces));
      date = true;
    } else if (*cle == "text") {
      ORVATH_LIRE_CHAMP(m.text, donnees::champ_texte(*acces));
      text = true;
    } else if (*cle == "quoted") {
      ORVATH_LIRE_CHAMP(m.quoted, octets_optionnels(*acces));
    } else if (*cle == "edited") {
      ORVATH_LIRE_CHAMP(m.edited, donnees::champ_date_optionnelle(*acces));
    } else if (*cle == "deleted") {
      ORVATH_LIRE_CHAMP(m.deleted, donnees::champ_booleen(*acces));
      deleted = true;
    } else if (*cle == "media") {
      ORVATH_LIRE_CHAMP(m.media, lire_media_optionnel(*acces));
    } else if (*cle == "mentions") {
      ORVATH_LIRE_CHAMP(m.mentions, lire_mentions(*acces));
    } else if (*cle == "reactions") {
      auto v = acces->prendre_en_attente();
      if (!v) return std::unexpected(std::move(v.error()));
      if (v->est_nul()) {
        m.reactions.reset();
      } else {
        ORVATH_LIRE_CHAMP(m.reactions, donnees::lire_dictionnaire_plat(std::move(*v), strategie,
                                                                       membre_de_reaction,
                                                                       texte_de_reaction));
      }
    } else if (*cle == "stale") {
      ORVATH_LIRE_CHAMP(m.stale, donnees::champ_booleen_optionnel(*acces));
    } else if (*cle == "system") {
      ORVATH_LIRE_CHAMP(m.system, donnees::champ_texte_optionnel(*acces));
    } else if (*cle == "via") {
      ORVATH_LIRE_CHAMP(m.via, octets_optionnels(*acces));
    } else if (*cle == "integration") {
      auto v = acces->prendre_en_attente();
      if (!v) return std::unexpected(std::move(v.error()));
      if (v->est_nul()) {
        m.integration.reset();
      } else {
        ORVATH_LIRE_CHAMP(m.integration, relire_valeur(std::move(*v), strategie));
      }
    } else {
      acces->ignorer_en_attente();
    }
  }
  if (auto manquant = donnees::premier_champ_manquant({{"id", id},
                                                      {"author", author},
                                                      {"order", order},
                                                      {"date", date},
                                                      {"text", text},
                                                      {"deleted", deleted}})) {
    return std::unexpected(std::move(*manquant));
  }
  return m;
}

std::expected<MessagesParCle, ErreurJson> lire_messages_communaute(Valeur valeur,
                                                                   StrategieDate strategie) {
  auto acces = donnees::acces_objet(std::move(valeur), strategie);
  if (!acces) return std::unexpected(std::move(acces.error()));
  MessagesParCle groupes;
  while (auto cle = acces->membre_suivant()) {
    std::string nom(*cle);
    auto liste = acces->prendre_en_attente();
    if (!liste) return std::unexpected(std::move(liste.error()));
    if (!liste->est_liste()) return std::unexpected(donnees::erreur_de_type(*liste, "une liste"));
    std::vector<MessageCommunaute> messages;
    messages.reserve(liste->liste().size());
    for (Valeur& element : liste->liste()) {
      auto m = lire_message_communaute(std::move(element), strategie);
      if (!m) return std::unexpected(std::move(m.error()));
      messages.push_back(std::move(*m));
    }
    groupes.emplace_back(std::move(nom), std::move(messages));
  }
  return groupes;
}

std::expected<Valeur, ErreurJson> ecrire_message_communaute(StrategieDate strategie,
                                                            const MessageCommunaute& m) {
  donnees::ObjetEnConstruction o(strategie, std::nullopt, 15);
  donnees::ecrire_champ_octets(o, "id", m.id);
  donnees::ecrire_champ_octets(o, "author", m.author);
  donnees::ecrire_champ_entier(o, "order", m.order);
  ORVATH_ESSAYER(donnees::ecrire_champ_date(o, "date", m.date));
  donnees::ecrire_champ_texte(o, "text", m.text);
  donnees::ecrire_champ_octets_optionnel(o, "quoted", m.quoted);
  ORVATH_ESSAYER(donnees::ecrire_champ_date_optionnelle(o, "edited", m.edited));
  donnees::ecrire_champ_booleen(o, "deleted", m.deleted);
  if (m.media) donnees::ecrire_champ_valeur(o, "media", ecrire_media(*m.media));
  if (m.mentions) donnees::ecrire_champ_valeur(o, "mentions", ecrire_mentions(*m.mentions));
  if (m.reactions) {
    Valeur::Liste plate;
    plate.reserve(m.reactions->size() * 2);
    for (const auto& [membre, emoji] : *m.reactions) {
      plate.push_back(Valeur(donnees::encoder_base64(membre)));
      plate.push_back(Valeur(emoji));
    }
    donnees::ecrire_champ_valeur(o, "reactions", Valeur(std::move(plate)));
  }
  donnees::ecrire_champ_booleen_optionnel(o, "stale", m.stale);
  donnees::ecrire_champ_texte_optionnel(o, "system", m.system);
  donnees::ecrire_champ_octets_optionnel(o, "via", m.via);
  if (m.integration) donnees::ecrire_champ_valeur(o, "integration", *m.integration);
  return donnees::terminer_variante_structure(std::move(o));
}

std::expected<Valeur, ErreurJson> ecrire_messages_par_cle(StrategieDate strategie,
                                                          const MessagesParCle& groupes) {
  Valeur::Objet objet;
  objet.reserve(groupes.size());
  for (const auto& [cle, messages] : groupes) {
    Valeur::Liste liste;
    liste.reserve(messages.size());
    for (const auto& m : messages) {
      auto v = ecrire_message_communaute(strategie, m);
      if (!v) return std::unexpected(std::move(v.error()));
      liste.push_back(std::move(*v));
    }
    objet.push_back(donnees::EntreeObjet{donnees::Chaine(cle), Valeur(std::move(liste))});
  }
  return Valeur(std::move(objet));
}

}  // namespace orvath::coeur::communautes
