#include "coeur/app/claude_code/documents_claude.hpp"

#include <algorithm>
#include <vector>

#include "coeur/app/claude_code/chemins.hpp"
#include "coeur/app/claude_code/historique_claude.hpp"
#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/uuid.hpp"

namespace orvath::coeur::claude_code {

namespace {

using donnees::ObjetEnConstruction;
using donnees::StrategieDate;
using donnees::Valeur;

constexpr StrategieDate strategie = StrategieDate::MillisecondesDepuis1970;

struct LibelleDOutil {
  std::string_view outil;
  std::string_view libelle;
};

constexpr LibelleDOutil libelles[] = {
    {"Bash", "Commande"},
    {"Read", "Lecture de fichier"},
    {"NotebookRead", "Lecture de fichier"},
    {"Edit", "Modification de fichier"},
    {"MultiEdit", "Modification de fichier"},
    {"Write", "Écriture de fichier"},
    {"NotebookEdit", "Modification de notebook"},
    {"Glob", "Recherche dans les fichiers"},
    {"Grep", "Recherche dans les fichiers"},
    {"LS", "Recherche dans les fichiers"},
    {"WebFetch", "Page web"},
    {"WebSearch", "Recherche sur le web"},
    {"Task", "Sous-agent"},
    {"Agent", "Sous-agent"},
    {"TodoWrite", "Liste de tâches"},
};

std::string dossier_de(std::string_view cwd) {
  std::string d = dernier_composant(cwd);
  return d.empty() ? std::string("session") : d;
}

// A time of the live state (Unix seconds) as a date member.
std::expected<void, std::string> ecrire_date(ObjetEnConstruction& o, std::string_view cle, double unix) {
  auto r = donnees::ecrire_champ_date(o, cle, unix - donnees::secondes_de_1970_a_2001);
  if (!r) return std::unexpected(r.error().affichage());
  return {};
}

std::expected<std::string, std::string> texte_de(const Valeur& valeur) {
  auto texte = donnees::ecrire_valeur_texte(valeur);
  if (!texte) return std::unexpected(texte.error().affichage());
  return std::move(*texte);
}

// Most recent first; equal times by id, greater first.
bool avant(const SessionClaude* a, const SessionClaude* b) {
  const auto ordre = std::strong_order(a->activite, b->activite);
  if (ordre != 0) return ordre > 0;
  return a->id > b->id;
}

}  // namespace

std::string libelle_d_outil(std::string_view outil) {
  if (outil.starts_with("mcp__")) {
    std::string_view reste = outil.substr(5);
    std::string_view serveur;
    while (true) {
      const std::size_t fin = reste.find("__");
      const std::string_view morceau = reste.substr(0, fin);
      if (!morceau.empty()) {
        serveur = morceau;
        break;
      }
      if (fin == std::string_view::npos) break;
      reste.remove_prefix(fin + 2);
    }
    return "Outil externe · " + std::string(serveur.empty() ? std::string_view("?") : serveur);
  }
  for (const auto& l : libelles) {
    if (l.outil == outil) return std::string(l.libelle);
  }
  return std::string(outil);
}

void ecrire_champ_hote(ObjetEnConstruction& objet, const std::optional<Hote>& hote) {
  if (!hote) return;
  ObjetEnConstruction o(objet.strategie, std::nullopt, 3);
  donnees::ecrire_champ_entier(o, "pid", hote->pid);
  donnees::ecrire_champ_texte(o, "nom", hote->nom);
  donnees::ecrire_champ_texte(o, "chemin", hote->bundle_id);
  donnees::ecrire_champ_valeur(objet, "hote", donnees::terminer_variante_structure(std::move(o)));
}

std::expected<std::string, std::string> document_d_etat(const EtatClaude& etat, bool son, double maintenant) {
  ObjetEnConstruction doc(strategie, std::nullopt, 8);

  std::vector<const SessionClaude*> sessions;
  sessions.reserve(etat.sessions.size());
  for (const auto& [id, s] : etat.sessions) sessions.push_back(&s);
  std::sort(sessions.begin(), sessions.end(), avant);
  Valeur::Liste liste;
  for (const SessionClaude* s : sessions) {
    ObjetEnConstruction o(strategie, std::nullopt, 7);
    donnees::ecrire_champ_texte(o, "id", s->id);
    donnees::ecrire_champ_texte(o, "cwd", s->cwd);
    donnees::ecrire_champ_texte(o, "dossier", dossier_de(s->cwd));
    donnees::ecrire_champ_texte(o, "etat", texte_de_l_etat_de_session(s->etat));
    donnees::ecrire_champ_texte_optionnel(o, "outil", s->outil);
    if (auto r = ecrire_date(o, "activite", s->activite); !r) return std::unexpected(r.error());
    ecrire_champ_hote(o, s->hote);
    liste.push_back(donnees::terminer_variante_structure(std::move(o)));
  }
  donnees::ecrire_champ_valeur(doc, "sessions", Valeur(std::move(liste)));

  if (!etat.demandes.empty()) {
    const DemandeDAutorisation& d = etat.demandes.front();
    ObjetEnConstruction o(strategie, std::nullopt, 17);
    donnees::ecrire_champ_texte(o, "id", donnees::uuid_en_texte(d.id));
    donnees::ecrire_champ_texte(o, "session", d.session);
    donnees::ecrire_champ_texte(o, "cwd", d.cwd);
    donnees::ecrire_champ_texte(o, "dossier", dossier_de(d.cwd));
    donnees::ecrire_champ_texte(o, "outil", d.outil);
    donnees::ecrire_champ_texte(o, "libelle", libelle_d_outil(d.outil));
    donnees::ecrire_champ_texte(o, "resume", d.resume);
    donnees::ecrire_champ_texte(o, "detail", d.detail);
    donnees::ecrire_champ_entier(o, "lignes",
                                 static_cast<std::int64_t>(std::count(d.detail.begin(), d.detail.end(), '\n')) + 1);
    ecrire_champ_hote(o, d.hote);
    if (auto r = ecrire_date(o, "echeance", d.echeance); !r) return std::unexpected(r.error());
    auto verdict = etat.verdicts_en_attente.find(d.id);
    const bool a_verdict = verdict != etat.verdicts_en_attente.end();
    if (a_verdict) donnees::ecrire_champ_texte(o, "risque", verdict->second.libelle);
    donnees::ecrire_champ_booleen(o, "dangereux", a_verdict && verdict->second.dangereux);
    donnees::ecrire_champ_booleen(o, "demandeeMalgre", etat.verdicts_malgre_automatique.contains(d.id));
    donnees::ecrire_champ_booleen(o, "toujours", etat.suggestions.contains(d.id));
    donnees::ecrire_champ_entier(o, "position", 1);
    donnees::ecrire_champ_entier(o, "total", static_cast<std::int64_t>(etat.demandes.size()));
    donnees::ecrire_champ_valeur(doc, "demande", donnees::terminer_variante_structure(std::move(o)));
  }

  if (etat.automatique_jusqua) {
    const double fin = *etat.automatique_jusqua + decalage_2001;
    if (fin > maintenant && fin - maintenant <= 86'400.0) {
      if (auto r = ecrire_date(doc, "automatiqueJusqua", fin); !r) return std::unexpected(r.error());
    }
  }
  const NotificationsDeSessions& n = etat.notifications;
  if (n.eclair) donnees::ecrire_champ_texte(doc, "flash", n.eclair->etiquette);

  auto dans_l_etat = [&etat](EtatDeSession e) {
    return std::any_of(etat.sessions.begin(), etat.sessions.end(),
                       [e](const auto& paire) { return paire.second.etat == e; });
  };
  if (!etat.demandes.empty() || dans_l_etat(EtatDeSession::Attend)) {
    donnees::ecrire_champ_texte(doc, "activite", "attend");
  } else if (dans_l_etat(EtatDeSession::Travaille)) {
    donnees::ecrire_champ_texte(doc, "activite", "travaille");
  }

  if (n.derniere_reponse) {
    ObjetEnConstruction o(strategie, std::nullopt, 3);
    donnees::ecrire_champ_texte(o, "dossier", n.derniere_reponse->dossier);
    donnees::ecrire_champ_texte(o, "texte", n.derniere_reponse->texte);
    if (auto r = ecrire_date(o, "date", n.derniere_reponse->date); !r) return std::unexpected(r.error());
    donnees::ecrire_champ_valeur(doc, "derniereReponse", donnees::terminer_variante_structure(std::move(o)));
  }
  if (n.alerte) {
    ObjetEnConstruction o(strategie, std::nullopt, 2);
    donnees::ecrire_champ_valeur(o, "numero", Valeur::non_signe(n.alerte->numero));
    donnees::ecrire_champ_texte(o, "texte", n.alerte->texte);
    donnees::ecrire_champ_valeur(doc, "alerte", donnees::terminer_variante_structure(std::move(o)));
  }
  donnees::ecrire_champ_booleen(doc, "son", son);
  return texte_de(donnees::terminer_variante_structure(std::move(doc)));
}

std::expected<std::string, std::string> document_d_historique(const EtatClaude& etat) {
  Valeur::Liste liste;
  liste.reserve(etat.historique.size());
  for (auto e = etat.historique.rbegin(); e != etat.historique.rend(); ++e) {
    ObjetEnConstruction o(strategie, std::nullopt, 11);
    donnees::ecrire_champ_texte(o, "id", donnees::uuid_en_texte(e->id));
    if (auto r = donnees::ecrire_champ_date(o, "date", e->date); !r) return std::unexpected(r.error().affichage());
    donnees::ecrire_champ_texte(o, "session", e->session);
    donnees::ecrire_champ_texte(o, "cwd", e->cwd);
    donnees::ecrire_champ_texte(o, "dossier", dossier_de(e->cwd));
    donnees::ecrire_champ_texte_optionnel(o, "hote", e->hote);
    donnees::ecrire_champ_texte(o, "outil", e->outil);
    donnees::ecrire_champ_texte(o, "detail", e->detail);
    donnees::ecrire_champ_texte(o, "issue", texte_de_l_issue(e->issue));
    donnees::ecrire_champ_texte(o, "libelle", libelle_de_l_issue(e->issue));
    donnees::ecrire_champ_texte_optionnel(o, "raison", e->raison);
    liste.push_back(donnees::terminer_variante_structure(std::move(o)));
  }
  return texte_de(Valeur(std::move(liste)));
}

}  // namespace orvath::coeur::claude_code
