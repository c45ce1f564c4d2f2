#include "coeur/app/veyla/journal_proactif.hpp"

#include <array>
#include <unordered_set>

#include "donnees/foundation_json/ecriture_de_champs.hpp"
#include "donnees/foundation_json/lecture_de_champs.hpp"
#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"

namespace orvath::coeur::veyla {

using donnees::AccesObjet;
using donnees::ErreurJson;
using donnees::StrategieDate;
using donnees::Valeur;

namespace {

constexpr std::array<std::string_view, 3> noms_de_genre = {"event", "reminder", "fact"};

std::expected<GenreDAction, ErreurJson> champ_genre(AccesObjet& acces) {
  auto v = acces.prendre_en_attente();
  if (!v) return std::unexpected(std::move(v.error()));
  if (!v->est_texte()) return std::unexpected(donnees::erreur_de_type(*v, "une valeur d'énumération"));
  for (std::size_t i = 0; i < noms_de_genre.size(); ++i) {
    if (noms_de_genre[i] == v->texte()) return static_cast<GenreDAction>(i);
  }
  return std::unexpected(donnees::erreur_variante_inconnue(v->texte(), noms_de_genre));
}

std::expected<ActionProactive, ErreurJson> lire_action(Valeur valeur) {
  auto acces = donnees::acces_objet(std::move(valeur), StrategieDate::SecondesDepuis2001);
  if (!acces) return std::unexpected(std::move(acces.error()));
  ActionProactive a;
  bool id = false, kind = false, title = false, source = false, reference = false,
       created = false, undone = false;
  while (auto cle = acces->membre_suivant()) {
    const std::string_view k = *cle;
    if (k == "id") {
      ORVATH_LIRE_CHAMP(a.id, donnees::champ_uuid(*acces));
      id = true;
    } else if (k == "kind") {
      ORVATH_LIRE_CHAMP(a.kind, champ_genre(*acces));
      kind = true;
    } else if (k == "title") {
      ORVATH_LIRE_CHAMP(a.title, donnees::champ_texte(*acces));
      title = true;
    } else if (k == "date") {
      ORVATH_LIRE_CHAMP(a.date, donnees::champ_date_optionnelle(*acces));
    } else if (k == "source") {
      ORVATH_LIRE_CHAMP(a.source, donnees::champ_texte(*acces));
      source = true;
    } else if (k == "reference") {
      ORVATH_LIRE_CHAMP(a.reference, donnees::champ_texte(*acces));
      reference = true;
    } else if (k == "created") {
      ORVATH_LIRE_CHAMP(a.created, donnees::champ_date(*acces));
      created = true;
    } else if (k == "undone") {
      ORVATH_LIRE_CHAMP(a.undone, donnees::champ_booleen(*acces));
      undone = true;
    } else {
      acces->ignorer_en_attente();
    }
  }
  if (auto m = donnees::premier_champ_manquant({{"id", id},
                                               {"kind", kind},
                                               {"title", title},
                                               {"source", source},
                                               {"reference", reference},
                                               {"created", created},
                                               {"undone", undone}})) {
    return std::unexpected(std::move(*m));
  }
  return a;
}

struct Fichier {
  std::vector<ActionProactive> actions;
  std::vector<std::string> vus;
};

std::expected<Fichier, ErreurJson> lire_le_fichier(std::span<const std::uint8_t> octets) {
  auto valeur = donnees::lire_valeur_octets(octets);
  if (!valeur) return std::unexpected(std::move(valeur.error()));
  auto acces = donnees::acces_objet(std::move(*valeur), StrategieDate::SecondesDepuis2001);
  if (!acces) return std::unexpected(std::move(acces.error()));
  Fichier f;
  bool actions = false, vus = false;
  while (auto cle = acces->membre_suivant()) {
    if (*cle == "actions") {
      auto v = acces->prendre_en_attente();
      if (!v) return std::unexpected(std::move(v.error()));
      if (!v->est_liste()) return std::unexpected(donnees::erreur_de_type(*v, "une liste"));
      for (Valeur& e : v->liste()) {
        auto a = lire_action(std::move(e));
        if (!a) return std::unexpected(std::move(a.error()));
        f.actions.push_back(std::move(*a));
      }
      actions = true;
    } else if (*cle == "seen") {
      auto v = acces->prendre_en_attente();
      if (!v) return std::unexpected(std::move(v.error()));
      ORVATH_LIRE_CHAMP(f.vus, donnees::textes_de_valeur(std::move(*v)));
      vus = true;
    } else {
      acces->ignorer_en_attente();
    }
  }
  if (auto m = donnees::premier_champ_manquant({{"actions", actions}, {"seen", vus}})) {
    return std::unexpected(std::move(*m));
  }
  return f;
}

std::expected<std::string, std::string> encoder(const JournalProactif& j) {
  Valeur::Liste actions;
  actions.reserve(j.actions.size());
  for (const auto& a : j.actions) {
    donnees::ObjetEnConstruction o(StrategieDate::SecondesDepuis2001, std::nullopt, 8);
    donnees::ecrire_champ_uuid(o, "id", a.id);
    donnees::ecrire_champ_texte(o, "kind", noms_de_genre[static_cast<std::size_t>(a.kind)]);
    donnees::ecrire_champ_texte(o, "title", a.title);
    if (auto r = donnees::ecrire_champ_date_optionnelle(o, "date", a.date); !r) {
      return std::unexpected(r.error().message());
    }
    donnees::ecrire_champ_texte(o, "source", a.source);
    donnees::ecrire_champ_texte(o, "reference", a.reference);
    if (auto r = donnees::ecrire_champ_date(o, "created", a.created); !r) {
      return std::unexpected(r.error().message());
    }
    donnees::ecrire_champ_booleen(o, "undone", a.undone);
    actions.push_back(donnees::terminer_variante_structure(std::move(o)));
  }
  donnees::ObjetEnConstruction o(StrategieDate::SecondesDepuis2001, std::nullopt, 2);
  donnees::ecrire_champ_valeur(o, "actions", Valeur(std::move(actions)));
  donnees::ecrire_champ_valeur(o, "seen", donnees::ecrire_liste_de_textes(j.vus));
  auto texte = donnees::ecrire_valeur_texte(donnees::terminer_variante_structure(std::move(o)));
  if (!texte) return std::unexpected(texte.error().message());
  return *texte;
}

}  // namespace

std::vector<ActionProactive> copier_actions(const std::vector<ActionProactive>& actions) {
  return actions;
}

std::expected<void, std::string> charger_journal_actions(JournalProactif& journal) {
  Fichier fichier;
  bool lu = false;
  const auto genre = donnees::lire_document(
      *journal.magasin, journal.chemin,
      [&](std::span<const std::uint8_t> octets) -> std::expected<void, std::string> {
        lu = true;
        auto f = lire_le_fichier(octets);
        if (!f) return std::unexpected(f.error().message());
        fichier = std::move(*f);
        return {};
      });
  if (genre == donnees::LectureDeFichier::Genre::Echec && !lu) {
    return std::unexpected(
        donnees::nom_de_fichier(journal.chemin) + " n'a pas pu être lu");
  }
  // A file that did not decode was set aside and counts as empty.
  if (genre != donnees::LectureDeFichier::Genre::Contenu) fichier = {};

  std::unordered_set<std::string> ids;
  for (const auto& a : journal.actions) ids.emplace(a.id.begin(), a.id.end());
  for (auto& a : fichier.actions) {
    if (ids.emplace(a.id.begin(), a.id.end()).second) journal.actions.push_back(std::move(a));
  }
  if (journal.actions.size() > actions_gardees) journal.actions.resize(actions_gardees);

  std::unordered_set<std::string> en_memoire(journal.vus.begin(), journal.vus.end());
  std::vector<std::string> vus;
  vus.reserve(fichier.vus.size() + journal.vus.size());
  for (auto& v : fichier.vus) {
    if (!en_memoire.contains(v)) vus.push_back(std::move(v));
  }
  for (auto& v : journal.vus) vus.push_back(std::move(v));
  if (vus.size() > cles_vues_gardees) {
    vus.erase(vus.begin(), vus.end() - static_cast<std::ptrdiff_t>(cles_vues_gardees));
  }
  journal.vus = std::move(vus);
  journal.charge = true;
  return {};
}

std::expected<void, std::string> ecrire_journal_actions(JournalProactif& journal) {
  if (!journal.charge) {
    // An existing file that cannot be read is never replaced.
    if (!charger_journal_actions(journal)) return {};
  }
  return donnees::ecrire_document(*journal.magasin, journal.chemin, encoder(journal), false);
}

std::expected<void, std::string> ajouter_action_proactive(JournalProactif& journal,
                                                          ActionProactive action) {
  journal.actions.insert(journal.actions.begin(), std::move(action));
  if (journal.actions.size() > actions_gardees) journal.actions.resize(actions_gardees);
  return ecrire_journal_actions(journal);
}

}  // namespace orvath::coeur::veyla
