#include "donnees/foundation_json/objet_en_construction.hpp"

#include <cmath>

#include "donnees/foundation_json/base64.hpp"

namespace orvath::donnees {

namespace {

void ajouter(ObjetEnConstruction& o, std::string_view cle, Valeur v) {
  o.membres.push_back(EntreeObjet{std::string(cle), std::move(v)});
}

}  // namespace

Valeur terminer_variante_structure(ObjetEnConstruction objet) {
  Valeur v(std::move(objet.membres));
  if (!objet.variante) return v;
  return envelopper_variante(*objet.variante, std::move(v));
}

void ecrire_champ_texte(ObjetEnConstruction& o, std::string_view cle, std::string_view texte) {
  ajouter(o, cle, Valeur(std::string(texte)));
}

void ecrire_champ_texte_optionnel(ObjetEnConstruction& o, std::string_view cle,
                                  const std::optional<std::string>& texte) {
  if (texte) ecrire_champ_texte(o, cle, *texte);
}

void ecrire_champ_octets(ObjetEnConstruction& o, std::string_view cle,
                         std::span<const std::uint8_t> octets) {
  ajouter(o, cle, Valeur(encoder_base64(octets)));
}

void ecrire_champ_octets_optionnel(ObjetEnConstruction& o, std::string_view cle,
                                   const std::optional<std::vector<std::uint8_t>>& octets) {
  if (octets) ecrire_champ_octets(o, cle, *octets);
}

void ecrire_champ_entier(ObjetEnConstruction& o, std::string_view cle, std::int64_t n) {
  ajouter(o, cle, Valeur::entier(n));
}

void ecrire_champ_booleen(ObjetEnConstruction& o, std::string_view cle, bool b) {
  ajouter(o, cle, Valeur(b));
}

void ecrire_champ_booleen_optionnel(ObjetEnConstruction& o, std::string_view cle,
                                    std::optional<bool> b) {
  if (b) ecrire_champ_booleen(o, cle, *b);
}

std::expected<void, ErreurJson> ecrire_champ_date(ObjetEnConstruction& o, std::string_view cle,
                                                  double date) {
  if (!std::isfinite(date)) return std::unexpected(ErreurJson::nombre_invalide());
  auto v = date_en_valeur(o.strategie, date);
  if (!v) return std::unexpected(std::move(v.error()));
  ajouter(o, cle, std::move(*v));
  return {};
}

std::expected<void, ErreurJson> ecrire_champ_date_optionnelle(ObjetEnConstruction& o,
                                                              std::string_view cle,
                                                              std::optional<double> date) {
  if (!date) return {};
  return ecrire_champ_date(o, cle, *date);
}

void ecrire_champ_liste_de_textes_optionnelle(
    ObjetEnConstruction& o, std::string_view cle,
    const std::optional<std::vector<std::string>>& textes) {
  if (textes) ajouter(o, cle, ecrire_liste_de_textes(*textes));
}

void ecrire_champ_valeur(ObjetEnConstruction& o, std::string_view cle, Valeur valeur) {
  ajouter(o, cle, std::move(valeur));
}

void ecrire_cle(ObjetEnConstruction& o, std::string_view cle) {
  o.cle_en_attente = std::string(cle);
}

std::expected<void, ErreurJson> ecrire_valeur_pour_cle(ObjetEnConstruction& o, Valeur valeur) {
  if (!o.cle_en_attente) return std::unexpected(ErreurJson::ecriture("valeur sans clé"));
  o.membres.push_back(EntreeObjet{std::move(*o.cle_en_attente), std::move(valeur)});
  o.cle_en_attente.reset();
  return {};
}

Valeur ecrire_liste_de_textes(std::span<const std::string> textes) {
  Valeur::Liste l;
  l.reserve(textes.size());
  for (const auto& t : textes) l.emplace_back(t);
  return Valeur(std::move(l));
}

Valeur valeur_de_textes(std::span<const std::string> textes) {
  return ecrire_liste_de_textes(textes);
}

Valeur liste_uuid_en_textes(std::span<const OctetsUuid> uuids) {
  Valeur::Liste l;
  l.reserve(uuids.size());
  for (const auto& u : uuids) l.emplace_back(uuid_en_texte(u));
  return Valeur(std::move(l));
}

Valeur ecrire_dictionnaire_entiers(std::span<const std::pair<std::string, std::int64_t>> paires) {
  Valeur::Objet o;
  o.reserve(paires.size());
  for (const auto& [nom, n] : paires) o.push_back(EntreeObjet{nom, Valeur::entier(n)});
  return Valeur(std::move(o));
}

void ajouter_element_octets(Valeur::Liste& liste, std::span<const std::uint8_t> octets) {
  liste.emplace_back(encoder_base64(octets));
}

}  // namespace orvath::donnees
