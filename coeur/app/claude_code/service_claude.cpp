// Under the sanitizers g++ 12 follows a settings value moved into the
// settings' optional through the standard library's variant and wrongly
// reports its members as maybe uninitialised. The warning is reported in
// the library's headers, so it is turned off before they are read.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "coeur/app/claude_code/service_claude.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <openssl/rand.h>

#include "coeur/app/claude_code/chemins.hpp"
#include "coeur/app/claude_code/decoupage_shell.hpp"
#include "coeur/app/claude_code/installation_crochet.hpp"
#include "coeur/app/claude_code/memoire_des_depots.hpp"
#include "coeur/app/claude_code/regles_risque.hpp"
#include "coeur/app/claude_code/travail_a_part.hpp"
#include "coeur/fil/erreur_fatale.hpp"
#include "coeur/fil/taches_locales.hpp"
#include "donnees/foundation_json/dates.hpp"
#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "donnees/foundation_json/uuid.hpp"
#include "donnees/magasin.hpp"

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the intake below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::coeur::claude_code {

namespace {

using Sessions = std::map<std::string, SessionClaude, std::less<>>;

bool est_compilation(std::string_view outil, std::string_view detail) {
  if (outil != "Bash") return false;
  auto decoupee = decouper_commande_shell(detail);
  if (!decoupee) return false;
  return std::any_of(decoupee->commandes.begin(), decoupee->commandes.end(),
                     [](const std::vector<std::string>& mots) { return est_compilation_ou_essai(mots); });
}

}  // namespace

double horloge_murale() {
  const auto duree = std::chrono::system_clock::now().time_since_epoch();
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(duree).count();
  if (ns < 0) return 0;
  return static_cast<double>(ns / 1'000'000'000) + static_cast<double>(ns % 1'000'000'000) / 1e9;
}

IdDeDemande tirer_uuid_v4() {
  IdDeDemande id{};
  if (RAND_bytes(id.data(), static_cast<int>(id.size())) != 1) erreur_fatale("le tirage aléatoire a échoué");
  id[6] = static_cast<std::uint8_t>((id[6] & 0x0F) | 0x40);
  id[8] = static_cast<std::uint8_t>((id[8] & 0x3F) | 0x80);
  return id;
}

std::string_view texte_de_l_etat_de_session(EtatDeSession etat) noexcept {
  switch (etat) {
    case EtatDeSession::Pause: return "pause";
    case EtatDeSession::Travaille: return "travaille";
    case EtatDeSession::Attend: return "attend";
    case EtatDeSession::Echec: return "echec";
  }
  return "pause";
}

// --- Sessions ---------------------------------------------------------------

void mettre_a_jour_session(Sessions& sessions, const EvenementCrochet& evenement, const std::optional<Hote>& hote,
                           double maintenant) {
  if (evenement.genre == GenreDEvenement::SessionEnd) {
    sessions.erase(evenement.session_id);
    return;
  }
  auto [position, nouvelle] = sessions.try_emplace(evenement.session_id);
  SessionClaude& s = position->second;
  if (nouvelle) {
    s.id = evenement.session_id;
    s.cwd = evenement.cwd;
  }
  if (!evenement.cwd.empty()) s.cwd = evenement.cwd;
  if (hote) s.hote = hote;
  if (evenement.genre == GenreDEvenement::PreToolUse || evenement.genre == GenreDEvenement::PermissionRequest) {
    s.outil = activite_d_outil(evenement);
  }
  s.activite = maintenant;
  switch (evenement.genre) {
    case GenreDEvenement::SessionStart:
    case GenreDEvenement::Stop: s.etat = EtatDeSession::Pause; break;
    case GenreDEvenement::UserPromptSubmit:
    case GenreDEvenement::PreToolUse: s.etat = EtatDeSession::Travaille; break;
    case GenreDEvenement::PostToolUse: s.etat = evenement.echec ? EtatDeSession::Echec : EtatDeSession::Travaille; break;
    case GenreDEvenement::Notification:
    case GenreDEvenement::PermissionRequest: s.etat = EtatDeSession::Attend; break;
    case GenreDEvenement::SessionEnd: break;
  }
}

std::vector<DemandeDAutorisation> retirer_demandes_de_session(std::vector<DemandeDAutorisation>& demandes,
                                                              std::string_view session,
                                                              const std::optional<std::string>& tool_use_id) {
  std::vector<DemandeDAutorisation> retirees;
  std::vector<DemandeDAutorisation> gardees;
  for (DemandeDAutorisation& d : demandes) {
    const bool visee = d.session == session && (!tool_use_id || d.tool_use_id == tool_use_id);
    (visee ? retirees : gardees).push_back(std::move(d));
  }
  demandes = std::move(gardees);
  return retirees;
}

bool demande_en_attente_pour_session(const std::vector<DemandeDAutorisation>& demandes, std::string_view session) {
  return std::any_of(demandes.begin(), demandes.end(),
                     [session](const DemandeDAutorisation& d) { return d.session == session; });
}

std::optional<Hote> hote_de_session(const std::optional<Hote>& hote, const Sessions& sessions,
                                    std::string_view session) {
  if (hote) return hote;
  auto s = sessions.find(session);
  if (s != sessions.end()) return s->second.hote;
  return std::nullopt;
}

// --- Service ------------------------------------------------------------------

ServiceClaude::ServiceClaude(ParametresDuService parametres)
    : parametres_(std::move(parametres)),
      dossier_de_donnees_(parametres_.dossier.string()),
      jeton_(parametres_.coffre, parametres_.reglages, parametres_.horloge) {
  // The project list reads again only what changed since the last list.
  if (!parametres_.decouverte.git.memoire) parametres_.decouverte.git.memoire = std::make_shared<MemoireDesDepots>();
}

std::shared_ptr<ServiceClaude> creer_service_claude(ParametresDuService parametres) {
  auto service = std::make_shared<ServiceClaude>(std::move(parametres));
  service->moi_ = service;
  return service;
}

void ServiceClaude::lier(std::weak_ptr<ServiceClaude> moi) { moi_ = std::move(moi); }

std::optional<VerdictDeRisque> ServiceClaude::evaluer(std::string_view outil, std::string_view detail,
                                                      std::string_view cwd, std::string_view session) const {
  const ContexteDeRisque contexte{etat_.dossier_personnel, dossier_de_donnees_, etat_.memoire, etat_.reglages_git};
  return evaluer_risque(contexte, outil, detail, cwd, session);
}

bool ServiceClaude::automatique_active(double maintenant) const {
  if (!etat_.automatique_jusqua) return false;
  const double fin = *etat_.automatique_jusqua + decalage_2001;
  return maintenant < fin && fin - maintenant <= duree_maximale_automatique;
}

void ServiceClaude::marquer_session_active(const std::string& session, double maintenant) {
  auto s = etat_.sessions.find(session);
  if (s != etat_.sessions.end() && s->second.etat == EtatDeSession::Attend) {
    s->second.etat = EtatDeSession::Travaille;
    s->second.activite = maintenant;
  }
}

void ServiceClaude::rafraichir_marqueur(double maintenant) {
  MarqueurDeDemande& m = etat_.marqueur;
  if (!etat_.demandes.empty()) {
    const IdDeDemande& premier = etat_.demandes.front().id;
    if (!m.present || m.id != premier) m = MarqueurDeDemande{true, premier, maintenant};
  } else if (m.present) {
    m = MarqueurDeDemande{false, {}, maintenant};
  }
}

std::vector<ReponseEnAttente> ServiceClaude::prendre_reponses() { return std::exchange(etat_.reponses, {}); }

// --- History ------------------------------------------------------------------

void ServiceClaude::ecrire_historique_claude() {
  if (!parametres_.magasin) return;
  auto texte = encoder_historique(etat_.historique);
  if (!texte) {
    parametres_.magasin->ajouter_au_journal(std::string(fichier_de_l_historique) + " n'a pas pu être encodé : " +
                                            texte.error());
    return;
  }
  const std::span<const std::uint8_t> octets(reinterpret_cast<const std::uint8_t*>(texte->data()), texte->size());
  // Failures are journaled by the store; the list in memory is whole and
  // the next addition writes it again.
  (void)parametres_.magasin->ecrire_fichier(octets, parametres_.dossier / fichier_de_l_historique, false);
}

void ServiceClaude::ajouter_a_l_historique(const DemandeDAutorisation& demande, IssueDeDemande issue,
                                           std::optional<std::string> raison) {
  const double maintenant = this->maintenant();
  if (!raison) {
    auto retenu = etat_.verdicts_malgre_automatique.find(demande.id);
    if (retenu != etat_.verdicts_malgre_automatique.end()) raison = retenu->second.libelle;
  }
  EntreeHistorique e;
  e.id = nouvel_id();
  e.date = maintenant - decalage_2001;
  e.session = demande.session;
  e.cwd = demande.cwd;
  if (demande.hote) e.hote = demande.hote->nom;
  e.outil = demande.outil;
  e.detail = demande.detail;
  e.issue = issue;
  e.raison = std::move(raison);
  etat_.historique.push_back(std::move(e));
  elaguer_historique(etat_.historique, maintenant);
  etat_.verdicts_malgre_automatique.erase(demande.id);
  etat_.verdicts_en_attente.erase(demande.id);
  ecrire_historique_claude();
}

void ServiceClaude::noter_execution(EntreeHistorique entree) {
  const double date = entree.date + decalage_2001;
  etat_.historique.push_back(std::move(entree));
  elaguer_historique(etat_.historique, date);
  ecrire_historique_claude();
}

void ServiceClaude::lire_historique_claude(std::string personnel, std::string crochet) {
  etat_.dossier_personnel = std::move(personnel);
  etat_.programme_crochet = std::move(crochet);
  if (etat_.demarre) return;
  etat_.demarre = true;
  restaurer_automatique();
  relier_au_demarrage(etat_.dossier_personnel, etat_.programme_crochet, parametres_.horloge);
  if (!parametres_.magasin) return;
  const std::filesystem::path chemin = parametres_.dossier / fichier_de_l_historique;
  donnees::LectureDeFichier lecture = parametres_.magasin->lire_fichier(chemin);
  if (!lecture.est_lu()) return;
  auto lues = decoder_historique(lecture.contenu);
  if (!lues) {
    parametres_.magasin->ajouter_au_journal(std::string(fichier_de_l_historique) + " n'a pas pu être décodé : " +
                                            lues.error());
    parametres_.magasin->mettre_a_l_ecart(chemin);
    return;
  }
  // Records made before this first start (hook events come in whether the
  // screens started or not) follow the stored ones, so none is lost when
  // the file is next written.
  for (EntreeHistorique& e : etat_.historique) lues->push_back(std::move(e));
  etat_.historique = std::move(*lues);
  elaguer_historique(etat_.historique, maintenant());
}

// --- Automatic approval ---------------------------------------------------------

void ServiceClaude::enregistrer_automatique() {
  donnees::Valeur::Objet membres;
  if (etat_.automatique_jusqua) {
    membres.push_back(donnees::EntreeObjet{"until", donnees::Valeur::reel(*etat_.automatique_jusqua)});
  }
  auto texte = donnees::ecrire_valeur_octets(donnees::Valeur(std::move(membres)));
  if (!texte) {
    parametres_.reglages->ecrire_reglage(reglage_automatique, std::nullopt);
    return;
  }
  parametres_.reglages->ecrire_reglage(reglage_automatique, donnees::ValeurPlist(std::move(*texte)));
}

void ServiceClaude::restaurer_automatique() {
  auto valeur = parametres_.reglages->lire_reglage(reglage_automatique);
  if (!valeur || valeur->genre() != donnees::ValeurPlist::Genre::Donnees) return;
  auto lue = donnees::lire_valeur_octets(valeur->donnees());
  if (!lue || !lue->est_objet()) return;
  for (const auto& entree : lue->entrees()) {
    if (entree.cle.vue() != "until") continue;
    auto date = donnees::lire_date(entree.valeur, donnees::StrategieDate::SecondesDepuis2001);
    if (!date) return;
    etat_.automatique_jusqua = *date;
    if (!automatique_active(maintenant())) etat_.automatique_jusqua.reset();
    return;
  }
}

void ServiceClaude::arreter_automatique() {
  etat_.automatique_jusqua.reset();
  etat_.verdicts_malgre_automatique.clear();
  enregistrer_automatique();
}

void ServiceClaude::autoriser_automatiquement(double secondes) {
  const double maintenant = this->maintenant();
  const double duree = std::isnan(secondes) ? 0.0 : std::clamp(secondes, 0.0, duree_maximale_automatique);
  etat_.automatique_jusqua = maintenant + duree - decalage_2001;
  enregistrer_automatique();

  const std::vector<DemandeDAutorisation> copie = etat_.demandes;
  for (const DemandeDAutorisation& d : copie) {
    if (evaluer(d.outil, d.detail, d.cwd, d.session)) continue;
    std::erase_if(etat_.demandes, [&d](const DemandeDAutorisation& x) { return x.id == d.id; });
    etat_.suggestions.erase(d.id);
    etat_.reponses.push_back({d.id, ligne_de_decision(false, std::nullopt), maintenant});
    marquer_session_active(d.session, maintenant);
    noter_modifications_approuvees(d.cwd, d.outil, d.detail);
    ajouter_a_l_historique(d, IssueDeDemande::AutoAllowed, std::nullopt);
  }
  for (const DemandeDAutorisation& d : etat_.demandes) {
    auto v = evaluer(d.outil, d.detail, d.cwd, d.session);
    if (v) {
      etat_.verdicts_malgre_automatique[d.id] = std::move(*v);
    } else {
      etat_.verdicts_malgre_automatique.erase(d.id);
    }
  }
  rafraichir_marqueur(maintenant);
}

// --- Decisions ------------------------------------------------------------------

void ServiceClaude::noter_modifications_approuvees(std::string_view cwd, std::string_view outil,
                                                   std::string_view detail) {
  if (ecrit_des_fichiers(outil, detail)) noter_chemins_modifies(etat_.memoire, cwd, outil, detail);
}

void ServiceClaude::noter_compilation_approuvee(const std::string& session, std::string_view cwd) {
  const std::string cle = cle_de_dossier(cwd);
  etat_.memoire.dossiers_compiles[session].insert(cle);
  std::erase_if(etat_.memoire.chemins_modifies, [&cle](const std::string& chemin) { return est_sous(chemin, cle); });
}

bool ServiceClaude::decider_demande(const IdDeDemande& id, Decision decision) {
  rafraichir_marqueur(maintenant());
  const double maintenant = this->maintenant();
  const MarqueurDeDemande& m = etat_.marqueur;
  if (!m.present || m.id != id || !(maintenant - m.depuis >= delai_avant_decision)) return false;
  auto position = std::find_if(etat_.demandes.begin(), etat_.demandes.end(),
                               [&id](const DemandeDAutorisation& d) { return d.id == id; });
  if (position == etat_.demandes.end()) return false;
  const DemandeDAutorisation demande = std::move(*position);
  etat_.demandes.erase(position);
  rafraichir_marqueur(this->maintenant());

  std::optional<donnees::Valeur> suggestions;
  if (auto s = etat_.suggestions.find(id); s != etat_.suggestions.end()) {
    if (decision == Decision::Toujours) suggestions = std::move(s->second);
    etat_.suggestions.erase(s);
  }
  const bool garde_les_regles = suggestions.has_value();
  etat_.reponses.push_back({id, ligne_de_decision(decision == Decision::Refuser, suggestions), maintenant});
  marquer_session_active(demande.session, maintenant);

  if (decision == Decision::Refuser) {
    ajouter_a_l_historique(demande, IssueDeDemande::Denied, std::nullopt);
    return true;
  }
  if (est_compilation(demande.outil, demande.detail)) {
    noter_compilation_approuvee(demande.session, demande.cwd);
  } else {
    noter_modifications_approuvees(demande.cwd, demande.outil, demande.detail);
  }
  ajouter_a_l_historique(demande, IssueDeDemande::Allowed,
                         garde_les_regles ? std::optional<std::string>(raison_toujours) : std::nullopt);
  return true;
}

// --- Registration ---------------------------------------------------------------

ResultatDemande ServiceClaude::enregistrer_demande_autorisation(const EvenementCrochet& evenement,
                                                                std::optional<Hote> hote,
                                                                std::optional<donnees::Valeur> suggestions) {
  if (!evenement.est_demande()) return {};
  const double maintenant = this->maintenant();
  if (evenement.tool_use_id) etat_.compilations.erase(*evenement.tool_use_id);
  mettre_a_jour_session(etat_.sessions, evenement, hote, maintenant);

  DemandeDAutorisation d;
  d.session = evenement.session_id;
  d.cwd = evenement.cwd;
  d.outil = evenement.outil;
  d.resume = evenement.resume;
  d.detail = evenement.detail;
  d.tool_use_id = evenement.tool_use_id;
  d.hote = hote_de_session(hote, etat_.sessions, evenement.session_id);
  d.id = nouvel_id();
  d.echeance = maintenant + attente_d_une_demande;

  if (automatique_active(maintenant)) {
    auto v = evaluer(d.outil, d.detail, d.cwd, d.session);
    if (!v) {
      marquer_session_active(d.session, maintenant);
      noter_modifications_approuvees(d.cwd, d.outil, d.detail);
      ajouter_a_l_historique(d, IssueDeDemande::AutoAllowed, std::nullopt);
      return {ResultatDemande::Genre::Reponse, ligne_de_decision(false, std::nullopt), d.id};
    }
    etat_.verdicts_malgre_automatique[d.id] = std::move(*v);
  }
  std::optional<VerdictDeRisque> verdict;
  if (auto retenu = etat_.verdicts_malgre_automatique.find(d.id); retenu != etat_.verdicts_malgre_automatique.end()) {
    verdict = retenu->second;
  } else {
    verdict = evaluer(d.outil, d.detail, d.cwd, d.session);
  }
  if (verdict) {
    etat_.verdicts_en_attente[d.id] = std::move(*verdict);
  } else {
    etat_.verdicts_en_attente.erase(d.id);
  }
  const IdDeDemande id = d.id;
  etat_.demandes.push_back(std::move(d));
  if (suggestions) etat_.suggestions[id] = std::move(*suggestions);
  rafraichir_marqueur(this->maintenant());
  return {ResultatDemande::Genre::EnAttente, {}, id};
}

// --- Intake ---------------------------------------------------------------------

void ServiceClaude::clore_demandes_reglees_ailleurs(std::vector<DemandeDAutorisation> demandes) {
  if (demandes.empty()) return;
  rafraichir_marqueur(maintenant());
  for (const DemandeDAutorisation& d : demandes) {
    etat_.suggestions.erase(d.id);
    etat_.reponses.push_back({d.id, std::string(ligne_sans_decision), maintenant()});
    ajouter_a_l_historique(d, IssueDeDemande::SettledElsewhere, std::nullopt);
  }
}

std::optional<LectureDeFinDeTour> ServiceClaude::notifier_session_claude(const EvenementCrochet& e,
                                                                         const std::optional<Hote>& hote) {
  const double maintenant = this->maintenant();
  std::optional<LectureDeFinDeTour> lecture;
  switch (e.genre) {
    case GenreDEvenement::SessionStart:
    case GenreDEvenement::UserPromptSubmit:
      mettre_a_jour_session(etat_.sessions, e, hote, maintenant);
      break;
    case GenreDEvenement::PreToolUse: {
      if (est_compilation(e.outil, e.detail)) {
        if (ecrit_des_fichiers(e.outil, e.detail)) {
          if (!e.tool_use_id) {
            noter_chemins_modifies(etat_.memoire, e.cwd, e.outil, e.detail);
          } else {
            etat_.compilations[*e.tool_use_id] = CompilationEnCours{e.session_id, e.cwd, e.outil, e.detail};
          }
        }
      } else {
        noter_modifications_approuvees(e.cwd, e.outil, e.detail);
      }
      if (automatique_active(maintenant)) {
        EntreeHistorique entree;
        entree.id = nouvel_id();
        entree.date = maintenant - decalage_2001;
        entree.session = e.session_id;
        entree.cwd = e.cwd;
        if (auto h = hote_de_session(hote, etat_.sessions, e.session_id)) entree.hote = h->nom;
        entree.outil = e.outil;
        entree.detail = e.resume;
        entree.issue = IssueDeDemande::Ran;
        noter_execution(std::move(entree));
      }
      mettre_a_jour_session(etat_.sessions, e, hote, maintenant);
      break;
    }
    case GenreDEvenement::PostToolUse:
      if (e.tool_use_id) {
        if (auto c = etat_.compilations.find(*e.tool_use_id); c != etat_.compilations.end()) {
          const CompilationEnCours compilation = std::move(c->second);
          etat_.compilations.erase(c);
          noter_chemins_modifies(etat_.memoire, compilation.cwd, compilation.outil, compilation.commande);
        }
        clore_demandes_reglees_ailleurs(retirer_demandes_de_session(etat_.demandes, e.session_id, e.tool_use_id));
      }
      if (e.echec) noter_echec_d_outil(etat_.notifications, maintenant);
      mettre_a_jour_session(etat_.sessions, e, hote, maintenant);
      break;
    case GenreDEvenement::Stop:
      clore_demandes_reglees_ailleurs(retirer_demandes_de_session(etat_.demandes, e.session_id, std::nullopt));
      lecture = noter_arret(etat_.notifications, maintenant, e.cwd, e.last_assistant_message, e.transcript_path,
                            etat_.dossier_personnel);
      mettre_a_jour_session(etat_.sessions, e, hote, maintenant);
      break;
    case GenreDEvenement::Notification: {
      const std::string& type = e.notification_type;
      if (type == "permission_prompt" && demande_en_attente_pour_session(etat_.demandes, e.session_id)) break;
      if (type == "permission_prompt" || type == "agent_needs_input") {
        mettre_a_jour_session(etat_.sessions, e, hote, maintenant);
        alerter_attente(etat_.notifications, etiquette_de_session(etat_.sessions[e.session_id].cwd));
      } else if (type == "idle_prompt") {
        std::string cwd = e.cwd;
        if (auto s = etat_.sessions.find(e.session_id); cwd.empty() && s != etat_.sessions.end()) cwd = s->second.cwd;
        alerter_attente(etat_.notifications, etiquette_de_session(cwd));
      }
      break;
    }
    case GenreDEvenement::SessionEnd: {
      clore_demandes_reglees_ailleurs(retirer_demandes_de_session(etat_.demandes, e.session_id, std::nullopt));
      etat_.memoire.dossiers_compiles.erase(e.session_id);
      std::vector<CompilationEnCours> finies;
      for (auto c = etat_.compilations.begin(); c != etat_.compilations.end();) {
        if (c->second.session == e.session_id) {
          finies.push_back(std::move(c->second));
          c = etat_.compilations.erase(c);
        } else {
          ++c;
        }
      }
      for (const CompilationEnCours& c : finies) noter_chemins_modifies(etat_.memoire, c.cwd, c.outil, c.commande);
      mettre_a_jour_session(etat_.sessions, e, hote, maintenant);
      break;
    }
    case GenreDEvenement::PermissionRequest:
      break;
  }
  return lecture;
}

void ServiceClaude::lancer_lecture_de_fin_de_tour(LectureDeFinDeTour lecture) {
  std::weak_ptr<ServiceClaude> faible = moi_;
  AccesAuxNotifications acces;
  acces.modifier = [faible](const std::function<void(NotificationsDeSessions&)>& changer) {
    if (auto s = faible.lock()) changer(s->etat_.notifications);
  };
  acces.horloge = parametres_.horloge;
  acces.signaler = [faible] {
    if (auto s = faible.lock()) s->signaler();
  };
  lancer_sur_fil_maitre(lire_fin_de_tour(std::move(lecture), std::move(acces)));
}

boost::asio::awaitable<SuiteDeRequete> ServiceClaude::accueillir(std::string ligne, bool depuis_le_socket) {
  // The task keeps the service alive across its wait for git.
  std::shared_ptr<ServiceClaude> moi = moi_.lock();
  SuiteDeRequete suite = SuiteDeRequete::rien();
  std::optional<RequeteCrochet> requete = lire_requete_crochet(ligne);
  std::optional<EvenementCrochet> evenement;
  if (requete) evenement = lire_evenement_crochet(requete->evenement);
  if (evenement && !evenement->est_demande()) {
    auto lecture = notifier_session_claude(*evenement, requete->hote);
    if (lecture) lancer_lecture_de_fin_de_tour(std::move(*lecture));
  } else if (evenement) {
    std::optional<donnees::Valeur> suggestions = suggestions_de_l_evenement(requete->evenement);
    std::vector<std::string> dossiers{evenement->cwd};
    std::string resolu = resoudre_chemin(evenement->cwd);
    if (resolu != evenement->cwd) dossiers.push_back(std::move(resolu));
    auto recepteur = lancer_a_part("claude-git", [dossiers = std::move(dossiers), options = parametres_.git] {
      return verifier_reglages_git(dossiers, options);
    });
    auto attente = recepteur.recevoir();
    auto verdicts = co_await std::move(attente);
    if (verdicts) {
      for (auto& [dossier, verdict] : *verdicts) etat_.reglages_git[dossier] = std::move(verdict);
    }
    ResultatDemande resultat =
        enregistrer_demande_autorisation(*evenement, std::move(requete->hote), std::move(suggestions));
    if (resultat.genre == ResultatDemande::Genre::Reponse) {
      suite = SuiteDeRequete::ligne(std::move(resultat.ligne));
    } else if (resultat.genre == ResultatDemande::Genre::EnAttente) {
      suite = SuiteDeRequete::attendre(donnees::uuid_en_texte(resultat.id));
    }
  }
  if (depuis_le_socket) {
    // Replies queued by this line (requests settled elsewhere) leave
    // through the delivery of the desktop, which this wakes.
    reveil_livraison_.lever();
    signaler();
  }
  co_return suite;
}

boost::asio::awaitable<SuiteDeRequete> ServiceClaude::recevoir_requete_crochet(std::string ligne) {
  return accueillir(std::move(ligne), false);
}

// --- Ticker pass ----------------------------------------------------------------

bool ServiceClaude::passe_de_veille() {
  const double maintenant = this->maintenant();
  bool change = false;

  std::vector<DemandeDAutorisation> expirees;
  std::vector<DemandeDAutorisation> gardees;
  for (DemandeDAutorisation& d : etat_.demandes) {
    (d.echeance <= maintenant ? expirees : gardees).push_back(std::move(d));
  }
  etat_.demandes = std::move(gardees);
  if (!expirees.empty()) {
    change = true;
    rafraichir_marqueur(maintenant);
    for (const DemandeDAutorisation& d : expirees) {
      etat_.suggestions.erase(d.id);
      etat_.reponses.push_back({d.id, std::string(ligne_sans_decision), maintenant});
      ajouter_a_l_historique(d, IssueDeDemande::Returned, std::nullopt);
    }
  }

  if (etat_.automatique_jusqua && !automatique_active(maintenant)) {
    arreter_automatique();
    poser_alerte(etat_.notifications, std::string(texte_fin_automatique));
    change = true;
  }

  if (etat_.notifications.eclair && maintenant >= etat_.notifications.eclair->fin) {
    etat_.notifications.eclair.reset();
    change = true;
  }

  // Replies that no delivery took in time (no hook server runs): no
  // connection can still wait for them.
  const std::size_t reponses = etat_.reponses.size();
  std::erase_if(etat_.reponses,
                [maintenant](const ReponseEnAttente& r) { return !(maintenant - r.mise < garde_d_une_reponse); });
  if (etat_.reponses.size() != reponses) change = true;

  const std::size_t avant = etat_.sessions.size();
  std::erase_if(etat_.sessions, [maintenant](const auto& paire) {
    return !(maintenant - paire.second.activite <= inactivite_d_une_session);
  });
  if (etat_.sessions.size() != avant) change = true;
  return change;
}

}  // namespace orvath::coeur::claude_code
