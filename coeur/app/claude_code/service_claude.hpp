#pragma once

// The coding-agent service: the one object that the hook intake, the two
// request dispatchers and the ticker of the supervision work on, with its
// live state `EtatClaude`. It lives on the core's master thread, from the
// first hook request or coding-agent request until the program ends; only
// that thread touches it. Blocking work (the git settings check, transcript
// reading) runs on short-lived threads that receive copies and hand their
// results back through one-shot channels; the state is never held across
// such a wait.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <boost/asio/awaitable.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "coeur/app/claude_code/coffre.hpp"
#include "coeur/app/claude_code/etat_claude.hpp"
#include "coeur/app/claude_code/etat_git.hpp"
#include "coeur/app/claude_code/jeton_agent.hpp"
#include "coeur/app/claude_code/pont_sessions.hpp"
#include "coeur/app/claude_code/signal_de_reveil.hpp"
#include "coeur/app/claude_code/suite_de_requete.hpp"

namespace orvath::donnees {
class Magasin;
}

namespace orvath::coeur::claude_code {

// The wall clock: seconds since 1970-01-01 UTC with the nanoseconds as the
// fraction; 0 when the system clock reads a time before 1970.
double horloge_murale();

// 16 random bytes in the form of a version-4 UUID, from the operating
// system's random source.
IdDeDemande tirer_uuid_v4();

// The user's answer to the current request.
enum class Decision : std::uint8_t { Autoriser, Toujours, Refuser };

// The outcome of registering a hook event as a permission request.
struct ResultatDemande {
  enum class Genre : std::uint8_t { PasUneDemande, Reponse, EnAttente };
  Genre genre = Genre::PasUneDemande;
  std::string ligne;  // Reponse
  IdDeDemande id{};   // EnAttente
};

// Settings keys of the supervision.
inline constexpr std::string_view reglage_son = "zerval-claude-sound";
inline constexpr std::string_view reglage_automatique = "zerval-auto-approval";

// Times of the supervision, in seconds.
inline constexpr double attente_d_une_demande = 60.0;
inline constexpr double delai_avant_decision = 0.6;
inline constexpr double inactivite_d_une_session = 1800.0;
inline constexpr double duree_maximale_automatique = 86'400.0;
inline constexpr std::string_view texte_fin_automatique = "L'autorisation automatique de Claude Code est terminée.";

struct ParametresDuService {
  // The data folder in use: the history file lives there, and the risk
  // rules protect it.
  std::filesystem::path dossier;
  std::shared_ptr<donnees::Magasin> magasin;
  std::shared_ptr<ReglagesDuCompte> reglages;
  std::shared_ptr<Coffre> coffre;
  std::function<double()> horloge = horloge_murale;
  std::function<IdDeDemande()> tirage = tirer_uuid_v4;
  // Marks the change-feed topic "claude".
  std::function<void()> signaler = [] {};
  // How git runs for the settings check and the project list.
  OptionsGit git;
  OptionsDeDecouverte decouverte;
};

class ServiceClaude : public ServiceDesSessions {
 public:
  explicit ServiceClaude(ParametresDuService parametres);

  EtatClaude& etat() noexcept { return etat_; }
  const EtatClaude& etat() const noexcept { return etat_; }
  double maintenant() const { return parametres_.horloge(); }
  ReglagesDuCompte& reglages() { return *parametres_.reglages; }
  JetonDeLAgent& jeton() { return jeton_; }
  const std::filesystem::path& dossier() const noexcept { return parametres_.dossier; }
  void signaler() const { parametres_.signaler(); }
  // Raised after every coding-agent request: wakes the ticker.
  SignalDeReveil& reveil_de_la_veille() noexcept { return reveil_veille_; }
  // Raised after every coding-agent request and by the ticker when it
  // changed something: wakes the delivery of the replies.
  SignalDeReveil& reveil_de_livraison() noexcept { return reveil_livraison_; }

  // --- Hook intake --------------------------------------------------------

  // The intake of one request line. `depuis_le_socket` is false for
  // "claude.recevoir", whose caller marks the topic itself and leaves the
  // queued replies for the next delivery.
  boost::asio::awaitable<SuiteDeRequete> accueillir(std::string ligne, bool depuis_le_socket);

  // Applies an event that is not a permission request. Gives the transcript
  // reading of an end of turn to start, if any.
  std::optional<LectureDeFinDeTour> notifier_session_claude(const EvenementCrochet& evenement,
                                                             const std::optional<Hote>& hote);

  // Registers a permission request (after its folder's git settings check).
  ResultatDemande enregistrer_demande_autorisation(const EvenementCrochet& evenement, std::optional<Hote> hote,
                                                   std::optional<donnees::Valeur> suggestions);

  // Takes the reply queue out, leaving it empty.
  std::vector<ReponseEnAttente> prendre_reponses();

  // --- Decisions ----------------------------------------------------------

  // Applied only for the current request, at least 0.6 s after it became
  // current. Whether it was applied.
  bool decider_demande(const IdDeDemande& id, Decision decision);
  void rafraichir_marqueur(double maintenant);

  // --- Automatic approval -------------------------------------------------

  bool automatique_active(double maintenant) const;
  void autoriser_automatiquement(double secondes);
  void arreter_automatique();

  // --- History ------------------------------------------------------------

  void ajouter_a_l_historique(const DemandeDAutorisation& demande, IssueDeDemande issue,
                              std::optional<std::string> raison);
  void noter_execution(EntreeHistorique entree);
  void ecrire_historique_claude();

  // "claude.demarrer": keeps both paths; the first time, restores the
  // automatic approval, checks the hook link and loads the history.
  void lire_historique_claude(std::string personnel, std::string crochet);

  // --- Ticker -------------------------------------------------------------

  // One pass: expired requests, the automatic approval's end, the flash,
  // idle sessions. Whether something changed.
  bool passe_de_veille();

  // --- Risk ---------------------------------------------------------------

  std::optional<VerdictDeRisque> evaluer(std::string_view outil, std::string_view detail, std::string_view cwd,
                                         std::string_view session) const;

  // --- ServiceDesSessions -------------------------------------------------
  std::string dossier_personnel() override { return etat_.dossier_personnel; }
  CachesDeLArchive caches_de_l_archive() override { return etat_.caches_de_l_archive; }
  void remplacer_caches_de_l_archive(CachesDeLArchive caches) override {
    etat_.caches_de_l_archive = std::move(caches);
  }
  boost::asio::awaitable<SuiteDeRequete> recevoir_requete_crochet(std::string ligne) override;
  OptionsDeDecouverte options_de_decouverte() override { return parametres_.decouverte; }

 private:
  IdDeDemande nouvel_id() const { return parametres_.tirage(); }
  void clore_demandes_reglees_ailleurs(std::vector<DemandeDAutorisation> demandes);
  void marquer_session_active(const std::string& session, double maintenant);
  void noter_modifications_approuvees(std::string_view cwd, std::string_view outil, std::string_view detail);
  void noter_compilation_approuvee(const std::string& session, std::string_view cwd);
  void enregistrer_automatique();
  void restaurer_automatique();
  void lancer_lecture_de_fin_de_tour(LectureDeFinDeTour lecture);

  ParametresDuService parametres_;
  std::string dossier_de_donnees_;
  EtatClaude etat_;
  JetonDeLAgent jeton_;
  SignalDeReveil reveil_veille_;
  SignalDeReveil reveil_livraison_;
  std::weak_ptr<ServiceClaude> moi_;

  friend std::shared_ptr<ServiceClaude> creer_service_claude(ParametresDuService parametres);

 protected:
  // For a derived service made by its own builder: the weak reference to
  // itself that the tasks it starts hold.
  void lier(std::weak_ptr<ServiceClaude> moi);
};

// The service, holding a weak reference to itself for the tasks it starts.
std::shared_ptr<ServiceClaude> creer_service_claude(ParametresDuService parametres);

// Session bookkeeping, shared by the intake and the decisions.
void mettre_a_jour_session(std::map<std::string, SessionClaude, std::less<>>& sessions,
                           const EvenementCrochet& evenement, const std::optional<Hote>& hote, double maintenant);
std::vector<DemandeDAutorisation> retirer_demandes_de_session(std::vector<DemandeDAutorisation>& demandes,
                                                              std::string_view session,
                                                              const std::optional<std::string>& tool_use_id);
bool demande_en_attente_pour_session(const std::vector<DemandeDAutorisation>& demandes, std::string_view session);
std::optional<Hote> hote_de_session(const std::optional<Hote>& hote,
                                    const std::map<std::string, SessionClaude, std::less<>>& sessions,
                                    std::string_view session);

}  // namespace orvath::coeur::claude_code
