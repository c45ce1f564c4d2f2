#pragma once
// The core of the headless program: the master thread and its services
// wired with the desktop's own pieces, the coding-agent supervision and the
// account state ("compte.etat") registered with the bridge, the account's
// opening, and the hook socket server with its decision delivery. Only the services that exist are wired; the others keep their
// slot empty, so that reaching one is a fatal wiring fault, never a made-up
// answer.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "bureau/demarrage.hpp"

namespace orvath::coeur {
class Maitre;
}

namespace orvath::bureau {

class ContexteDeDemarrage;
struct ContexteDuCoeur;
class EmplacementDuCrochet;

struct ParametresDuCoeur {
  // The account's data folder.
  std::filesystem::path donnees;
  // The secrets folder, the vault of the account's secrets.
  std::filesystem::path secrets;
  // The system temporary folder, when the environment names one.
  std::optional<std::filesystem::path> temporaire;
  // The hook socket's path.
  std::filesystem::path socket;
  // The folder given with "--donnees", if any (the agent's home folder
  // follows it).
  std::optional<std::string> donnees_demandees;
  // The account's folders and device key; without them no account opens.
  std::shared_ptr<const DossiersDuCompte> compte;
  // The relay of "--relais" and "--relais-cle", checked by the start.
  std::optional<SurchargeDuRelais> relais;
  // For the test driver only: called on the master thread once a reception
  // pass saved the messaging state, before its ranks are recorded applied.
  std::function<void()> apres_enregistrement_des_recus;
  // For the test driver only: the messaging's wall clock in milliseconds
  // since 1970 (the system's when empty).
  std::function<std::int64_t()> horloge_de_la_messagerie;
  // For the test driver only: tell a device that lost its session with us
  // at every failure, not once every 600 s.
  bool avis_de_session_perdue_sans_limite = false;
  // For the test driver only: told each topic the core marks.
  std::function<void(std::string_view)> sujet_marque;
};

struct PlaceDuHote;

// The started core. `arreter` (or dropping it) stops the master thread and
// its tasks, joins the threads, then stops the hook server, whose socket
// file is removed; it may come at any moment of the start, the account's
// opening included.
class CoeurDuBureau {
 public:
  ~CoeurDuBureau();
  CoeurDuBureau(const CoeurDuBureau&) = delete;
  CoeurDuBureau& operator=(const CoeurDuBureau&) = delete;

  // Starts the core threads and the account's opening, and returns at
  // once. The opening goes on in the core environment: once the core is
  // ready (the messaging engine installed, or its opening over) it starts
  // the supervision and the hook server (a hook server that cannot start
  // is logged and the core runs without it), then calls `pret`, unless
  // the stop came first. The relay is the one of the command line, else the
  // one the account's identity record keeps; without either the messaging
  // stays closed.
  static std::unique_ptr<CoeurDuBureau> demarrer(const ParametresDuCoeur& parametres, std::function<void()> pret);

  bool serveur_crochet_demarre() const;
  // The master thread once started, for requests from outside (the test
  // driver); empty before.
  std::shared_ptr<coeur::Maitre> maitre() const;
  // The core host context once the account is open (the test driver reads
  // the host's sources through it); empty before.
  std::shared_ptr<ContexteDuCoeur> hote() const;
  // The start context, through which the welcome screen's flows reach the
  // core before an account is open.
  std::shared_ptr<ContexteDeDemarrage> acces() const { return acces_; }
  void arreter();

 private:
  CoeurDuBureau() = default;

  std::shared_ptr<class ArretDuCoeur> arret_;
  std::shared_ptr<PlaceDuHote> hote_;
  std::shared_ptr<ContexteDeDemarrage> acces_;
  std::shared_ptr<EmplacementDuCrochet> emplacement_;
};

}  // namespace orvath::bureau
