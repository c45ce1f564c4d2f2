#include "coeur/app/claude_code/historique_claude.hpp"

#include <algorithm>

#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"

namespace orvath::coeur::claude_code {

namespace {

using donnees::ErreurJson;

struct Issue {
  IssueDeDemande issue;
  std::string_view texte;
  std::string_view libelle;
};

constexpr Issue issues[] = {
    {IssueDeDemande::AutoAllowed, "autoAllowed", "Autorisé automatiquement"},
    {IssueDeDemande::Allowed, "allowed", "Autorisé"},
    {IssueDeDemande::Denied, "denied", "Refusé"},
    {IssueDeDemande::Returned, "returned", "Sans réponse : renvoyé à Claude Code"},
    {IssueDeDemande::SettledElsewhere, "settledElsewhere", "Réglé dans Claude Code"},
    {IssueDeDemande::Ran, "ran", "Lancé par Claude"},
};

constexpr std::string_view textes_des_issues[] = {"autoAllowed", "allowed", "denied",
                                                  "returned",    "settledElsewhere", "ran"};

std::expected<std::optional<std::string>, ErreurJson> texte_ou_nul(donnees::AccesObjet& acces) {
  return donnees::champ_texte_optionnel(acces);
}

std::expected<EntreeHistorique, ErreurJson> lire_entree(donnees::Valeur valeur) {
  auto acces = donnees::acces_objet(std::move(valeur), donnees::StrategieDate::SecondesDepuis2001);
  if (!acces) return std::unexpected(acces.error());
  EntreeHistorique e;
  bool id = false, date = false, session = false, cwd = false, outil = false, detail = false, issue = false;
  while (auto cle = acces->membre_suivant()) {
    if (*cle == "id") {
      auto v = donnees::champ_uuid(*acces);
      if (!v) return std::unexpected(v.error());
      e.id = *v;
      id = true;
    } else if (*cle == "date") {
      auto v = donnees::champ_date(*acces);
      if (!v) return std::unexpected(v.error());
      e.date = *v;
      date = true;
    } else if (*cle == "sessionID" || *cle == "cwd" || *cle == "tool" || *cle == "detail") {
      const std::string nom(*cle);
      auto v = donnees::champ_texte(*acces);
      if (!v) return std::unexpected(v.error());
      if (nom == "sessionID") e.session = std::move(*v), session = true;
      if (nom == "cwd") e.cwd = std::move(*v), cwd = true;
      if (nom == "tool") e.outil = std::move(*v), outil = true;
      if (nom == "detail") e.detail = std::move(*v), detail = true;
    } else if (*cle == "host" || *cle == "reason") {
      const bool est_hote = (*cle == "host");
      auto v = texte_ou_nul(*acces);
      if (!v) return std::unexpected(v.error());
      (est_hote ? e.hote : e.raison) = std::move(*v);
    } else if (*cle == "outcome") {
      auto v = acces->prendre_en_attente();
      if (!v) return std::unexpected(v.error());
      if (!v->est_texte()) return std::unexpected(donnees::erreur_de_type(*v, "une valeur d'énumération"));
      const std::string_view t = v->texte();
      auto trouve = std::find_if(std::begin(issues), std::end(issues), [t](const Issue& i) { return i.texte == t; });
      if (trouve == std::end(issues)) return std::unexpected(donnees::erreur_variante_inconnue(t, textes_des_issues));
      e.issue = trouve->issue;
      issue = true;
    } else {
      acces->ignorer_en_attente();
    }
  }
  const std::pair<bool, std::string_view> requis[] = {{id, "id"},       {date, "date"},     {session, "sessionID"},
                                                      {cwd, "cwd"},     {outil, "tool"},    {detail, "detail"},
                                                      {issue, "outcome"}};
  for (const auto& [present, nom] : requis) {
    if (!present) return std::unexpected(donnees::erreur_champ_manquant(nom));
  }
  return e;
}

}  // namespace

std::string_view texte_de_l_issue(IssueDeDemande issue) noexcept {
  return issues[static_cast<std::size_t>(issue)].texte;
}

std::string_view libelle_de_l_issue(IssueDeDemande issue) noexcept {
  return issues[static_cast<std::size_t>(issue)].libelle;
}

void elaguer_historique(std::vector<EntreeHistorique>& historique, double maintenant) {
  std::erase_if(historique, [maintenant](const EntreeHistorique& e) {
    return !(maintenant - (e.date + decalage_2001) <= age_maximal_de_l_historique);
  });
  if (historique.size() > taille_maximale_de_l_historique) {
    historique.erase(historique.begin(),
                     historique.begin() + static_cast<std::ptrdiff_t>(historique.size() - taille_maximale_de_l_historique));
  }
}

std::expected<std::string, std::string> encoder_historique(std::span<const EntreeHistorique> historique) {
  donnees::Valeur::Liste liste;
  liste.reserve(historique.size());
  for (const EntreeHistorique& e : historique) {
    donnees::ObjetEnConstruction o(donnees::StrategieDate::SecondesDepuis2001, std::nullopt, 9);
    donnees::ecrire_champ_texte(o, "id", donnees::uuid_en_texte(e.id));
    if (auto r = donnees::ecrire_champ_date(o, "date", e.date); !r) return std::unexpected(r.error().affichage());
    donnees::ecrire_champ_texte(o, "sessionID", e.session);
    donnees::ecrire_champ_texte(o, "cwd", e.cwd);
    donnees::ecrire_champ_texte_optionnel(o, "host", e.hote);
    donnees::ecrire_champ_texte(o, "tool", e.outil);
    donnees::ecrire_champ_texte(o, "detail", e.detail);
    donnees::ecrire_champ_texte(o, "outcome", texte_de_l_issue(e.issue));
    donnees::ecrire_champ_texte_optionnel(o, "reason", e.raison);
    liste.push_back(donnees::terminer_variante_structure(std::move(o)));
  }
  donnees::ObjetEnConstruction racine(donnees::StrategieDate::SecondesDepuis2001);
  donnees::ecrire_champ_valeur(racine, "records", donnees::Valeur(std::move(liste)));
  auto texte = donnees::ecrire_valeur_texte(donnees::terminer_variante_structure(std::move(racine)));
  if (!texte) return std::unexpected(texte.error().affichage());
  return std::move(*texte);
}

std::expected<std::vector<EntreeHistorique>, std::string> decoder_historique(std::span<const std::uint8_t> octets) {
  auto valeur = donnees::lire_valeur_octets(octets);
  if (!valeur) return std::unexpected(valeur.error().affichage());
  auto acces = donnees::acces_objet(std::move(*valeur), donnees::StrategieDate::SecondesDepuis2001);
  if (!acces) return std::unexpected(acces.error().affichage());
  std::optional<std::vector<EntreeHistorique>> entrees;
  while (auto cle = acces->membre_suivant()) {
    if (*cle != "records") {
      acces->ignorer_en_attente();
      continue;
    }
    auto liste = acces->prendre_en_attente();
    if (!liste) return std::unexpected(liste.error().affichage());
    if (!liste->est_liste()) return std::unexpected(donnees::erreur_de_type(*liste, "une liste").affichage());
    entrees.emplace();
    for (donnees::Valeur& element : liste->liste()) {
      auto e = lire_entree(std::move(element));
      if (!e) return std::unexpected(e.error().affichage());
      entrees->push_back(std::move(*e));
    }
  }
  if (!entrees) return std::unexpected(donnees::erreur_champ_manquant("records").affichage());
  return std::move(*entrees);
}

}  // namespace orvath::coeur::claude_code
