#include "coeur/app/domaines/etat_de_saisie.hpp"

#include <utility>

#include "donnees/foundation_json/lecture_de_champs.hpp"
#include "donnees/foundation_json/de.hpp"

namespace orvath::coeur::domaines {

using donnees::AccesObjet;
using donnees::ErreurJson;
using donnees::Valeur;

namespace {

std::expected<std::uint64_t, ErreurJson> entier_positif(AccesObjet& acces) {
  auto v = acces.prendre_en_attente();
  if (!v) return std::unexpected(std::move(v.error()));
  return donnees::entier_de_valeur(std::move(*v), acces.strategie());
}

std::expected<DerniereSubstitution, ErreurJson> lire_substitution(Valeur valeur,
                                                                  donnees::StrategieDate strategie) {
  auto acces = donnees::acces_objet(std::move(valeur), strategie);
  if (!acces) return std::unexpected(std::move(acces.error()));
  DerniereSubstitution s;
  bool original = false, trigger = false, start = false, emoji = false;
  while (auto cle = acces->membre_suivant()) {
    if (*cle == "original") {
      ORVATH_LIRE_CHAMP(s.original, donnees::champ_texte(*acces));
      original = true;
    } else if (*cle == "trigger") {
      ORVATH_LIRE_CHAMP(s.trigger, donnees::champ_texte(*acces));
      trigger = true;
    } else if (*cle == "start") {
      ORVATH_LIRE_CHAMP(s.start, entier_positif(*acces));
      start = true;
    } else if (*cle == "emoji") {
      ORVATH_LIRE_CHAMP(s.emoji, donnees::champ_texte(*acces));
      emoji = true;
    } else {
      acces->ignorer_en_attente();
    }
  }
  if (auto manquant = donnees::premier_champ_manquant(
          {{"start", start}, {"emoji", emoji}, {"original", original}, {"trigger", trigger}})) {
    return std::unexpected(std::move(*manquant));
  }
  return s;
}

}  // namespace

std::expected<std::optional<EtatDeSaisie>, ErreurJson> lire_etat_de_saisie(
    std::optional<Valeur> valeur, donnees::StrategieDate strategie) {
  if (!valeur) return std::unexpected(ErreurJson::lecture("valeur sans clé"));
  if (valeur->est_nul()) return std::optional<EtatDeSaisie>();
  auto acces = donnees::acces_objet(std::move(*valeur), strategie);
  if (!acces) return std::unexpected(std::move(acces.error()));
  EtatDeSaisie e;
  while (auto cle = acces->membre_suivant()) {
    if (*cle == "expected") {
      ORVATH_LIRE_CHAMP(e.expected, donnees::champ_texte_optionnel(*acces));
    } else if (*cle == "last") {
      auto v = acces->prendre_en_attente();
      if (!v) return std::unexpected(std::move(v.error()));
      if (v->est_nul()) {
        e.last.reset();
      } else {
        ORVATH_LIRE_CHAMP(e.last, lire_substitution(std::move(*v), strategie));
      }
    } else if (*cle == "kept") {
      auto v = acces->prendre_en_attente();
      if (!v) return std::unexpected(std::move(v.error()));
      if (v->est_nul()) {
        e.kept.reset();
      } else {
        ORVATH_LIRE_CHAMP(e.kept, donnees::entier_de_valeur(std::move(*v), strategie));
      }
    } else {
      acces->ignorer_en_attente();
    }
  }
  return std::optional<EtatDeSaisie>(std::move(e));
}

void ecrire_champ_etat_de_saisie(donnees::ObjetEnConstruction& reponse, const EtatDeSaisie& etat) {
  donnees::ObjetEnConstruction o(reponse.strategie, std::nullopt, 3);
  if (etat.last) {
    donnees::ObjetEnConstruction l(reponse.strategie, std::nullopt, 4);
    donnees::ecrire_champ_entier(l, "start", static_cast<std::int64_t>(etat.last->start));
    donnees::ecrire_champ_texte(l, "emoji", etat.last->emoji);
    donnees::ecrire_champ_texte(l, "original", etat.last->original);
    donnees::ecrire_champ_texte(l, "trigger", etat.last->trigger);
    donnees::ecrire_champ_valeur(o, "last", donnees::terminer_variante_structure(std::move(l)));
  }
  if (etat.kept) donnees::ecrire_champ_entier(o, "kept", static_cast<std::int64_t>(*etat.kept));
  donnees::ecrire_champ_texte_optionnel(o, "expected", etat.expected);
  donnees::ecrire_champ_valeur(reponse, "etat", donnees::terminer_variante_structure(std::move(o)));
}

}  // namespace orvath::coeur::domaines
