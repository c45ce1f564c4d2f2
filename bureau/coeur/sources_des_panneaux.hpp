#pragma once
// The quick views of the home page and the side panels: the assistant, the
// notes and spaces, the day, and the coding agent. Each source reads one
// request through the bridge's cache (an answer at once, refreshed in the
// background; its subject marked when the answer changes) and sends its
// actions with `envoyer_au_coeur`, without waiting.
//
//   auto jour = source_jour(contexte);
//   for (const LigneRappel& ligne : jour->apercu()) ...
//   jour->basculer(ligne.poignee, /*courses=*/false);
//
// Identifiers the core sends as texts are interned as their bytes,
// unchanged; a member missing or of another kind reads as the empty text,
// false, 0 or an empty list. All operations run on the GUI thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bureau/coeur/contexte_du_coeur.hpp"
#include "bureau/coeur/lignes_des_sources.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::bureau {

struct MessageAssistant {
  std::string texte;
  bool de_l_utilisateur = false;
  bool en_cours = false;  // the assistant's answer being written
  friend bool operator==(const MessageAssistant&, const MessageAssistant&) = default;
};

struct EspaceResume {
  std::string nom;
  std::vector<std::string> noms;
  Poignee poignee = 0;
  friend bool operator==(const EspaceResume&, const EspaceResume&) = default;
};

struct NoteResume {
  std::string texte;
  std::optional<std::string> espace;  // the name of its space
  Poignee poignee = 0;
  std::int64_t date = 0;  // seconds
  friend bool operator==(const NoteResume&, const NoteResume&) = default;
};

struct ProjetClaude {
  std::string nom;
  std::string chemin;
  std::string branche;
  std::string etat_git;
  std::string sujet;
  Poignee poignee = 0;
  std::int64_t date_commit = 0;  // seconds
  friend bool operator==(const ProjetClaude&, const ProjetClaude&) = default;
};

struct DemandeClaude {
  std::string dossier;
  std::string libelle;
  std::string resume;
  Poignee poignee = 0;
  friend bool operator==(const DemandeClaude&, const DemandeClaude&) = default;
};

// "assistant.etat", subject "assistant".
class SourceAssistant {
 public:
  virtual ~SourceAssistant() = default;
  // The conversation, then the answer being written when there is one.
  virtual std::vector<MessageAssistant> messages() = 0;
  // "assistant.envoyer" {"texte"}.
  virtual void envoyer(std::string_view texte) = 0;
  virtual std::optional<std::string> message_en_cours() = 0;
};

// "espaces.liste" and "notes.liste", subject "espaces".
class SourceNotes {
 public:
  virtual ~SourceNotes() = default;
  virtual std::vector<EspaceResume> espaces() = 0;
  virtual std::vector<NoteResume> notes() = 0;
  // "notes.ajouter" {"texte"}.
  virtual void ajouter_note(std::string_view texte) = 0;
};

// "jour.apercu" {"evenements": []}, subject "jour".
class SourceJour {
 public:
  virtual ~SourceJour() = default;
  // The reminders, the coming items and those without date, in that order.
  virtual std::vector<LigneRappel> apercu() = 0;
  // "rappels.ajouter" {"texte"}.
  virtual void ajouter_rappel(std::string_view texte) = 0;
  // "courses.basculer" (a shopping item) or "rappels.basculer" {"id"};
  // nothing for an unknown handle or an identifier that is not UTF-8.
  virtual void basculer(Poignee poignee, bool courses) = 0;
};

// "claude.projets" and "claude.etat", subject "code".
class SourceClaude {
 public:
  virtual ~SourceClaude() = default;
  virtual std::vector<ProjetClaude> projets() = 0;
  virtual std::optional<DemandeClaude> demande() = 0;
  // "claude.decider" {"id", "decision": "autoriser" or "refuser"}; nothing
  // for an unknown handle or an identifier that is not UTF-8.
  virtual void decider(Poignee poignee, bool autoriser) = 0;
};

std::shared_ptr<SourceAssistant> source_assistant(std::shared_ptr<const ContexteDuCoeur> contexte);
std::shared_ptr<SourceNotes> source_notes(std::shared_ptr<const ContexteDuCoeur> contexte);
std::shared_ptr<SourceJour> source_jour(std::shared_ptr<const ContexteDuCoeur> contexte);
std::shared_ptr<SourceClaude> source_claude(std::shared_ptr<const ContexteDuCoeur> contexte);

// A project's git state: "+{avance}", "−{retard}" (U+2212), "{modifies}
// modifiés", "{nonSuivis} non suivis", each only for an integer from 1 to
// 2^63 − 1, joined with " · "; "à jour" when none is.
std::string etat_git_du_projet(const donnees::ValeurRequete& projet);

// A time stamp in milliseconds as whole seconds, truncated toward zero; a
// real beyond the range saturates, NaN or a non-number gives 0.
std::int64_t secondes_depuis_ms(const donnees::ValeurRequete* ms);

}  // namespace orvath::bureau
