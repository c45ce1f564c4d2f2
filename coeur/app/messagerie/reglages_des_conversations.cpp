#include "coeur/app/messagerie/reglages_des_conversations.hpp"

#include <algorithm>
#include <cmath>

#include "donnees/foundation_json/ecriture_de_champs.hpp"
#include "donnees/fichiers.hpp"
#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/lecture.hpp"

namespace orvath::coeur::messagerie {

using donnees::ErreurJson;
using donnees::OctetsUuid;
using donnees::StrategieDate;
using donnees::Valeur;

namespace {

constexpr StrategieDate strategie_du_fichier = StrategieDate::SecondesDepuis2001;
constexpr StrategieDate strategie_synchro = StrategieDate::MillisecondesDepuis1970;
constexpr donnees::OptionsEcriture options_d_ecriture{.cles_triees = true};

std::string texte_d_encodage(const ErreurJson& e) {
  return e.genre() == ErreurJson::Genre::NombreInvalide ? e.affichage() : e.message();
}

std::expected<std::string, std::string> encoder_fichier(const ListeDeReglages& liste) {
  Valeur::Liste plat;
  plat.reserve(liste.size() * 2);
  for (const auto& [id, r] : liste) {
    auto objet = ecrire_reglages_conversation(r, strategie_du_fichier);
    if (!objet) return std::unexpected(texte_d_encodage(objet.error()));
    donnees::ecrire_cle_uuid(id, plat);
    plat.push_back(std::move(*objet));
  }
  auto texte = donnees::ecrire_valeur_texte(Valeur(std::move(plat)), options_d_ecriture);
  if (!texte) return std::unexpected(texte_d_encodage(texte.error()));
  return std::move(*texte);
}

auto trouver(ListeDeReglages& liste, const OctetsUuid& id) {
  return std::find_if(liste.begin(), liste.end(), [&](const auto& p) { return p.first == id; });
}

void retirer(ListeDeReglages& liste, const OctetsUuid& id) {
  if (auto it = trouver(liste, id); it != liste.end()) liste.erase(it);
}

}  // namespace

std::expected<ListeDeReglages, ErreurJson> decoder_reglages_conversations(
    std::span<const std::uint8_t> octets) {
  auto valeur = donnees::lire_valeur_octets(octets);
  if (!valeur) return std::unexpected(std::move(valeur.error()));
  if (!valeur->est_liste()) return std::unexpected(donnees::erreur_de_type(*valeur, "une liste"));
  auto elements = valeur->liste();
  ListeDeReglages liste;
  for (std::size_t i = 0; i < elements.size(); i += 2) {
    auto id = donnees::uuid_de_valeur(std::move(elements[i]), strategie_du_fichier);
    if (!id) return std::unexpected(std::move(id.error()));
    if (i + 1 == elements.size()) {
      return std::unexpected(ErreurJson::lecture("dictionnaire à plat : une clé sans valeur"));
    }
    auto r = lire_reglages_conversation(std::move(elements[i + 1]), strategie_du_fichier);
    if (!r) return std::unexpected(std::move(r.error()));
    if (auto it = trouver(liste, *id); it != liste.end()) {
      it->second = std::move(*r);
    } else {
      liste.emplace_back(*id, std::move(*r));
    }
  }
  return liste;
}

std::expected<std::optional<ListeDeReglages>, std::string> charger_reglages_conversations(
    donnees::Magasin& magasin, const std::filesystem::path& chemin) {
  ListeDeReglages liste;
  bool decode = false;
  const auto genre = donnees::lire_document(
      magasin, chemin, [&](std::span<const std::uint8_t> octets) -> std::expected<void, std::string> {
        decode = true;
        auto l = decoder_reglages_conversations(octets);
        if (!l) return std::unexpected(l.error().message());
        liste = std::move(*l);
        return {};
      });
  switch (genre) {
    case donnees::LectureDeFichier::Genre::Absent:
      return std::nullopt;
    case donnees::LectureDeFichier::Genre::Contenu:
      return std::optional<ListeDeReglages>(std::move(liste));
    case donnees::LectureDeFichier::Genre::Echec:
      break;
  }
  // Set aside: it counts as empty. Still in place: as unreadable, so that
  // no write replaces it.
  if (decode && !donnees::existe(chemin)) return std::optional<ListeDeReglages>(ListeDeReglages{});
  return std::unexpected(donnees::nom_de_fichier(chemin) + " n'a pas pu être lu");
}

std::expected<void, std::string> enregistrer_reglages_conversations(
    donnees::Magasin& magasin, const std::filesystem::path& chemin, const ListeDeReglages& liste) {
  return donnees::ecrire_document(magasin, chemin, encoder_fichier(liste), false);
}

pont::EntreesDeDomaine exporter_reglages_conversations(const ReglagesDesConversations& reglages) {
  std::optional<ListeDeReglages> lue;
  const ListeDeReglages* liste = nullptr;
  if (reglages.liste) {
    liste = &*reglages.liste;
  } else {
    // Read for this call only: the state stays not loaded.
    auto l = charger_reglages_conversations(*reglages.magasin, reglages.chemin);
    if (l && *l) lue = std::move(**l);
    if (lue) liste = &*lue;
  }
  pont::EntreesDeDomaine entrees;
  if (liste == nullptr) return entrees;
  for (const auto& [id, r] : *liste) {
    auto objet = ecrire_reglages_conversation(r, strategie_synchro);
    if (!objet) continue;
    auto octets = donnees::ecrire_valeur_octets(*objet, options_d_ecriture);
    if (!octets) continue;
    entrees.insert_or_assign(donnees::uuid_en_texte(id), std::move(*octets));
  }
  return entrees;
}

void importer_reglages_conversations(ReglagesDesConversations& reglages,
                                     const pont::ChangementsRecus& changements) {
  if (!reglages.liste) {
    auto l = charger_reglages_conversations(*reglages.magasin, reglages.chemin);
    if (!l) return;  // an unreadable file is left untouched
    reglages.liste = *l ? std::move(**l) : ListeDeReglages{};
  }
  ListeDeReglages& liste = *reglages.liste;
  for (const auto& [cle, octets] : changements.contenus) {
    auto id = donnees::lire_uuid(cle);
    if (!id) continue;
    auto valeur = donnees::lire_valeur_octets(octets);
    if (!valeur) continue;
    auto r = lire_reglages_conversation(std::move(*valeur), strategie_synchro);
    if (!r) continue;
    auto it = trouver(liste, *id);
    if (!r->porte_un_reglage()) {
      if (it != liste.end()) liste.erase(it);
    } else if (it != liste.end()) {
      it->second = std::move(*r);
    } else {
      liste.emplace_back(*id, std::move(*r));
    }
  }
  for (const auto& cle : changements.supprimes) {
    if (auto id = donnees::lire_uuid(cle)) retirer(liste, *id);
  }
  (void)enregistrer_reglages_conversations(*reglages.magasin, reglages.chemin, liste);
}

std::optional<double> fin_de_sourdine(const std::optional<std::string>& duree, double maintenant) {
  if (!duree) return std::nullopt;
  if (*duree == "15m") return maintenant + 900;
  if (*duree == "1h") return maintenant + 3600;
  if (*duree == "8h") return maintenant + 28800;
  if (*duree == "24h") return maintenant + 86400;
  if (*duree == "toujours") return sourdine_sans_fin;
  return std::nullopt;
}

const ListeDeReglages& reglages_charges(ReglagesDesConversations& reglages) {
  if (!reglages.liste) {
    auto l = charger_reglages_conversations(*reglages.magasin, reglages.chemin);
    reglages.fichier_illisible = !l.has_value();
    reglages.liste = l && *l ? std::move(**l) : ListeDeReglages{};
  }
  return *reglages.liste;
}

std::optional<ReglagesConversation> reglages_de(ReglagesDesConversations& reglages, const OctetsUuid& id) {
  for (const auto& [cle, r] : reglages_charges(reglages)) {
    if (cle == id) return r;
  }
  return std::nullopt;
}

namespace {

template <class Changer>
bool changer_reglages(ReglagesDesConversations& reglages, const OctetsUuid& id, Changer changer) {
  reglages_charges(reglages);
  ListeDeReglages& liste = *reglages.liste;
  auto it = trouver(liste, id);
  const ReglagesConversation avant = it != liste.end() ? it->second : ReglagesConversation{};
  ReglagesConversation apres = avant;
  changer(apres);
  if (apres == avant) return false;
  if (!apres.porte_un_reglage()) {
    if (it != liste.end()) liste.erase(it);
  } else if (it != liste.end()) {
    it->second = apres;
  } else {
    liste.emplace_back(id, apres);
  }
  if (reglages.fichier_illisible && donnees::existe(reglages.chemin)) {
    reglages.magasin->ajouter_au_journal(donnees::nom_de_fichier(reglages.chemin) +
                                         " ne se lit pas : il n'est pas réécrit");
  } else {
    (void)enregistrer_reglages_conversations(*reglages.magasin, reglages.chemin, liste);
  }
  return true;
}

}  // namespace

bool epingler_conversation(ReglagesDesConversations& reglages, const OctetsUuid& id, bool oui, double maintenant) {
  return changer_reglages(reglages, id, [&](ReglagesConversation& r) {
    if (!oui) {
      r.epingle.reset();
    } else if (!r.epingle) {
      const double ms = std::floor((maintenant + 978307200.0) * 1000.0);
      r.epingle = ms / 1000.0 - 978307200.0;
    }
  });
}

bool couper_conversation(ReglagesDesConversations& reglages, const OctetsUuid& id, std::optional<double> fin) {
  return changer_reglages(reglages, id, [&](ReglagesConversation& r) {
    r.fin_de_sourdine = fin;
    if (!fin) r.mentions_coupees = false;
  });
}

bool couper_mentions(ReglagesDesConversations& reglages, const OctetsUuid& id, bool oui) {
  return changer_reglages(reglages, id, [&](ReglagesConversation& r) { r.mentions_coupees = oui; });
}

bool reglages_conversations_prets(const ReglagesDesConversations& reglages) {
  if (reglages.liste) return true;
  return charger_reglages_conversations(*reglages.magasin, reglages.chemin).has_value();
}

}  // namespace orvath::coeur::messagerie
