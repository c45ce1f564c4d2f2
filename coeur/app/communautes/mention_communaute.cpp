#include "coeur/app/communautes/mention_communaute.hpp"

#include <utility>

#include <fmt/format.h>

#include "donnees/foundation_json/lecture_de_champs.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"
#include "donnees/foundation_json/types.hpp"

namespace orvath::coeur::communautes {

using donnees::ErreurJson;
using donnees::Valeur;

std::expected<CibleDeMention, ErreurJson> lire_cible_de_mention(std::string_view texte) {
  if (texte == "here") return MentionDesPresents{};
  if (texte == "everyone") return MentionDeTous{};
  if (auto role = donnees::lire_reference_role(texte)) return MentionDeRole{*role};
  auto octets = donnees::decoder_base64(texte, donnees::BitsRestants::Toleres);
  if (!octets) return std::unexpected(ErreurJson::lecture("qui"));
  return MentionDeMembre{std::move(*octets)};
}

namespace {

std::expected<MentionCommunaute, ErreurJson> lire_mention(Valeur valeur,
                                                          donnees::StrategieDate strategie) {
  auto acces = donnees::acces_objet(std::move(valeur), strategie);
  if (!acces) return std::unexpected(std::move(acces.error()));
  std::optional<std::string> qui;
  MentionCommunaute mention;
  bool debut = false, longueur = false;
  while (auto cle = acces->membre_suivant()) {
    if (*cle == "qui") {
      ORVATH_LIRE_CHAMP(qui, donnees::champ_texte(*acces));
    } else if (*cle == "debut") {
      ORVATH_LIRE_CHAMP(mention.debut, donnees::champ_entier_non_signe(*acces));
      debut = true;
    } else if (*cle == "longueur") {
      ORVATH_LIRE_CHAMP(mention.longueur, donnees::champ_entier_non_signe(*acces));
      longueur = true;
    } else {
      acces->ignorer_en_attente();
    }
  }
  if (auto manquant = donnees::premier_champ_manquant(
          {{"qui", qui.has_value()}, {"debut", debut}, {"longueur", longueur}})) {
    return std::unexpected(std::move(*manquant));
  }
  ORVATH_LIRE_CHAMP(mention.qui, lire_cible_de_mention(*qui));
  return mention;
}

}  // namespace

std::expected<std::optional<std::vector<MentionCommunaute>>, ErreurJson> lire_mentions(
    donnees::AccesObjet& acces) {
  auto v = acces.prendre_en_attente();
  if (!v) return std::unexpected(std::move(v.error()));
  return lire_mentions(std::move(*v), acces.strategie());
}

std::expected<std::optional<std::vector<MentionCommunaute>>, ErreurJson> lire_mentions(
    Valeur valeur, donnees::StrategieDate strategie) {
  if (valeur.est_nul()) return std::optional<std::vector<MentionCommunaute>>();
  if (!valeur.est_liste()) return std::unexpected(donnees::erreur_de_type(valeur, "une liste"));
  std::vector<MentionCommunaute> mentions;
  mentions.reserve(valeur.liste().size());
  for (Valeur& element : valeur.liste()) {
    auto m = lire_mention(std::move(element), strategie);
    if (!m) return std::unexpected(std::move(m.error()));
    mentions.push_back(std::move(*m));
  }
  return std::optional<std::vector<MentionCommunaute>>(std::move(mentions));
}

std::string texte_de_cible(const CibleDeMention& cible) {
  struct Visiteur {
    std::string operator()(const MentionDeTous&) const { return "everyone"; }
    std::string operator()(const MentionDesPresents&) const { return "here"; }
    std::string operator()(const MentionDeRole& r) const { return fmt::format("role:{}", r.role); }
    std::string operator()(const MentionDeMembre& m) const {
      return donnees::encoder_base64(m.membre);
    }
  };
  return std::visit(Visiteur{}, cible);
}

Valeur ecrire_mentions(std::span<const MentionCommunaute> mentions) {
  Valeur::Liste liste;
  liste.reserve(mentions.size());
  for (const auto& m : mentions) {
    donnees::ObjetEnConstruction o(donnees::StrategieDate{}, std::nullopt, 3);
    donnees::ecrire_champ_texte(o, "qui", texte_de_cible(m.qui));
    donnees::ecrire_champ_entier(o, "debut", static_cast<std::int64_t>(m.debut));
    donnees::ecrire_champ_entier(o, "longueur", static_cast<std::int64_t>(m.longueur));
    liste.push_back(donnees::terminer_variante_structure(std::move(o)));
  }
  return Valeur(std::move(liste));
}

}  // namespace orvath::coeur::communautes
