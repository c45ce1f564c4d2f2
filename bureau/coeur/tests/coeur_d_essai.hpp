#pragma once
// A core host context over a real master thread for the bridge's tests: the
// test's own handler is registered in the real bridge for the families
// whose names the tests send, and answers from a table the test fills; the
// host's clock is the test's, whose sleeps end when the test moves it; the
// host log is kept in memory.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bureau/coeur/contexte_du_coeur.hpp"
#include "bureau/coeur/horloge_du_hote.hpp"
#include "coeur/relais/client_du_maitre.hpp"
#include "coeur/maitre.hpp"
#include "coeur/fil/un_coup.hpp"
#include "coeur/messagerie/hote_de_l_appareil.hpp"
#include "coeur/pont/pont.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::bureau::essai {

// The host's clock for a test: it moves only when the test moves it, and a
// sleep ends once the clock reaches its end.
class HorlogeDEssai final : public HorlogeDuHote {
 public:
  Instant maintenant() const override {
    std::lock_guard garde(verrou_);
    return temps_;
  }

  boost::asio::awaitable<void> dormir(Duree duree) const override {
    if (duree <= Duree::zero()) co_return;
    auto [envoi, reception] = coeur::fil::Signal::creer();
    {
      std::lock_guard garde(verrou_);
      dormeurs_.push_back({temps_ + duree, std::move(envoi)});
    }
    auto attente = reception.recevoir();
    co_await std::move(attente);
  }

  void avancer(Duree duree) {
    std::vector<coeur::fil::Signal::Envoyeur> reveilles;
    {
      std::lock_guard garde(verrou_);
      temps_ += duree;
      for (auto it = dormeurs_.begin(); it != dormeurs_.end();) {
        if (it->fin <= temps_) {
          reveilles.push_back(std::move(it->envoi));
          it = dormeurs_.erase(it);
        } else {
          ++it;
        }
      }
    }
    for (auto& e : reveilles) e.envoyer({});
  }

  std::size_t dormeurs() const {
    std::lock_guard garde(verrou_);
    return dormeurs_.size();
  }

 private:
  struct Dormeur {
    Instant fin;
    coeur::fil::Signal::Envoyeur envoi;
  };
  mutable std::mutex verrou_;
  Instant temps_{std::chrono::hours(1000)};
  mutable std::vector<Dormeur> dormeurs_;
};

// The host log of a test (the account's other services refuse).
class JournalDEssai final : public coeur::messagerie::HoteDeLAppareil {
 public:
  std::expected<std::optional<std::string>, std::string> lire_secret(std::string_view) override {
    return std::unexpected("pas de coffre");
  }
  std::expected<void, std::string> ecrire_secret(std::string_view, std::string_view) override {
    return std::unexpected("pas de coffre");
  }
  std::expected<std::pair<protocole::OctetsSecrets, protocole::OctetsSecrets>, std::string> creer_cles_appareil()
      override {
    return std::unexpected("pas de clés");
  }
  std::expected<coeur::messagerie::ClesDeLAppareil, std::string> ouvrir_cles_appareil(protocole::VueOctets,
                                                                                     protocole::VueOctets) override {
    return std::unexpected("pas de clés");
  }
  void journaliser(std::string ligne) override {
    std::lock_guard garde(verrou_);
    lignes_.push_back(std::move(ligne));
  }
  std::vector<std::string> lignes() const {
    std::lock_guard garde(verrou_);
    return lignes_;
  }

 private:
  mutable std::mutex verrou_;
  std::vector<std::string> lignes_;
};

// Waits for `condition` without a fixed sleep: polls it until it holds, for
// a minute at most (then the test fails).
inline bool attendre_que(const std::function<bool()>& condition) {
  const auto fin = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > fin) {
      ADD_FAILURE() << "la condition attendue n'est pas venue";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class CoeurDEssai {
 public:
  struct Appel {
    std::string nom;
    std::string arguments;
    HorlogeDuHote::Instant instant;
  };
  // The test's answer to a request: a JSON text (an error is a text with
  // an "erreur" member).
  using Repondeur = std::function<std::string(const std::string& nom, const std::string& arguments)>;

  // `familles`: the bridge families the test's handler serves.
  explicit CoeurDEssai(std::vector<coeur::pont::Famille> familles = {coeur::pont::Famille::Messagerie},
                       std::function<void(coeur::BranchementsDuMaitre&)> completer = {}) {
    auto pont = coeur::pont::Pont::creer();
    for (const auto famille : familles) {
      pont->inscrire_famille(famille, [this](coeur::ContexteDuMaitre contexte, const coeur::pont::RequeteDePont& r)
                                          -> boost::asio::awaitable<coeur::pont::ReponseDePont> {
        co_return traiter(contexte, r);
      });
    }
    coeur::BranchementsDuMaitre branchements;
    pont->brancher(branchements);
    if (completer) completer(branchements);
    coeur::Maitre::Parametres p;
    p.dossier = "/nulle-part";
    // A client without address, as without any relay set.
    p.config_relais = [] {
      return std::make_shared<const coeur::ClientRelais>(coeur::relais::nouveau_client_relais({}, {}));
    };
    p.branchements = std::make_shared<const coeur::BranchementsDuMaitre>(std::move(branchements));
    maitre_ = coeur::Maitre::lancer(std::move(p));
    contexte = std::make_shared<ContexteDuCoeur>();
    contexte->maitre = maitre_;
    contexte->compte = journal;
    contexte->horloge = horloge;
  }
  ~CoeurDEssai() {
    // Tasks still under way post nothing more; the threads are joined.
    contexte->arret->annoncer();
    maitre_->arreter_et_joindre();
  }

  // Answers `texte` to `nom` from now on.
  void repondre(const std::string& nom, std::string texte) {
    std::lock_guard garde(verrou_);
    reponses_[nom] = [texte = std::move(texte)](const std::string&, const std::string&) { return texte; };
  }
  void repondre(const std::string& nom, Repondeur repondeur) {
    std::lock_guard garde(verrou_);
    reponses_[nom] = std::move(repondeur);
  }
  // Holds the master thread in the next requests until `relacher`.
  void retenir() {
    std::lock_guard garde(verrou_);
    retenu_ = true;
  }
  void relacher() {
    {
      std::lock_guard garde(verrou_);
      retenu_ = false;
    }
    cv_.notify_all();
  }

  std::vector<Appel> appels() const {
    std::lock_guard garde(verrou_);
    return appels_;
  }
  std::size_t appels_de(std::string_view nom) const {
    std::lock_guard garde(verrou_);
    std::size_t n = 0;
    for (const auto& a : appels_) n += a.nom == nom;
    return n;
  }
  // Waits until `n` requests of `nom` reached the handler, and until the
  // host's tasks took their answers in.
  void attendre_appels(std::string_view nom, std::size_t n) {
    attendre_que([&] { return appels_de(nom) >= n; });
  }

  const coeur::Maitre& maitre() const { return *maitre_; }

  // Reads through `lecture` once (which starts the fetches of new entries),
  // waits until no fetch runs, and reads again: the answers as cached.
  template <class Lecture>
  auto lu(Lecture lecture) {
    (void)lecture();
    attendre_que([&] { return contexte->cache->nombre_en_cours() == 0; });
    return lecture();
  }
  // The requests that reached the core, as "name arguments" lines.
  std::vector<std::string> envois() const {
    std::vector<std::string> lignes;
    for (const auto& a : appels()) lignes.push_back(a.nom + " " + a.arguments);
    return lignes;
  }

  std::shared_ptr<HorlogeDEssai> horloge = std::make_shared<HorlogeDEssai>();
  std::shared_ptr<JournalDEssai> journal = std::make_shared<JournalDEssai>();
  std::shared_ptr<ContexteDuCoeur> contexte;

 private:
  coeur::pont::ReponseDePont traiter(coeur::ContexteDuMaitre&, const coeur::pont::RequeteDePont& r) {
    std::unique_lock garde(verrou_);
    appels_.push_back({r.nom, r.arguments, horloge->maintenant()});
    cv_.wait(garde, [&] { return !retenu_; });
    auto it = reponses_.find(r.nom);
    if (it == reponses_.end()) return coeur::pont::ReponseDePont::suivant();
    Repondeur repondeur = it->second;
    garde.unlock();
    return coeur::pont::ReponseDePont::reponse(repondeur(r.nom, r.arguments));
  }

  mutable std::mutex verrou_;
  std::condition_variable cv_;
  bool retenu_ = false;
  std::map<std::string, Repondeur, std::less<>> reponses_;
  std::vector<Appel> appels_;
  std::shared_ptr<coeur::Maitre> maitre_;
};

}  // namespace orvath::bureau::essai
