#pragma once
// A send-queue executor on the test's own thread, as on the master thread:
// a runtime with its local task set, one reserve worker for the writes, a
// clock the test moves, and an `envoyer` that records each call and answers
// with what the test scripted (failing every device by default), at once or
// when the test releases it.

#include <utility>

#include <chrono>
#include <condition_variable>
#include <map>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>

#include "coeur/fil/taches_locales.hpp"
#include "coeur/fil/un_coup.hpp"
#include "coeur/messagerie/executeur_d_envoi.hpp"
#include "coeur/messagerie/tests/reserve_simple.hpp"

namespace orvath::coeur::messagerie::essais {

using file_d_envoi::DestinatairesDeConversation;
using file_d_envoi::EnvoiEnAttente;
using file_d_envoi::Executeur;

inline protocole::Identifiant16 id16(std::uint8_t octet) {
  protocole::Identifiant16 id;
  id.fill(octet);
  return id;
}

inline DestinataireAppareil appareil(std::uint8_t octet) {
  DestinataireAppareil d;
  d.identite = protocole::Octets(32, octet);
  d.appareil = protocole::Octets(16, octet);
  d.boite = protocole::Octets(32, octet);
  return d;
}

struct AppelDEnvoi {
  Envoi envoi;
  std::vector<protocole::Octets> pairs;
  std::vector<protocole::Octets> miens;
  bool silencieux = false;
};

class BancDeLExecuteur {
  // The reserve outlives the runtime, whose tasks hold the executor and,
  // through it, the reserve's queue.
  ReserveSimple reserve_;
  boost::asio::io_context contexte_{1};
  InstallationDeTachesLocales installation_;
  std::mutex verrou_;
  std::condition_variable condition_;
  bool ecritures_retenues_ = false;
  std::size_t ecritures_commencees_ = 0;
  std::vector<std::vector<std::uint8_t>> ecrits_;
  std::deque<fil::Signal::Envoyeur> retenus_;
  file_d_envoi::OperationsDeLExecuteur operations_;

 public:
  explicit BancDeLExecuteur(file_d_envoi::ContenuDeLaFile contenu = {}, bool avec_persister = true)
      : installation_(contexte_) {
    file_d_envoi::OperationsDeLExecuteur op;
    op.fournir_destinataires = [this](const protocole::Identifiant16& c) -> std::optional<DestinatairesDeConversation> {
      ++demandes;
      auto it = destinataires.find(c);
      if (it == destinataires.end()) return std::nullopt;
      return it->second;
    };
    op.envoyer = [this](Envoi e, std::vector<DestinataireAppareil> p, std::vector<DestinataireAppareil> m,
                        bool s) {
      if (envoyer_reel) return envoyer_reel(std::move(e), std::move(p), std::move(m), s);
      return envoyer(std::move(e), std::move(p), std::move(m), s);
    };
    op.noter_parti = [this](const protocole::Identifiant16& m) { partis.push_back(m); };
    op.noter_expire = [this](const protocole::Identifiant16& m) { expires.push_back(m); };
    op.signaler = [this] { ++signaux; };
    op.maintenant = [this] { return horloge; };
    if (avec_persister) {
      op.persister = [this](std::vector<std::uint8_t> octets) {
        std::unique_lock garde(verrou_);
        ++ecritures_commencees_;
        condition_.wait(garde, [this] { return !ecritures_retenues_; });
        ecrits_.push_back(std::move(octets));
      };
    }
    operations_ = op;
    executeur = Executeur::creer(std::move(op), reserve_.expediteur(), std::move(contenu));
  }

  // A new executor over what the file held, as after a restart; the
  // former one is let go once its writes have ended.
  void redemarrer(file_d_envoi::ContenuDeLaFile contenu) {
    tourner();
    executeur = Executeur::creer(operations_, reserve_.expediteur(), std::move(contenu));
  }

  // Runs the runtime until `condition` holds, for at most `limite`.
  template <class Condition>
  bool tourner_jusqu_a(Condition condition, std::chrono::milliseconds limite = std::chrono::seconds(20)) {
    const auto fin = std::chrono::steady_clock::now() + limite;
    while (!condition()) {
      if (std::chrono::steady_clock::now() >= fin) return false;
      contexte_.restart();
      contexte_.run_for(std::chrono::milliseconds(5));
    }
    tourner();
    return true;
  }
  ~BancDeLExecuteur() {
    liberer_les_ecritures();
    for (auto& r : retenus_) r.envoyer({});
    tourner();
    executeur.reset();
  }

  // Runs what is ready on the test's thread, and the writes to their end,
  // for at most two seconds.
  void tourner() {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    do {
      contexte_.restart();
      contexte_.poll();
      if (!executeur || !executeur->ecriture_en_cours() || ecritures_retenues()) {
        contexte_.restart();
        contexte_.poll();
        return;
      }
      contexte_.run_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < limite);
  }
  // Runs the runtime for real time (the wake-up timer sleeps for real).
  void tourner_pendant(std::chrono::milliseconds duree) {
    contexte_.restart();
    contexte_.run_for(duree);
    tourner();
  }

  void retenir_les_ecritures() {
    std::lock_guard garde(verrou_);
    ecritures_retenues_ = true;
  }
  void liberer_les_ecritures() {
    {
      std::lock_guard garde(verrou_);
      ecritures_retenues_ = false;
    }
    condition_.notify_all();
  }
  bool ecritures_retenues() {
    std::lock_guard garde(verrou_);
    return ecritures_retenues_;
  }
  // Waits (two seconds at most) until `n` writes have started.
  bool attendre_ecritures_commencees(std::size_t n) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < limite) {
      {
        std::lock_guard garde(verrou_);
        if (ecritures_commencees_ >= n) return true;
      }
      contexte_.restart();
      contexte_.run_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  std::vector<std::vector<std::uint8_t>> ecrits() {
    std::lock_guard garde(verrou_);
    return ecrits_;
  }

  // Sends answer at once unless held; held sends wait for `relacher`.
  bool retenir_les_envois = false;
  void relacher(std::size_t i) { retenus_.at(i).envoyer({}); }
  std::size_t envois_retenus() const { return retenus_.size(); }

  std::shared_ptr<Executeur> executeur;
  double horloge = 1000000.0;
  std::map<protocole::Identifiant16, DestinatairesDeConversation> destinataires;
  std::function<BilanDEnvoi(const AppelDEnvoi&)> reponse = [](const AppelDEnvoi& a) {
    BilanDEnvoi b;
    b.echoues = a.pairs;
    b.echoues.insert(b.echoues.end(), a.miens.begin(), a.miens.end());
    return b;
  };
  // Replaces the scripted answers by a real send when set.
  std::function<boost::asio::awaitable<BilanDEnvoi>(Envoi, std::vector<DestinataireAppareil>,
                                                    std::vector<DestinataireAppareil>, bool)>
      envoyer_reel;
  std::vector<AppelDEnvoi> appels;
  std::vector<protocole::Identifiant16> partis;
  std::vector<protocole::Identifiant16> expires;
  int signaux = 0;
  int demandes = 0;

 private:
  boost::asio::awaitable<BilanDEnvoi> envoyer(Envoi e, std::vector<DestinataireAppareil> p,
                                              std::vector<DestinataireAppareil> m, bool s) {
    AppelDEnvoi appel{std::move(e), {}, {}, s};
    for (auto& d : p) appel.pairs.push_back(d.appareil);
    for (auto& d : m) appel.miens.push_back(d.appareil);
    appels.push_back(appel);
    if (retenir_les_envois) {
      auto [envoyeur, recepteur] = fil::Signal::creer();
      retenus_.push_back(std::move(envoyeur));
      auto attente = recepteur.recevoir();
      co_await std::move(attente);
    }
    co_return reponse(appel);
  }

};

}  // namespace orvath::coeur::messagerie::essais
