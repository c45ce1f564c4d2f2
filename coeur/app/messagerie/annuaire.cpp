#include "coeur/app/messagerie/annuaire.hpp"

#include <algorithm>
#include <array>

#include "donnees/foundation_json/ecriture_de_champs.hpp"
#include "donnees/foundation_json/lecture_de_champs.hpp"
#include "coeur/messagerie/dictionnaire_a_plat.hpp"
#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"

namespace orvath::coeur::messagerie {

using donnees::AccesObjet;
using donnees::ErreurJson;
using donnees::ObjetEnConstruction;
using donnees::StrategieDate;
using donnees::Valeur;

// Declares `nom` with the value of `expression` (a std::expected), or
// returns its error.
#define DECLARER(nom, expression)                                   \
  auto nom##_lu = (expression);                                     \
  if (!nom##_lu) return std::unexpected(std::move(nom##_lu.error())); \
  auto nom = std::move(*nom##_lu)

namespace {

constexpr StrategieDate strategie = StrategieDate::SecondesDepuis2001;

bool memes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// --- Writing ---------------------------------------------------------------------

Valeur carte_en_valeur(const CarteDuCompte& c) {
  ObjetEnConstruction o(strategie, std::nullopt, 4);
  donnees::ecrire_champ_texte(o, "firstName", c.firstName);
  donnees::ecrire_champ_texte(o, "lastName", c.lastName);
  donnees::ecrire_champ_octets_optionnel(o, "photo", c.photo);
  donnees::ecrire_champ_texte_optionnel(o, "company", c.company);
  return donnees::terminer_variante_structure(std::move(o));
}

std::expected<Valeur, ErreurJson> dates_par_texte(const std::vector<std::pair<std::string, double>>& paires) {
  ObjetEnConstruction o(strategie, std::nullopt, paires.size());
  for (const auto& [texte, date] : paires) {
    auto valeur = donnees::date_en_valeur(strategie, date);
    if (!valeur) return std::unexpected(std::move(valeur.error()));
    donnees::ecrire_cle(o, texte);
    ORVATH_ESSAYER(donnees::ecrire_valeur_pour_cle(o, std::move(*valeur)));
  }
  return donnees::terminer_variante_structure(std::move(o));
}

std::expected<Valeur, ErreurJson> groupe_en_valeur(const EntreeDeGroupe& g) {
  ObjetEnConstruction o(strategie, std::nullopt, 7);
  ObjetEnConstruction signe(strategie, std::nullopt, 4);
  donnees::ecrire_champ_octets(signe, "state", g.signe.state);
  donnees::ecrire_champ_octets(signe, "signer", g.signe.signer);
  donnees::ecrire_champ_octets(signe, "classical", g.signe.classical);
  donnees::ecrire_champ_octets(signe, "quantum", g.signe.quantum);
  donnees::ecrire_champ_valeur(o, "signed", donnees::terminer_variante_structure(std::move(signe)));
  donnees::ecrire_champ_valeur(o, "invited", donnees::liste_en_base64(g.invited));
  donnees::ecrire_champ_booleen(o, "left", g.left);
  donnees::ecrire_champ_booleen(o, "pending", g.pending);
  donnees::ecrire_champ_octets_optionnel(o, "inviter", g.inviter);
  for (const auto& [cle, dates] : {std::pair{"memberSince", &g.memberSince}, std::pair{"invitedSince", &g.invitedSince}}) {
    if (!*dates) continue;
    auto valeur = dates_par_texte(**dates);
    if (!valeur) return std::unexpected(std::move(valeur.error()));
    donnees::ecrire_champ_valeur(o, cle, std::move(*valeur));
  }
  return donnees::terminer_variante_structure(std::move(o));
}

Valeur paires_en_valeur(const PairesDOctets& paires) {
  Valeur::Liste liste;
  liste.reserve(paires.size() * 2);
  for (const auto& [cle, valeur] : paires) {
    donnees::ajouter_element_octets(liste, cle);
    donnees::ajouter_element_octets(liste, valeur);
  }
  return Valeur(std::move(liste));
}

Valeur entiers_en_valeur(const std::vector<std::pair<Octets, std::int64_t>>& paires) {
  Valeur::Liste liste;
  liste.reserve(paires.size() * 2);
  for (const auto& [cle, n] : paires) {
    donnees::ajouter_element_octets(liste, cle);
    liste.push_back(Valeur(donnees::Nombre::entier(n)));
  }
  return Valeur(std::move(liste));
}

// --- Reading ---------------------------------------------------------------------------

std::expected<Valeur, ErreurJson> prendre(AccesObjet& acces) { return acces.prendre_en_attente(); }

std::expected<std::optional<Octets>, ErreurJson> octets_optionnels(AccesObjet& acces) {
  DECLARER(v, prendre(acces));
  if (v.est_nul()) return std::optional<Octets>{};
  auto o = donnees::champ_octets(std::move(v), acces.strategie());
  if (!o) return std::unexpected(std::move(o.error()));
  return std::optional<Octets>(std::move(*o));
}

std::expected<CarteDuCompte, ErreurJson> lire_carte(Valeur valeur) {
  auto acces = donnees::acces_objet(std::move(valeur), strategie);
  if (!acces) return std::unexpected(std::move(acces.error()));
  CarteDuCompte c;
  bool prenom = false, nom = false;
  while (auto cle = acces->membre_suivant()) {
    if (*cle == "firstName") {
      ORVATH_LIRE_CHAMP(c.firstName, donnees::champ_texte(*acces));
      prenom = true;
    } else if (*cle == "lastName") {
      ORVATH_LIRE_CHAMP(c.lastName, donnees::champ_texte(*acces));
      nom = true;
    } else if (*cle == "photo") {
      ORVATH_LIRE_CHAMP(c.photo, octets_optionnels(*acces));
    } else if (*cle == "company") {
      ORVATH_LIRE_CHAMP(c.company, donnees::champ_texte_optionnel(*acces));
    } else {
      acces->ignorer_en_attente();
    }
  }
  if (auto m = donnees::premier_champ_manquant({{"firstName", prenom}, {"lastName", nom}})) return std::unexpected(*m);
  return c;
}

std::expected<std::optional<std::vector<std::pair<std::string, double>>>, ErreurJson> lire_dates_par_texte(
    AccesObjet& acces) {
  DECLARER(v, prendre(acces));
  if (v.est_nul()) return std::optional<std::vector<std::pair<std::string, double>>>{};
  auto interieur = donnees::acces_objet(std::move(v), strategie);
  if (!interieur) return std::unexpected(std::move(interieur.error()));
  std::vector<std::pair<std::string, double>> paires;
  while (auto cle = interieur->membre_suivant()) {
    std::string texte(*cle);
    DECLARER(date, donnees::champ_date(*interieur));
    paires.emplace_back(std::move(texte), date);
  }
  return std::optional(std::move(paires));
}

std::expected<GroupeSigne, ErreurJson> lire_groupe_signe(Valeur valeur) {
  auto acces = donnees::acces_objet(std::move(valeur), strategie);
  if (!acces) return std::unexpected(std::move(acces.error()));
  GroupeSigne g;
  std::array<bool, 4> vus{};
  while (auto cle = acces->membre_suivant()) {
    Octets* champ = *cle == "state" ? &g.state : *cle == "signer" ? &g.signer
                  : *cle == "classical" ? &g.classical : *cle == "quantum" ? &g.quantum : nullptr;
    if (!champ) {
      acces->ignorer_en_attente();
      continue;
    }
    ORVATH_LIRE_CHAMP(*champ, donnees::champ_octets(*acces));
    vus[static_cast<std::size_t>(champ == &g.state ? 0 : champ == &g.signer ? 1 : champ == &g.classical ? 2 : 3)] = true;
  }
  if (auto m = donnees::premier_champ_manquant(
          {{"state", vus[0]}, {"signer", vus[1]}, {"classical", vus[2]}, {"quantum", vus[3]}})) {
    return std::unexpected(*m);
  }
  return g;
}

std::expected<EntreeDeGroupe, ErreurJson> lire_entree_de_groupe(Valeur valeur) {
  auto acces = donnees::acces_objet(std::move(valeur), strategie);
  if (!acces) return std::unexpected(std::move(acces.error()));
  EntreeDeGroupe g;
  bool signe = false, invites = false, en_attente = false;
  while (auto cle = acces->membre_suivant()) {
    const std::string_view k = *cle;
    if (k == "signed") {
      DECLARER(v, prendre(*acces));
      ORVATH_LIRE_CHAMP(g.signe, lire_groupe_signe(std::move(v)));
      signe = true;
    } else if (k == "invited") {
      ORVATH_LIRE_CHAMP(g.invited, donnees::champ_liste_d_octets(*acces));
      invites = true;
    } else if (k == "left") {
      ORVATH_LIRE_CHAMP(g.left, donnees::champ_booleen(*acces));
    } else if (k == "pending") {
      ORVATH_LIRE_CHAMP(g.pending, donnees::champ_booleen(*acces));
      en_attente = true;
    } else if (k == "inviter") {
      ORVATH_LIRE_CHAMP(g.inviter, octets_optionnels(*acces));
    } else if (k == "memberSince") {
      ORVATH_LIRE_CHAMP(g.memberSince, lire_dates_par_texte(*acces));
    } else if (k == "invitedSince") {
      ORVATH_LIRE_CHAMP(g.invitedSince, lire_dates_par_texte(*acces));
    } else {
      acces->ignorer_en_attente();
    }
  }
  if (auto m = donnees::premier_champ_manquant({{"signed", signe}, {"invited", invites}, {"pending", en_attente}})) {
    return std::unexpected(*m);
  }
  return g;
}

template <class V, class Lire>
std::expected<std::vector<std::pair<Octets, V>>, ErreurJson> paires_de(Valeur v, Lire&& lire_valeur) {
  auto plate = a_plat::liste_plate(v);
  if (!plate) return std::unexpected(std::move(plate.error()));
  std::vector<std::pair<Octets, V>> paires;
  paires.reserve(plate->size() / 2);
  for (std::size_t i = 0; i < plate->size(); i += 2) {
    DECLARER(cle, donnees::champ_octets(std::move((*plate)[i]), strategie));
    DECLARER(valeur, lire_valeur(std::move((*plate)[i + 1])));
    paires.emplace_back(std::move(cle), std::move(valeur));
  }
  return paires;
}

template <class V, class Lire>
std::expected<std::vector<std::pair<Octets, V>>, ErreurJson> lire_paires(AccesObjet& acces, Lire&& lire_valeur) {
  DECLARER(v, prendre(acces));
  return paires_de<V>(std::move(v), lire_valeur);
}

std::expected<Octets, ErreurJson> octets_de(Valeur v) { return donnees::champ_octets(std::move(v), strategie); }
std::expected<std::int64_t, ErreurJson> entier_de(Valeur v) { return donnees::lire_entier(std::move(v), strategie); }
std::expected<ListeDeCles, ErreurJson> cles_de(Valeur v) { return donnees::lire_cles_publiques(std::move(v), strategie); }

std::expected<Annuaire, ErreurJson> lire_annuaire(AccesObjet& acces) {
  Annuaire a;
  bool appareils = false, carte = false;
  while (auto cle = acces.membre_suivant()) {
    const std::string_view k = *cle;
    if (k == "v") {
      ORVATH_LIRE_CHAMP(a.v, donnees::champ_entier(acces));
    } else if (k == "devices") {
      DECLARER(v, prendre(acces));
      ORVATH_LIRE_CHAMP(a.devices, cles_de(std::move(v)));
      appareils = true;
    } else if (k == "card") {
      DECLARER(v, prendre(acces));
      ORVATH_LIRE_CHAMP(a.card, lire_carte(std::move(v)));
      carte = true;
    } else if (k == "contacts" || k == "groups") {
      DECLARER(v, prendre(acces));
      if (!v.est_liste()) return std::unexpected(donnees::erreur_de_type(v, "une liste"));
      for (Valeur& element : v.liste()) {
        if (k == "contacts") {
          DECLARER(contact, donnees::lire_contact(std::move(element), strategie));
          a.contacts.push_back(std::move(contact));
        } else {
          DECLARER(groupe, lire_entree_de_groupe(std::move(element)));
          a.groups.push_back(std::move(groupe));
        }
      }
    } else if (k == "blocked") {
      ORVATH_LIRE_CHAMP(a.blocked, donnees::champ_liste_d_octets(acces));
    } else if (k == "selfToken") {
      ORVATH_LIRE_CHAMP(a.selfToken, octets_optionnels(acces));
    } else if (k == "groupToken") {
      ORVATH_LIRE_CHAMP(a.groupToken, octets_optionnels(acces));
    } else if (k == "peerDevices") {
      ORVATH_LIRE_CHAMP(a.peerDevices, lire_paires<ListeDeCles>(acces, cles_de));
    } else if (k == "legacyUser") {
      DECLARER(v, prendre(acces));
      if (!v.est_nul()) {
        ORVATH_LIRE_CHAMP(a.legacyUser, donnees::uuid_de_valeur(std::move(v), strategie));
      }
    } else if (k == "blockedPeople") {
      ORVATH_LIRE_CHAMP(a.blockedPeople, donnees::champ_liste_d_octets(acces));
    } else if (k == "peerTokens" || k == "peerPhotos" || k == "peerThemes") {
      DECLARER(paires, lire_paires<Octets>(acces, octets_de));
      (k == "peerTokens" ? a.peerTokens : k == "peerPhotos" ? a.peerPhotos : a.peerThemes) = std::move(paires);
    } else if (k == "deviceTags") {
      DECLARER(v, prendre(acces));
      if (v.est_nul()) continue;
      ORVATH_LIRE_CHAMP(a.deviceTags, paires_de<Octets>(std::move(v), octets_de));
    } else if (k == "removedDevices") {
      ORVATH_LIRE_CHAMP(a.removedDevices, donnees::champ_liste_d_octets(acces));
    } else if (k == "deleted") {
      ORVATH_LIRE_CHAMP(a.deleted, donnees::champ_booleen(acces));
    } else if (k == "activity" || k == "removedContacts") {
      DECLARER(paires, lire_paires<std::int64_t>(acces, entier_de));
      (k == "activity" ? a.activity : a.removedContacts) = std::move(paires);
    } else if (k == "stamps") {
      ORVATH_LIRE_CHAMP(a.stamps, donnees::champ_dictionnaire_entiers(acces));
    } else if (k == "primaryDevice") {
      ORVATH_LIRE_CHAMP(a.primaryDevice, octets_optionnels(acces));
    } else {
      acces.ignorer_en_attente();
    }
  }
  if (auto m = donnees::premier_champ_manquant({{"devices", appareils}, {"card", carte}})) return std::unexpected(*m);
  return a;
}

}  // namespace

const Octets* valeur_de_paire(const PairesDOctets& paires, std::span<const std::uint8_t> cle) {
  for (const auto& [k, v] : paires) {
    if (memes(k, cle)) return &v;
  }
  return nullptr;
}

void definir_paire(PairesDOctets& paires, Octets cle, Octets valeur) {
  for (auto& [k, v] : paires) {
    if (memes(k, cle)) {
      v = std::move(valeur);
      return;
    }
  }
  paires.emplace_back(std::move(cle), std::move(valeur));
}

void retirer_paire(PairesDOctets& paires, std::span<const std::uint8_t> cle) {
  std::erase_if(paires, [&](const auto& p) { return memes(p.first, cle); });
}

std::expected<std::string, ErreurJson> ecrire_annuaire(const Annuaire& a) {
  ObjetEnConstruction o(strategie, std::nullopt, a.primaryDevice ? 21 : 20);
  donnees::ecrire_champ_entier(o, "v", a.v);
  donnees::ecrire_champ_valeur(o, "devices", donnees::ecrire_cles_publiques(a.devices));
  donnees::ecrire_champ_valeur(o, "card", carte_en_valeur(a.card));
  Valeur::Liste contacts;
  contacts.reserve(a.contacts.size());
  for (const Contact& c : a.contacts) {
    auto v = donnees::ecrire_contact(c, strategie);
    if (!v) return std::unexpected(std::move(v.error()));
    contacts.push_back(std::move(*v));
  }
  donnees::ecrire_champ_valeur(o, "contacts", Valeur(std::move(contacts)));
  donnees::ecrire_champ_valeur(o, "blocked", donnees::liste_en_base64(a.blocked));
  donnees::ecrire_champ_octets_optionnel(o, "selfToken", a.selfToken);
  Valeur::Liste groupes;
  for (const EntreeDeGroupe& g : a.groups) {
    auto v = groupe_en_valeur(g);
    if (!v) return std::unexpected(std::move(v.error()));
    groupes.push_back(std::move(*v));
  }
  donnees::ecrire_champ_valeur(o, "groups", Valeur(std::move(groupes)));
  donnees::ecrire_champ_octets_optionnel(o, "groupToken", a.groupToken);
  Valeur::Liste pairs;
  for (const auto& [cle, cles] : a.peerDevices) {
    donnees::ajouter_element_octets(pairs, cle);
    pairs.push_back(donnees::ecrire_cles_publiques(cles));
  }
  donnees::ecrire_champ_valeur(o, "peerDevices", Valeur(std::move(pairs)));
  donnees::inserer_uuid(o, "legacyUser", a.legacyUser);
  donnees::ecrire_champ_valeur(o, "blockedPeople", donnees::liste_en_base64(a.blockedPeople));
  donnees::ecrire_champ_valeur(o, "peerTokens", paires_en_valeur(a.peerTokens));
  donnees::ecrire_champ_valeur(o, "peerPhotos", paires_en_valeur(a.peerPhotos));
  donnees::ecrire_champ_valeur(o, "peerThemes", paires_en_valeur(a.peerThemes));
  if (a.deviceTags) donnees::ecrire_champ_valeur(o, "deviceTags", paires_en_valeur(*a.deviceTags));
  donnees::ecrire_champ_valeur(o, "removedDevices", donnees::liste_en_base64(a.removedDevices));
  donnees::ecrire_champ_booleen(o, "deleted", a.deleted);
  donnees::ecrire_champ_valeur(o, "activity", entiers_en_valeur(a.activity));
  donnees::ecrire_champ_valeur(o, "stamps", donnees::ecrire_dictionnaire_entiers(a.stamps));
  donnees::ecrire_champ_valeur(o, "removedContacts", entiers_en_valeur(a.removedContacts));
  donnees::ecrire_champ_octets_optionnel(o, "primaryDevice", a.primaryDevice);
  return donnees::ecrire_valeur_texte(donnees::terminer_variante_structure(std::move(o)));
}

std::expected<Annuaire, ErreurJson> lire_enregistrement(std::span<const std::uint8_t> octets) {
  auto valeur = donnees::lire_valeur_octets(octets);
  if (!valeur) return std::unexpected(std::move(valeur.error()));
  auto acces = donnees::acces_objet(std::move(*valeur), strategie);
  if (!acces) return std::unexpected(std::move(acces.error()));
  return lire_annuaire(*acces);
}

}  // namespace orvath::coeur::messagerie
