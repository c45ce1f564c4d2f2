#include "coeur/app/messagerie/reglages_conversation.hpp"

#include "donnees/foundation_json/lecture_de_champs.hpp"
#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"

namespace orvath::coeur::messagerie {

using donnees::ErreurJson;
using donnees::StrategieDate;
using donnees::Valeur;

std::expected<ReglagesConversation, ErreurJson> lire_reglages_conversation(
    Valeur valeur, StrategieDate strategie) {
  auto acces = donnees::acces_objet(std::move(valeur), strategie);
  if (!acces) return std::unexpected(std::move(acces.error()));
  ReglagesConversation r;
  std::optional<double> jusqu_a;
  std::optional<bool> en_sourdine, mentions;
  while (auto cle = acces->membre_suivant()) {
    const std::string_view k = *cle;
    if (k == "pinned") {
      ORVATH_LIRE_CHAMP(r.epingle, donnees::champ_date_optionnelle(*acces));
    } else if (k == "mutedUntil") {
      ORVATH_LIRE_CHAMP(jusqu_a, donnees::champ_date_optionnelle(*acces));
    } else if (k == "muted") {
      ORVATH_LIRE_CHAMP(en_sourdine, donnees::champ_booleen_optionnel(*acces));
    } else if (k == "muteMentions") {
      ORVATH_LIRE_CHAMP(mentions, donnees::champ_booleen_optionnel(*acces));
    } else {
      acces->ignorer_en_attente();
    }
  }
  if (jusqu_a) {
    r.fin_de_sourdine = jusqu_a;
  } else if (en_sourdine.value_or(false)) {
    r.fin_de_sourdine = sourdine_sans_fin;
  }
  r.mentions_coupees = mentions.value_or(false);
  return r;
}

std::expected<Valeur, ErreurJson> ecrire_reglages_conversation(const ReglagesConversation& r,
                                                               StrategieDate strategie) {
  donnees::ObjetEnConstruction o(strategie, std::nullopt, 3);
  if (auto e = donnees::ecrire_champ_date_optionnelle(o, "pinned", r.epingle); !e) {
    return std::unexpected(std::move(e.error()));
  }
  if (auto e = donnees::ecrire_champ_date_optionnelle(o, "mutedUntil", r.fin_de_sourdine); !e) {
    return std::unexpected(std::move(e.error()));
  }
  if (r.mentions_coupees) donnees::ecrire_champ_booleen(o, "muteMentions", true);
  return donnees::terminer_variante_structure(std::move(o));
}

}  // namespace orvath::coeur::messagerie
