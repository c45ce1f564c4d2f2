#include "bureau/serveur_crochet.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "bureau/descripteur.hpp"
#include "bureau/entrees_sorties.hpp"
#include "bureau/journal.hpp"
#include "coeur/fil/fil_nomme.hpp"
#include "hook/chemin.hpp"

namespace orvath::bureau {

namespace {

using Horloge = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::size_t pile_du_crochet = 1024u * 1024u;
constexpr milliseconds pause_apres_echec_d_accept{200};

struct DecisionAnticipee {
  Horloge::time_point rangee;
  std::string texte;
};

// A request line for the receiver, and what it made of it.
struct Travail {
  std::uint64_t numero = 0;
  std::string ligne;
};
struct Resultat {
  std::uint64_t numero = 0;
  std::expected<IssueCrochet, std::string> issue;
};

Horloge::time_point plus_tard(Horloge::time_point depuis, milliseconds delai) {
  // A deadline that cannot be represented means no deadline.
  if (delai >= std::chrono::duration_cast<milliseconds>(Horloge::time_point::max() - depuis)) {
    return Horloge::time_point::max();
  }
  return depuis + delai;
}

}  // namespace

// Shared by the server's thread, the receiver threads and the decision
// delivery. Everything but the settings and the atomics is under `verrou`.
class EtatCrochet {
 public:
  explicit EtatCrochet(ReglagesDuCrochet r) : reglages(std::move(r)), reveil(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

  const ReglagesDuCrochet reglages;
  std::mutex verrou;
  // Wait key to the number of the connection that waits under it.
  std::unordered_map<std::string, std::uint64_t> en_attente;
  std::unordered_map<std::string, DecisionAnticipee> decisions_anticipees;
  // Answers for waiting connections, delivered here and written by the
  // server's thread.
  std::vector<std::pair<std::uint64_t, std::string>> livrees;
  std::deque<Travail> travaux;
  std::vector<Resultat> resultats;
  std::condition_variable travail_pret;
  std::size_t fils_lances = 0;
  std::size_t fils_libres = 0;
  std::atomic<std::uint64_t> numero_suivant{0};
  std::atomic<bool> arret{false};
  // Wakes the server's thread.
  Descripteur reveil;

  void reveiller() {
    const std::uint64_t un = 1;
    (void)!::write(reveil.fd(), &un, sizeof un);
  }

  void remettre(std::string_view cle, std::string texte) {
    {
      std::lock_guard garde(verrou);
      if (auto attente = en_attente.find(std::string(cle)); attente != en_attente.end()) {
        livrees.emplace_back(attente->second, std::move(texte));
        en_attente.erase(attente);
      } else {
        const Horloge::time_point maintenant = reglages.horloge();
        std::erase_if(decisions_anticipees, [&](const auto& entree) {
          return maintenant - entree.second.rangee >= reglages.delai_d_attente;
        });
        decisions_anticipees.insert_or_assign(std::string(cle), DecisionAnticipee{maintenant, std::move(texte)});
        return;
      }
    }
    reveiller();
  }
};

namespace {

// Calls the receiver for one request after another until the server
// stops and no request is left.
void recevoir_les_demandes(std::shared_ptr<EtatCrochet> etat, std::shared_ptr<const RecepteurCrochet> recepteur) {
  for (;;) {
    Travail travail;
    {
      std::unique_lock garde(etat->verrou);
      etat->travail_pret.wait(garde, [&] { return !etat->travaux.empty() || etat->arret.load(); });
      if (etat->travaux.empty()) {
        --etat->fils_libres;
        --etat->fils_lances;
        return;
      }
      travail = std::move(etat->travaux.front());
      etat->travaux.pop_front();
      --etat->fils_libres;
    }
    auto issue = (*recepteur)(std::move(travail.ligne));
    {
      std::lock_guard garde(etat->verrou);
      etat->resultats.push_back({travail.numero, std::move(issue)});
      ++etat->fils_libres;
    }
    etat->reveiller();
  }
}

// One connection, from its acceptance to its close.
struct Connexion {
  enum class Phase : std::uint8_t { lecture, reception, attente, ecriture };
  Descripteur socket;
  Phase phase = Phase::lecture;
  std::string tampon;  // the request line, then the answer
  std::size_t ecrits = 0;
  Horloge::time_point echeance;
  Horloge::time_point fin_de_lecture;
  std::string cle;  // while waiting
};

// The server's thread: accepts, reads the request lines, hands them to the
// receiver threads, holds the waiting connections and writes the answers,
// for every connection at once.
class Serveur {
 public:
  Serveur(Descripteur ecoute, std::shared_ptr<EtatCrochet> etat, RecepteurCrochet recepteur)
      : ecoute_(std::move(ecoute)),
        etat_(std::move(etat)),
        recepteur_(std::make_shared<const RecepteurCrochet>(std::move(recepteur))),
        reglages_(etat_->reglages) {}

  void servir() {
    std::vector<pollfd> attentes;
    std::vector<std::uint64_t> numeros;
    for (;;) {
      const bool arret = etat_->arret.load();
      if (arret) arreter_l_ecoute();
      if (arret && connexions_.empty()) return;

      attentes.clear();
      numeros.clear();
      attentes.push_back({etat_->reveil.fd(), POLLIN, 0});
      const auto maintenant = Horloge::now();
      // While the receiver has its fill of requests, new connections wait
      // in the system's queue.
      const bool en_pause = maintenant < reprise_d_accept_;
      const bool accepter = ecoute_.valide() && demandes_ < reglages_.demandes_max && !en_pause;
      attentes.push_back({accepter ? ecoute_.fd() : -1, POLLIN, 0});
      Horloge::time_point prochaine =
          ecoute_.valide() && en_pause ? reprise_d_accept_ : Horloge::time_point::max();
      for (auto& [numero, c] : connexions_) {
        short evenements = 0;
        if (c.phase == Connexion::Phase::lecture) evenements = POLLIN;
        if (c.phase == Connexion::Phase::ecriture) evenements = POLLOUT;
        if (c.phase == Connexion::Phase::reception) continue;
        // While waiting, only a hang-up is watched: POLLHUP comes only when
        // the peer has closed both ways, so a peer that merely shut down
        // its sending side still gets its answer.
        attentes.push_back({c.socket.fd(), evenements, 0});
        numeros.push_back(numero);
        prochaine = std::min(prochaine, c.echeance);
      }
      int delai_ms = -1;
      if (prochaine != Horloge::time_point::max()) {
        const auto reste = std::chrono::ceil<milliseconds>(prochaine - maintenant);
        delai_ms = static_cast<int>(std::clamp<milliseconds::rep>(reste.count(), 0, INT_MAX));
      }
      if (::poll(attentes.data(), attentes.size(), delai_ms) < 0 && errno != EINTR) {
        journal("orvath::crochet").warn("crochet : accept a échoué ({})", texte_systeme(errno));
        std::this_thread::sleep_for(pause_apres_echec_d_accept);
        continue;
      }
      if ((attentes[0].revents & POLLIN) != 0) {
        std::uint64_t compte = 0;
        (void)!::read(etat_->reveil.fd(), &compte, sizeof compte);
      }
      prendre_ce_qui_est_arrive();
      for (std::size_t i = 0; i < numeros.size(); ++i) {
        if (attentes[i + 2].revents != 0) avancer(numeros[i], attentes[i + 2].revents);
      }
      expirer(Horloge::now());
      if ((attentes[1].revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL)) != 0) accepter_les_connexions();
    }
  }

 private:
  void arreter_l_ecoute() {
    if (!ecoute_.valide()) return;
    ecoute_.fermer();
    // Requests still being read are dropped; those with the receiver end
    // as it answers, and the waiting ones answer "{}\n".
    std::erase_if(connexions_, [](const auto& entree) { return entree.second.phase == Connexion::Phase::lecture; });
  }

  std::size_t lectures() const {
    return static_cast<std::size_t>(std::ranges::count_if(
        connexions_, [](const auto& entree) { return entree.second.phase == Connexion::Phase::lecture; }));
  }

  // Beyond the limit, the connection being read that has waited longest
  // without sending a byte goes (else the oldest being read): a hook
  // program sends its line as soon as it is connected, so a newcomer whose
  // bytes are still on their way keeps its chance, and an idle peer cannot
  // keep its place by opening more connections.
  void retirer_une_lecture_de_trop() {
    auto retiree = connexions_.end();
    for (auto it = connexions_.begin(); it != connexions_.end(); ++it) {
      if (it->second.phase != Connexion::Phase::lecture) continue;
      if (retiree == connexions_.end()) retiree = it;
      if (it->second.tampon.empty()) {
        retiree = it;
        break;
      }
    }
    if (retiree != connexions_.end()) connexions_.erase(retiree);
  }

  void accepter_les_connexions() {
    // A bounded batch, then back to reading what the newcomers sent.
    for (std::size_t lot = 0; lot < std::max<std::size_t>(1, reglages_.lectures_max / 2) && ecoute_.valide() &&
                              demandes_ < reglages_.demandes_max && !etat_->arret.load();
         ++lot) {
      Descripteur socket(::accept4(ecoute_.fd(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
      if (!socket.valide()) {
        const int erreur = errno;
        if (erreur == ECONNABORTED || erreur == EINTR) continue;
        if (erreur == EAGAIN || erreur == EWOULDBLOCK) return;
        journal("orvath::crochet").warn("crochet : accept a échoué ({})", texte_systeme(erreur));
        reprise_d_accept_ = Horloge::now() + pause_apres_echec_d_accept;
        return;
      }
      ucred pair{};
      socklen_t taille = sizeof pair;
      if (::getsockopt(socket.fd(), SOL_SOCKET, SO_PEERCRED, &pair, &taille) != 0 || taille != sizeof pair ||
          pair.uid != ::getuid()) {
        journal("orvath::crochet").info("crochet : connexion d'un autre utilisateur refusée");
        continue;
      }
      const auto maintenant = Horloge::now();
      const std::uint64_t numero = etat_->numero_suivant.fetch_add(1);
      Connexion nouvelle;
      nouvelle.socket = std::move(socket);
      nouvelle.fin_de_lecture = plus_tard(maintenant, reglages_.lecture_totale);
      nouvelle.echeance = std::min(plus_tard(maintenant, reglages_.delai_d_echange), nouvelle.fin_de_lecture);
      connexions_.emplace(numero, std::move(nouvelle));
      // The hook program has written its line already, as a rule.
      avancer(numero, POLLIN);
      if (lectures() > reglages_.lectures_max) retirer_une_lecture_de_trop();
    }
  }

  void avancer(std::uint64_t numero, short revenus) {
    auto it = connexions_.find(numero);
    if (it == connexions_.end()) return;
    Connexion& c = it->second;
    switch (c.phase) {
      case Connexion::Phase::lecture:
        lire(numero, c);
        return;
      case Connexion::Phase::ecriture:
        ecrire(numero, c);
        return;
      case Connexion::Phase::attente:
        if ((revenus & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
          // The hook program is gone: nothing to answer, and a decision
          // that comes later is kept for the next connection of that key.
          oublier_l_attente(numero, c.cle);
          connexions_.erase(it);
        }
        return;
      case Connexion::Phase::reception:
        return;
    }
  }

  // Receives what is there, up to the first line feed, the end of the
  // stream or an error; the line then goes to the receiver.
  void lire(std::uint64_t numero, Connexion& c) {
    bool finie = false;
    while (!finie && c.tampon.size() < limite_de_requete_crochet) {
      char morceau[4096];
      const ssize_t n = ::recv(c.socket.fd(), morceau, sizeof morceau, MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      if (n <= 0) {
        finie = true;
        break;
      }
      const std::string_view recu(morceau, static_cast<std::size_t>(n));
      if (const std::size_t saut = recu.find('\n'); saut != std::string_view::npos) {
        c.tampon.append(recu.substr(0, saut));
        finie = true;
        break;
      }
      c.tampon.append(recu);
      c.echeance = std::min(plus_tard(Horloge::now(), reglages_.delai_d_echange), c.fin_de_lecture);
    }
    if (finie || c.tampon.size() >= limite_de_requete_crochet) terminer_la_lecture(numero, c);
  }

  void terminer_la_lecture(std::uint64_t numero, Connexion& c) {
    if (c.tampon.size() > limite_de_requete_crochet) c.tampon.resize(limite_de_requete_crochet);
    if (c.tampon.empty()) {
      connexions_.erase(numero);
      return;
    }
    journal("orvath::crochet").debug("crochet : une demande de {} octets", c.tampon.size());
    std::unique_lock garde(etat_->verrou);
    if (etat_->travaux.size() + 1 > etat_->fils_libres && etat_->fils_lances < reglages_.fils_de_reception) {
      auto fil = coeur::lancer_fil("orvath.crochet.reception", pile_du_crochet,
                                   [etat = etat_, recepteur = recepteur_] { recevoir_les_demandes(etat, recepteur); });
      if (fil) {
        fil->detacher();
        ++etat_->fils_lances;
        ++etat_->fils_libres;
      } else if (etat_->fils_lances == 0) {
        garde.unlock();
        journal("orvath::crochet").warn("crochet : pas de fil pour une connexion ({})", fil.error().message());
        connexions_.erase(numero);
        return;
      }
    }
    c.phase = Connexion::Phase::reception;
    ++demandes_;
    etat_->travaux.push_back({numero, std::exchange(c.tampon, {})});
    garde.unlock();
    etat_->travail_pret.notify_one();
  }

  void ecrire(std::uint64_t numero, Connexion& c) {
    while (c.ecrits < c.tampon.size()) {
      const ssize_t n = ::send(c.socket.fd(), c.tampon.data() + c.ecrits, c.tampon.size() - c.ecrits,
                               MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      if (n <= 0) break;  // the hook program has gone
      c.ecrits += static_cast<std::size_t>(n);
    }
    connexions_.erase(numero);
  }

  void repondre(std::uint64_t numero, Connexion& c, std::string texte) {
    if (texte.empty()) {
      connexions_.erase(numero);
      return;
    }
    c.phase = Connexion::Phase::ecriture;
    c.tampon = std::move(texte);
    c.ecrits = 0;
    c.echeance = plus_tard(Horloge::now(), reglages_.delai_d_echange);
    ecrire(numero, c);
  }

  void oublier_l_attente(std::uint64_t numero, const std::string& cle) {
    std::lock_guard garde(etat_->verrou);
    if (auto attente = etat_->en_attente.find(cle); attente != etat_->en_attente.end() && attente->second == numero) {
      etat_->en_attente.erase(attente);
    }
  }

  void attendre(std::uint64_t numero, Connexion& c, std::string cle) {
    std::optional<std::string> immediate;
    std::optional<std::uint64_t> remplacee;
    {
      std::lock_guard garde(etat_->verrou);
      if (auto anticipee = etat_->decisions_anticipees.find(cle); anticipee != etat_->decisions_anticipees.end()) {
        immediate = std::move(anticipee->second.texte);
        etat_->decisions_anticipees.erase(anticipee);
      } else if (etat_->arret.load()) {
        immediate = std::string(reponse_sans_decision);
      } else {
        auto [entree, nouvelle] = etat_->en_attente.try_emplace(cle, numero);
        if (!nouvelle) remplacee = std::exchange(entree->second, numero);
      }
    }
    if (remplacee) {
      // The earlier wait on this key ends without decision.
      if (auto autre = connexions_.find(*remplacee);
          autre != connexions_.end() && autre->second.phase == Connexion::Phase::attente) {
        repondre(*remplacee, autre->second, std::string(reponse_sans_decision));
      }
    }
    if (immediate) {
      repondre(numero, c, std::move(*immediate));
      return;
    }
    c.phase = Connexion::Phase::attente;
    c.cle = std::move(cle);
    c.echeance = plus_tard(Horloge::now(), reglages_.delai_d_attente);
  }

  void prendre_ce_qui_est_arrive() {
    std::vector<Resultat> resultats;
    std::vector<std::pair<std::uint64_t, std::string>> livrees;
    {
      std::lock_guard garde(etat_->verrou);
      resultats.swap(etat_->resultats);
      livrees.swap(etat_->livrees);
    }
    for (Resultat& r : resultats) {
      --demandes_;
      auto it = connexions_.find(r.numero);
      if (it == connexions_.end()) continue;
      if (!r.issue) {
        journal("orvath::crochet").warn("crochet : la demande reste sans réponse ({})", r.issue.error());
        connexions_.erase(it);
        continue;
      }
      switch (r.issue->genre) {
        case IssueCrochet::Genre::silence:
          connexions_.erase(it);
          break;
        case IssueCrochet::Genre::repondre:
          repondre(r.numero, it->second, std::move(r.issue->texte));
          break;
        case IssueCrochet::Genre::attendre:
          attendre(r.numero, it->second, std::move(r.issue->texte));
          break;
      }
    }
    for (auto& [numero, texte] : livrees) {
      auto it = connexions_.find(numero);
      if (it != connexions_.end() && it->second.phase == Connexion::Phase::attente) {
        repondre(numero, it->second, std::move(texte));
      }
    }
  }

  void expirer(Horloge::time_point maintenant) {
    std::vector<std::uint64_t> echues;
    for (const auto& [numero, c] : connexions_) {
      if (c.phase != Connexion::Phase::reception && c.echeance <= maintenant) echues.push_back(numero);
    }
    for (const std::uint64_t numero : echues) {
      auto it = connexions_.find(numero);
      Connexion& c = it->second;
      switch (c.phase) {
        case Connexion::Phase::lecture:
          // What came in time is the request.
          terminer_la_lecture(numero, c);
          break;
        case Connexion::Phase::attente:
          oublier_l_attente(numero, c.cle);
          repondre(numero, c, std::string(reponse_sans_decision));
          break;
        case Connexion::Phase::ecriture:
          connexions_.erase(it);
          break;
        case Connexion::Phase::reception:
          break;
      }
    }
  }

  Descripteur ecoute_;
  std::shared_ptr<EtatCrochet> etat_;
  std::shared_ptr<const RecepteurCrochet> recepteur_;
  const ReglagesDuCrochet& reglages_;
  std::map<std::uint64_t, Connexion> connexions_;
  // Requests with the receiver or waiting for it.
  std::size_t demandes_ = 0;
  Horloge::time_point reprise_d_accept_{};
};

// Creates the missing folders of `dossier`, each with permissions 0700.
std::expected<void, std::string> creer_dossiers_prives(const std::filesystem::path& dossier) {
  std::filesystem::path partiel;
  for (const auto& composant : dossier) {
    partiel /= composant;
    if (composant == "/" || composant.empty()) continue;
    if (::mkdir(partiel.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(texte_systeme(errno));
  }
  return {};
}

bool remplir_adresse(const std::filesystem::path& chemin, sockaddr_un& adresse) {
  const std::string& texte = chemin.native();
  if (texte.size() >= sizeof adresse.sun_path || texte.find('\0') != std::string::npos) return false;
  adresse.sun_family = AF_UNIX;
  std::memcpy(adresse.sun_path, texte.data(), texte.size());
  return true;
}

}  // namespace

ServeurCrochet& ServeurCrochet::operator=(ServeurCrochet&& autre) noexcept {
  if (this != &autre) {
    arreter();
    chemin_ = std::move(autre.chemin_);
    etat_ = std::move(autre.etat_);
  }
  return *this;
}

ServeurCrochet::~ServeurCrochet() { arreter(); }

void ServeurCrochet::arreter() {
  if (!etat_) return;
  std::shared_ptr<EtatCrochet> etat = std::move(etat_);
  {
    std::lock_guard garde(etat->verrou);
    etat->arret.store(true);
    // Every waiting connection answers "{}\n" at once.
    for (auto& [cle, numero] : etat->en_attente) etat->livrees.emplace_back(numero, std::string(reponse_sans_decision));
    etat->en_attente.clear();
  }
  etat->travail_pret.notify_all();
  etat->reveiller();
  ::unlink(chemin_.c_str());
}

void ServeurCrochet::remettre_decision(std::string_view cle, std::string texte) const {
  if (etat_) etat_->remettre(cle, std::move(texte));
}

std::filesystem::path chemin_du_socket_crochet() {
  return hook::chemin_du_socket(hook::environnement_du_processus());
}

std::expected<ServeurCrochet, std::string> lancer_serveur_crochet(const std::filesystem::path& chemin,
                                                                  RecepteurCrochet recepteur,
                                                                  ReglagesDuCrochet reglages) {
  const std::filesystem::path dossier = chemin.parent_path();
  if (dossier.empty()) return std::unexpected(std::string("le chemin du socket n'a pas de dossier"));
  if (auto cree = creer_dossiers_prives(dossier); !cree) return std::unexpected(cree.error());
  if (::chmod(dossier.c_str(), 0700) != 0) return std::unexpected(texte_systeme(errno));

  sockaddr_un adresse{};
  if (!remplir_adresse(chemin, adresse)) return std::unexpected(std::string("le chemin du socket est trop long"));

  struct stat etat_du_chemin{};
  if (::lstat(chemin.c_str(), &etat_du_chemin) == 0) {
    if (!S_ISSOCK(etat_du_chemin.st_mode)) {
      return std::unexpected(fmt::format("{} existe et n'est pas un socket : il n'est pas retiré", chemin.string()));
    }
    Descripteur essai(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!essai.valide()) return std::unexpected(texte_systeme(errno));
    // A listener whose queue is full still listens.
    if (::connect(essai.fd(), reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) == 0 || errno == EAGAIN) {
      return std::unexpected(std::string(texte_autre_copie_ecoute));
    }
    if (::unlink(chemin.c_str()) != 0 && errno != ENOENT) return std::unexpected(texte_systeme(errno));
  } else if (errno != ENOENT) {
    return std::unexpected(texte_systeme(errno));
  }

  Descripteur ecoute(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!ecoute.valide()) return std::unexpected(texte_systeme(errno));
  if (::bind(ecoute.fd(), reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) != 0 ||
      ::listen(ecoute.fd(), SOMAXCONN) != 0) {
    return std::unexpected(texte_systeme(errno));
  }
  if (::chmod(chemin.c_str(), 0600) != 0) {
    const int erreur = errno;
    ::unlink(chemin.c_str());
    return std::unexpected(texte_systeme(erreur));
  }

  auto etat = std::make_shared<EtatCrochet>(std::move(reglages));
  if (!etat->reveil.valide()) {
    const int erreur = errno;
    ::unlink(chemin.c_str());
    return std::unexpected(texte_systeme(erreur));
  }
  auto fil = coeur::lancer_fil("orvath.crochet", pile_du_crochet,
                               [ecoute = std::move(ecoute), etat, recepteur = std::move(recepteur)]() mutable {
                                 Serveur(std::move(ecoute), std::move(etat), std::move(recepteur)).servir();
                               });
  if (!fil) return std::unexpected(fil.error().message());
  fil->detacher();
  return ServeurCrochet(chemin, std::move(etat));
}

bool EmplacementDuCrochet::installer(ServeurCrochet serveur) {
  std::unique_lock garde(verrou_);
  if (serveur_) {
    garde.unlock();
    return false;  // `serveur` is stopped as it goes out of scope
  }
  serveur_.emplace(std::move(serveur));
  return true;
}

bool EmplacementDuCrochet::occupe() const {
  std::lock_guard garde(verrou_);
  return serveur_.has_value();
}

void EmplacementDuCrochet::remettre_decision(std::string_view cle, std::string texte) const {
  std::lock_guard garde(verrou_);
  if (serveur_) serveur_->remettre_decision(cle, std::move(texte));
}

void EmplacementDuCrochet::vider() {
  std::optional<ServeurCrochet> serveur;
  {
    std::lock_guard garde(verrou_);
    serveur.swap(serveur_);
  }
  // Stopped here, outside the lock.
}

EmplacementDuCrochet& emplacement_du_crochet() {
  static EmplacementDuCrochet* e = new EmplacementDuCrochet();  // lives until the process ends
  return *e;
}

bool installer_serveur_crochet(ServeurCrochet serveur) { return emplacement_du_crochet().installer(std::move(serveur)); }

bool serveur_crochet_installe() { return emplacement_du_crochet().occupe(); }

void remettre_decision(std::string_view cle, std::string texte) {
  emplacement_du_crochet().remettre_decision(cle, std::move(texte));
}

}  // namespace orvath::bureau
