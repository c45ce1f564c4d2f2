#include "donnees/foundation_json/ecriture_de_champs.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "donnees/foundation_json/base64.hpp"

namespace orvath::donnees {


void ecrire_champ_uuid(ObjetEnConstruction& objet, std::string_view cle,
                       const OctetsUuid& id) {
  ecrire_champ_texte(objet, cle, uuid_en_texte(id));
}

void inserer_uuid(ObjetEnConstruction& objet, std::string_view cle,
                  const std::optional<OctetsUuid>& id) {
  if (id) ecrire_champ_uuid(objet, cle, *id);
}

void ecrire_champ_liste_uuid(ObjetEnConstruction& objet, std::string_view cle,
                             std::span<const OctetsUuid> ids) {
  ecrire_champ_valeur(objet, cle, liste_uuid_en_textes(ids));
}

namespace {

std::expected<Valeur, ErreurJson> liste_de_reels(std::span<const double> reels) {
  for (double r : reels) {
    if (!std::isfinite(r)) return std::unexpected(ErreurJson::nombre_invalide());
  }
  Valeur::Liste liste;
  liste.reserve(reels.size());
  for (double r : reels) liste.push_back(Valeur::reel(r));
  return Valeur(std::move(liste));
}

}  // namespace

std::expected<void, ErreurJson> ecrire_champ_couleur(ObjetEnConstruction& objet,
                                                     std::span<const double> composantes) {
  auto liste = liste_de_reels(composantes);
  if (!liste) return std::unexpected(std::move(liste.error()));
  ecrire_champ_valeur(objet, "couleur", std::move(*liste));
  return {};
}

std::expected<void, ErreurJson> ecrire_champ_reels_optionnels(
    ObjetEnConstruction& objet, std::string_view cle, const std::optional<std::vector<double>>& reels) {
  if (!reels) return {};
  auto liste = liste_de_reels(*reels);
  if (!liste) return std::unexpected(std::move(liste.error()));
  ecrire_champ_valeur(objet, cle, std::move(*liste));
  return {};
}

Valeur liste_en_base64(std::span<const std::vector<std::uint8_t>> octets) {
  Valeur::Liste liste;
  liste.reserve(octets.size());
  for (const auto& o : octets) liste.push_back(Valeur(encoder_base64(o)));
  return Valeur(std::move(liste));
}

void ecrire_cle_uuid(const OctetsUuid& cle, Valeur::Liste& liste) {
  liste.push_back(Valeur(uuid_en_texte(cle)));
}

}  // namespace orvath::donnees
