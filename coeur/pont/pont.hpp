#pragma once

// The request bridge between the desktop host and the core.
//
// The host sends a named request `domaine.action` with its arguments as a
// JSON text (`requete_nommee`, or `Pont::requete_immediate`); the bridge
// runs it on the master thread through the chain of family handlers that
// the features register, marks the change-feed topics of the answer, runs
// the post-request hooks, keeps the answer for the remembered reads
// (`retenir_reponse`, coeur/reponses_retenues.hpp), and
// answers a JSON text: the handler's answer, or an object whose "erreur"
// member holds a French text.
//
// A handler is registered for one family (table_des_methodes.hpp) and sees
// only the names of that family's table. Handlers are asked in the order in
// which they were registered; the first one that does not pass the name on
// gives the outcome. A name that no handler takes is answered by
// `verifier_methode`: "fonction inconnue : {nom}" outside the method table,
// the not-yet-served text for a name of the table.
//
// A few rules belong to the bridge rather than to a family:
// - after a coding-agent request, whatever its outcome, the topic "claude"
//   is marked, unless the name ends in ".etat" or is "claude.projets";
// - after a community answer that is not an error, and whose name is not
//   one of the community reading names, the topic "communautes" is marked;
// - after a successful "veyla.accepter", the topics "jour" and "espaces"
//   are marked after the answer's own.
//
// Wiring: handlers, hooks and slots are registered while the program wires
// the core, before `brancher`; a registration after it is a fatal error.
// After that, the bridge is immutable but for its immediate-request queue,
// and may be shared by every thread.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "coeur/branchements_du_maitre.hpp"
#include "coeur/etat_du_maitre.hpp"
#include "coeur/fil/contexte_du_maitre.hpp"
#include "coeur/fil/un_coup.hpp"
#include "coeur/pont/reponse_de_pont.hpp"
#include "coeur/pont/table_des_methodes.hpp"

namespace orvath::coeur {
class Maitre;
}

namespace orvath::coeur::pont {

// One request as the handlers see it.
struct RequeteDePont {
  std::string nom;
  std::string arguments;  // JSON text; "{}" when the host gave none
  bool drapeau = true;    // the request flag of the `Maitre`
  // The local offset from UTC in seconds, read from the host clock for this
  // request (0 without a clock).
  std::int64_t decalage_horaire = 0;
};

// A family handler: runs one request of its family on the master thread.
using TraitantDeFamille =
    std::function<boost::asio::awaitable<ReponseDePont>(ContexteDuMaitre, const RequeteDePont&)>;

// A post-request hook: runs after every request on the master thread, with
// the answer text; gives the answer to send on (most hooks give it back
// unchanged; "messages.fil" gets its suggestions this way).
using CrochetApresRequete = std::function<boost::asio::awaitable<std::string>(
    ContexteDuMaitre, const RequeteDePont&, std::string reponse)>;

// The account's 16-byte author identifier, when the messaging engine is
// open (handed to the remembered answers).
using AuteurDuCompte = std::function<std::optional<Identifiant16>(ContexteDuMaitre&)>;

class Pont : public std::enable_shared_from_this<Pont> {
 public:
  static std::shared_ptr<Pont> creer();

  Pont(const Pont&) = delete;
  Pont& operator=(const Pont&) = delete;

  // --- Wiring ---------------------------------------------------------------

  // Appends a handler of `famille` to the chain.
  void inscrire_famille(Famille famille, TraitantDeFamille traitant);
  // Appends a hook; hooks run in registration order.
  void ajouter_crochet_apres_requete(CrochetApresRequete crochet);
  void definir_auteur_du_compte(AuteurDuCompte auteur);

  // Puts the bridge's request task and its merge of the shown messages into
  // the master's wiring, and freezes the bridge. The task holds the bridge.
  void brancher(BranchementsDuMaitre& branchements);

  // --- Requests (master thread) ---------------------------------------------

  // The request task of `BranchementsDuMaitre`: `traiter_requete` of the
  // request, with the offset read from the master state's clock.
  boost::asio::awaitable<std::string> tache_de_requete(ContexteDuMaitre contexte, RequeteNommee requete) const;

  // Runs one request: the handlers, the topics, the bridge's family rules,
  // the hooks, then the remembered answers (`retenir_reponse`). Answers the
  // text to send back.
  boost::asio::awaitable<std::string> traiter_requete(ContexteDuMaitre contexte, RequeteDePont requete) const;

  // Only the chain of handlers, with the bridge's family rules: the outcome
  // of the first handler that takes the name (pass-on when none does). The
  // outcome's topics are not marked here.
  boost::asio::awaitable<ReponseDePont> appeler_les_familles(ContexteDuMaitre contexte,
                                                             const RequeteDePont& requete) const;

  // --- The immediate path ---------------------------------------------------

  // From any thread but the master: queues the request for the immediate
  // worker and awaits its answer. A remembered answer of the same name and
  // argument text is answered without running the request; "messages.envoyer"
  // first shows its message in its conversation's thread.
  boost::asio::awaitable<std::string> requete_immediate(const Maitre& maitre, std::string nom,
                                                        std::string arguments);

  // On the master thread: queues a request for the immediate worker and
  // places the worker when none runs (`lancer_requetes_immediates`). The
  // answer comes through `reponse`.
  void mettre_en_file_immediate(ContexteDuMaitre& contexte, RequeteDePont requete,
                                fil::UnCoup<std::string>::Envoyeur reponse);

 private:
  Pont() = default;

  struct Inscription {
    Famille famille;
    TraitantDeFamille traitant;
  };
  struct RequeteEnFile {
    RequeteDePont requete;
    fil::UnCoup<std::string>::Envoyeur reponse;
  };

  void verifier_non_fige(const char* quoi) const;
  std::optional<RequeteEnFile> prendre_en_file();
  static boost::asio::awaitable<void> requetes_immediates(std::shared_ptr<Pont> pont, ContexteDuMaitre contexte);
  std::optional<Identifiant16> auteur(ContexteDuMaitre& contexte) const;

  std::vector<Inscription> chaine_;
  std::vector<CrochetApresRequete> crochets_;
  AuteurDuCompte auteur_du_compte_;
  bool fige_ = false;

  // The immediate queue: filled and emptied on the master thread only; the
  // mutex keeps a bridge shared by two cores (tests) sound.
  std::mutex file_mutex_;
  std::deque<RequeteEnFile> file_immediate_;
};

// The local offset of the master state's host clock; 0 without a clock.
std::int64_t decalage_du_maitre(ContexteDuMaitre& contexte);

// The answer text of a family's outcome for `nom`: an answer marks each of
// its topics in order and gives its text; an error gives the error object;
// a pass-on gives `verifier_methode` of the name.
std::string reponse_de_famille(const ContexteDuMaitre& contexte, std::string_view nom, ReponseDePont issue);

}  // namespace orvath::coeur::pont
