#pragma once

// The live state of the coding-agent supervision: sessions, pending
// permission requests with what is kept beside them, the reply queue, the
// permission history, the automatic approval, the risk memory and the
// notices. Held in memory only, by the one `ServiceClaude` of the master
// thread; what survives a restart lives in the history file, three
// settings keys and the vault.
//
// Two time scales meet here: times that live only in memory (activity,
// deadlines, the marker's time, the flash's end) are seconds since
// 1970-01-01 UTC; the automatic approval's end and stored dates are
// seconds since 2001-01-01 UTC.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "coeur/app/claude_code/archive_sessions.hpp"
#include "coeur/app/claude_code/evenement_crochet.hpp"
#include "coeur/app/claude_code/historique_claude.hpp"
#include "coeur/app/claude_code/notifications_sessions.hpp"
#include "coeur/app/claude_code/verdict.hpp"
#include "donnees/foundation_json/valeur.hpp"

namespace orvath::coeur::claude_code {

using IdDeDemande = std::array<std::uint8_t, 16>;

enum class EtatDeSession : std::uint8_t { Pause, Travaille, Attend, Echec };

// "pause", "travaille", "attend", "echec".
std::string_view texte_de_l_etat_de_session(EtatDeSession etat) noexcept;

struct SessionClaude {
  std::string id;
  std::string cwd;  // the last non-empty working folder reported
  std::optional<Hote> hote;
  std::optional<std::string> outil;  // the last tool activity
  double activite = 0;               // Unix seconds
  EtatDeSession etat = EtatDeSession::Pause;
  friend bool operator==(const SessionClaude&, const SessionClaude&) = default;
};

struct DemandeDAutorisation {
  std::string session;
  std::string cwd;
  std::string outil;
  std::string resume;
  std::string detail;
  std::optional<std::string> tool_use_id;
  std::optional<Hote> hote;
  IdDeDemande id{};
  double echeance = 0;  // Unix seconds
};

// The pending request that the screens show, and since when.
struct MarqueurDeDemande {
  bool present = false;
  IdDeDemande id{};
  double depuis = 0;  // Unix seconds
};

// A reply line waiting for its hook connection.
struct ReponseEnAttente {
  IdDeDemande id{};
  std::string ligne;
  double mise = 0;  // when it was queued, Unix seconds (not compared)
  friend bool operator==(const ReponseEnAttente& a, const ReponseEnAttente& b) {
    return a.id == b.id && a.ligne == b.ligne;
  }
};

// How long a queued reply may wait for its delivery: past it, no hook
// connection can still be waiting for it.
inline constexpr double garde_d_une_reponse = 70.0;

// A build or test command that was approved or ran and has not yet
// reported its end.
struct CompilationEnCours {
  std::string session;
  std::string cwd;
  std::string outil;
  std::string commande;
};

struct EtatClaude {
  bool demarre = false;
  std::string dossier_personnel;
  std::string programme_crochet;
  std::map<std::string, SessionClaude, std::less<>> sessions;
  std::vector<DemandeDAutorisation> demandes;
  std::map<IdDeDemande, donnees::Valeur> suggestions;
  std::map<IdDeDemande, VerdictDeRisque> verdicts_en_attente;
  std::map<IdDeDemande, VerdictDeRisque> verdicts_malgre_automatique;
  MarqueurDeDemande marqueur;
  std::vector<ReponseEnAttente> reponses;
  std::vector<EntreeHistorique> historique;
  std::optional<double> automatique_jusqua;  // seconds since 2001-01-01
  MemoireDeRisque memoire;
  ReglagesGitDesDossiers reglages_git;
  std::map<std::string, CompilationEnCours, std::less<>> compilations;
  NotificationsDeSessions notifications;
  CachesDeLArchive caches_de_l_archive;
};

}  // namespace orvath::coeur::claude_code
