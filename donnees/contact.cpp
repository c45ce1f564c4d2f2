#include "donnees/contact.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"

namespace orvath::donnees {

namespace {

using Octets = Contact::Octets;

std::expected<std::optional<Octets>, ErreurJson> octets_optionnels(AccesObjet& acces) {
  auto v = acces.prendre_en_attente();
  if (!v) return std::unexpected(v.error());
  if (v->est_nul()) return std::optional<Octets>{};
  auto o = champ_octets(std::move(*v), acces.strategie());
  if (!o) return std::unexpected(o.error());
  return std::optional<Octets>(std::move(*o));
}

// An optional 16-byte identifier written as its UUID text.
std::expected<std::optional<Octets>, ErreurJson> uuid_optionnel(AccesObjet& acces) {
  auto v = acces.prendre_en_attente();
  if (!v) return std::unexpected(v.error());
  if (v->est_nul()) return std::optional<Octets>{};
  auto id = uuid_de_valeur(std::move(*v), acces.strategie());
  if (!id) return std::unexpected(id.error());
  return std::optional<Octets>(Octets(id->begin(), id->end()));
}

void ecrire_uuid_optionnel(ObjetEnConstruction& o, std::string_view cle, const std::optional<Octets>& id) {
  if (!id || id->size() != 16) return;
  OctetsUuid u;
  std::copy(id->begin(), id->end(), u.begin());
  ecrire_champ_texte(o, cle, uuid_en_texte(u));
}

template <typename T>
std::expected<void, ErreurJson> dans(T& cible, std::expected<T, ErreurJson> lu) {
  if (!lu) return std::unexpected(lu.error());
  cible = std::move(*lu);
  return {};
}

constexpr std::array<std::string_view, 18> noms = {
    "identity",       "devices",           "name",          "company",
    "nickname",       "tokenToThem",       "tokenFromThem", "verified",
    "checkCode",      "checkExchange",     "checkSecret",   "myConfirmation",
    "theirConfirmation", "added",          "legacyUser",    "legacyConversation",
    "communityPerson", "hidesMyName",
};
// identity, devices, name, tokenToThem, tokenFromThem, verified, added.
constexpr std::array<std::size_t, 7> requis = {0, 1, 2, 5, 6, 7, 13};

}  // namespace

std::expected<Contact, ErreurJson> lire_contact(Valeur valeur, StrategieDate strategie) {
  auto acces = acces_objet(std::move(valeur), strategie);
  if (!acces) return std::unexpected(acces.error());
  Contact c;
  std::array<bool, noms.size()> vus{};
  while (auto cle = acces->membre_suivant()) {
    const auto trouve = std::find(noms.begin(), noms.end(), *cle);
    if (trouve == noms.end()) {
      acces->ignorer_en_attente();
      continue;
    }
    const auto rang = static_cast<std::size_t>(trouve - noms.begin());
    std::expected<void, ErreurJson> lu;
    switch (rang) {
      case 0: lu = dans(c.identity, champ_octets(*acces)); break;
      case 1: {
        auto v = acces->prendre_en_attente();
        if (!v) return std::unexpected(v.error());
        lu = dans(c.devices, lire_cles_publiques(std::move(*v), strategie));
        break;
      }
      case 2: lu = dans(c.name, champ_texte(*acces)); break;
      case 3: lu = dans(c.company, champ_texte_optionnel(*acces)); break;
      case 4: lu = dans(c.nickname, champ_texte_optionnel(*acces)); break;
      case 5: lu = dans(c.tokenToThem, champ_octets(*acces)); break;
      case 6: lu = dans(c.tokenFromThem, champ_octets(*acces)); break;
      case 7: lu = dans(c.verified, champ_booleen(*acces)); break;
      case 8: lu = dans(c.checkCode, champ_texte_optionnel(*acces)); break;
      case 9: lu = dans(c.checkExchange, octets_optionnels(*acces)); break;
      case 10: lu = dans(c.checkSecret, octets_optionnels(*acces)); break;
      case 11: lu = dans(c.myConfirmation, champ_texte_optionnel(*acces)); break;
      case 12: lu = dans(c.theirConfirmation, champ_texte_optionnel(*acces)); break;
      case 13: lu = dans(c.added, champ_date(*acces)); break;
      case 14: lu = dans(c.legacyUser, uuid_optionnel(*acces)); break;
      case 15: lu = dans(c.legacyConversation, uuid_optionnel(*acces)); break;
      case 16: lu = dans(c.communityPerson, octets_optionnels(*acces)); break;
      default: lu = dans(c.hidesMyName, champ_booleen_optionnel(*acces)); break;
    }
    if (!lu) return std::unexpected(lu.error());
    vus[rang] = true;
  }
  for (std::size_t r : requis) {
    if (!vus[r]) return std::unexpected(erreur_champ_manquant(noms[r]));
  }
  return c;
}

std::expected<Valeur, ErreurJson> ecrire_contact(const Contact& c, StrategieDate strategie) {
  ObjetEnConstruction o(strategie, std::nullopt, noms.size());
  ecrire_champ_octets(o, "identity", c.identity);
  ecrire_champ_valeur(o, "devices", ecrire_cles_publiques(c.devices));
  ecrire_champ_texte(o, "name", c.name);
  ecrire_champ_texte_optionnel(o, "company", c.company);
  ecrire_champ_texte_optionnel(o, "nickname", c.nickname);
  ecrire_champ_octets(o, "tokenToThem", c.tokenToThem);
  ecrire_champ_octets(o, "tokenFromThem", c.tokenFromThem);
  ecrire_champ_booleen(o, "verified", c.verified);
  ecrire_champ_texte_optionnel(o, "checkCode", c.checkCode);
  ecrire_champ_octets_optionnel(o, "checkExchange", c.checkExchange);
  ecrire_champ_octets_optionnel(o, "checkSecret", c.checkSecret);
  ecrire_champ_texte_optionnel(o, "myConfirmation", c.myConfirmation);
  ecrire_champ_texte_optionnel(o, "theirConfirmation", c.theirConfirmation);
  if (auto d = ecrire_champ_date(o, "added", c.added); !d) return std::unexpected(d.error());
  ecrire_uuid_optionnel(o, "legacyUser", c.legacyUser);
  ecrire_uuid_optionnel(o, "legacyConversation", c.legacyConversation);
  ecrire_champ_octets_optionnel(o, "communityPerson", c.communityPerson);
  ecrire_champ_booleen_optionnel(o, "hidesMyName", c.hidesMyName);
  return terminer_variante_structure(std::move(o));
}

}  // namespace orvath::donnees
