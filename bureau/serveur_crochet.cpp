#include "bureau/serveur_crochet.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fmt/format.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "bureau/descripteur.hpp"
#include "bureau/entrees_sorties.hpp"
#include "bureau/journal.hpp"
#include "coeur/fil/fil_nomme.hpp"
#include "hook/chemin.hpp"

namespace orvath::bureau {

namespace {

using Horloge = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::size_t pile_de_connexion = 1024u * 1024u;

// One connection's answer channel: at most one answer, or closed without
// one. The event descriptor wakes the waiting connection thread.
class BoiteDeReponse {
 public:
  BoiteDeReponse() : eveil_(::eventfd(0, EFD_CLOEXEC)) {}
  bool valide() const { return eveil_.valide(); }
  int fd() const { return eveil_.fd(); }

  void deposer(std::string texte) {
    {
      std::lock_guard garde(verrou_);
      if (fermee_) return;
      reponse_ = std::move(texte);
      fermee_ = true;
    }
    reveiller();
  }
  void fermer() {
    {
      std::lock_guard garde(verrou_);
      if (fermee_) return;
      fermee_ = true;
    }
    reveiller();
  }
  // The answer once the channel is closed (none when closed without), and
  // whether it is closed.
  std::pair<std::optional<std::string>, bool> prendre() {
    std::lock_guard garde(verrou_);
    return {std::move(reponse_), fermee_};
  }

 private:
  void reveiller() {
    const std::uint64_t un = 1;
    (void)!::write(eveil_.fd(), &un, sizeof un);
  }
  Descripteur eveil_;
  std::mutex verrou_;
  std::optional<std::string> reponse_;
  bool fermee_ = false;
};

// The sending end kept in the table of waits; dropping it closes the
// channel.
class EnvoyeurDeReponse {
 public:
  explicit EnvoyeurDeReponse(std::shared_ptr<BoiteDeReponse> boite) : boite_(std::move(boite)) {}
  EnvoyeurDeReponse(EnvoyeurDeReponse&&) noexcept = default;
  EnvoyeurDeReponse& operator=(EnvoyeurDeReponse&& autre) noexcept {
    if (this != &autre) {
      if (boite_) boite_->fermer();
      boite_ = std::move(autre.boite_);
    }
    return *this;
  }
  ~EnvoyeurDeReponse() {
    if (boite_) boite_->fermer();
  }
  void envoyer(std::string texte) {
    if (boite_) std::exchange(boite_, nullptr)->deposer(std::move(texte));
  }

 private:
  std::shared_ptr<BoiteDeReponse> boite_;
};

struct Attente {
  std::uint64_t numero = 0;
  EnvoyeurDeReponse envoyeur;
};

struct DecisionAnticipee {
  Horloge::time_point rangee;
  std::string texte;
};

}  // namespace

// Shared by the accepting thread, every connection thread and the decision
// delivery.
class EtatCrochet {
 public:
  explicit EtatCrochet(ReglagesDuCrochet r) : reglages(std::move(r)), reveil_de_l_ecoute(::eventfd(0, EFD_CLOEXEC)) {}

  const ReglagesDuCrochet reglages;
  std::mutex verrou;  // over the two tables
  std::unordered_map<std::string, Attente> en_attente;
  std::unordered_map<std::string, DecisionAnticipee> decisions_anticipees;
  std::atomic<std::uint64_t> numero_suivant{0};
  std::atomic<bool> arret{false};
  Descripteur reveil_de_l_ecoute;

  void remettre(std::string_view cle, std::string texte) {
    std::lock_guard garde(verrou);
    if (auto attente = en_attente.find(std::string(cle)); attente != en_attente.end()) {
      EnvoyeurDeReponse envoyeur = std::move(attente->second.envoyeur);
      en_attente.erase(attente);
      envoyeur.envoyer(std::move(texte));
      return;
    }
    const Horloge::time_point maintenant = reglages.horloge();
    std::erase_if(decisions_anticipees,
                  [&](const auto& entree) { return maintenant - entree.second.rangee >= reglages.delai_d_attente; });
    decisions_anticipees.insert_or_assign(std::string(cle), DecisionAnticipee{maintenant, std::move(texte)});
  }
};

namespace {

// The request line: 4,096-byte receives up to the first line feed, the end
// of the stream, an error or time-out, or the limit; cut to the limit.
std::string lire_requete(int fd, milliseconds delai, Horloge::time_point echeance) {
  std::string ligne;
  char morceau[4096];
  while (ligne.size() < limite_de_requete_crochet) {
    const auto reste = std::chrono::duration_cast<std::chrono::microseconds>(echeance - Horloge::now());
    if (reste <= std::chrono::microseconds(0)) break;
    regler_delai(fd, SO_RCVTIMEO, std::min<std::chrono::microseconds>(delai, reste));
    const ssize_t n = ::recv(fd, morceau, sizeof morceau, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (n == 0) break;
    const std::string_view recu(morceau, static_cast<std::size_t>(n));
    if (const std::size_t saut = recu.find('\n'); saut != std::string_view::npos) {
      ligne.append(recu.substr(0, saut));
      break;
    }
    ligne.append(recu);
  }
  if (ligne.size() > limite_de_requete_crochet) ligne.resize(limite_de_requete_crochet);
  return ligne;
}

// Waits for the decision until the deadline, or until the peer hangs up
// (nothing to answer then).
std::optional<std::string> attendre_decision(int connexion, BoiteDeReponse& boite, milliseconds delai) {
  const Horloge::time_point echeance = Horloge::now() + delai;
  for (;;) {
    if (auto [reponse, fermee] = boite.prendre(); fermee) {
      return reponse ? std::move(*reponse) : std::string(reponse_sans_decision);
    }
    const auto reste = std::chrono::ceil<milliseconds>(echeance - Horloge::now());
    if (reste <= milliseconds(0)) return std::string(reponse_sans_decision);
    // POLLHUP comes only when the peer has closed both ways: a peer that
    // merely shut down its sending side still waits for its answer.
    pollfd attentes[2] = {{boite.fd(), POLLIN, 0}, {connexion, 0, 0}};
    const int pret = ::poll(attentes, 2, static_cast<int>(std::min<milliseconds::rep>(reste.count(), INT_MAX)));
    if (pret < 0 && errno != EINTR) return std::string(reponse_sans_decision);
    if (pret > 0 && (attentes[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      if (auto [reponse, fermee] = boite.prendre(); fermee && reponse) return std::move(*reponse);
      return std::nullopt;
    }
    if (pret > 0 && (attentes[0].revents & POLLIN) != 0) {
      std::uint64_t compte = 0;
      (void)!::read(boite.fd(), &compte, sizeof compte);
    }
  }
}

void traiter_connexion_crochet(Descripteur connexion, const std::shared_ptr<EtatCrochet>& etat,
                               const RecepteurCrochet& recepteur) {
  ucred pair{};
  socklen_t taille = sizeof pair;
  if (::getsockopt(connexion.fd(), SOL_SOCKET, SO_PEERCRED, &pair, &taille) != 0 || taille != sizeof pair ||
      pair.uid != ::getuid()) {
    journal("orvath::crochet").info("crochet : connexion d'un autre utilisateur refusée");
    return;
  }
  const ReglagesDuCrochet& reglages = etat->reglages;
  regler_delai(connexion.fd(), SO_SNDTIMEO, reglages.delai_d_echange);
  std::string ligne =
      lire_requete(connexion.fd(), reglages.delai_d_echange, Horloge::now() + reglages.lecture_totale);
  if (ligne.empty()) return;
  journal("orvath::crochet").debug("crochet : une demande de {} octets", ligne.size());

  auto issue = recepteur(std::move(ligne));
  if (!issue) {
    journal("orvath::crochet").warn("crochet : la demande reste sans réponse ({})", issue.error());
    return;
  }
  std::string reponse;
  switch (issue->genre) {
    case IssueCrochet::Genre::silence:
      return;
    case IssueCrochet::Genre::repondre:
      reponse = std::move(issue->texte);
      break;
    case IssueCrochet::Genre::attendre: {
      const std::string& cle = issue->texte;
      const std::uint64_t numero = etat->numero_suivant.fetch_add(1);
      auto boite = std::make_shared<BoiteDeReponse>();
      if (!boite->valide()) {
        journal("orvath::crochet").warn("crochet : pas d'attente possible ({})", texte_systeme(errno));
        return;
      }
      std::optional<std::string> immediate;
      {
        std::unique_lock garde(etat->verrou);
        if (auto anticipee = etat->decisions_anticipees.find(cle); anticipee != etat->decisions_anticipees.end()) {
          immediate = std::move(anticipee->second.texte);
          etat->decisions_anticipees.erase(anticipee);
        } else if (etat->arret.load()) {
          immediate = std::string(reponse_sans_decision);
        } else {
          // Replacing an earlier wait for the same key closes its channel:
          // that connection answers "{}\n".
          etat->en_attente.insert_or_assign(cle, Attente{numero, EnvoyeurDeReponse(boite)});
        }
      }
      if (immediate) {
        reponse = std::move(*immediate);
        break;
      }
      auto attendue = attendre_decision(connexion.fd(), *boite, reglages.delai_d_attente);
      {
        std::lock_guard garde(etat->verrou);
        if (auto attente = etat->en_attente.find(cle);
            attente != etat->en_attente.end() && attente->second.numero == numero) {
          etat->en_attente.erase(attente);
        }
      }
      if (!attendue) return;  // the hook program is gone
      reponse = std::move(*attendue);
      break;
    }
  }
  if (!reponse.empty()) (void)envoyer_tout(connexion.fd(), reponse);
}

void ecouter_crochet(Descripteur ecoute, std::shared_ptr<EtatCrochet> etat, RecepteurCrochet recepteur) {
  auto partage = std::make_shared<const RecepteurCrochet>(std::move(recepteur));
  for (;;) {
    pollfd attentes[2] = {{ecoute.fd(), POLLIN, 0}, {etat->reveil_de_l_ecoute.fd(), POLLIN, 0}};
    if (::poll(attentes, 2, -1) < 0 && errno != EINTR) {
      journal("orvath::crochet").warn("crochet : accept a échoué ({})", texte_systeme(errno));
      std::this_thread::sleep_for(milliseconds(200));
    }
    if (etat->arret.load()) return;
    if ((attentes[0].revents & POLLIN) == 0) continue;
    Descripteur connexion(::accept4(ecoute.fd(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!connexion.valide()) {
      const int erreur = errno;
      if (etat->arret.load()) return;
      if (erreur == ECONNABORTED || erreur == EINTR || erreur == EAGAIN || erreur == EWOULDBLOCK) continue;
      journal("orvath::crochet").warn("crochet : accept a échoué ({})", texte_systeme(erreur));
      std::this_thread::sleep_for(milliseconds(200));
      continue;
    }
    if (etat->arret.load()) return;
    auto fil = coeur::lancer_fil("orvath.crochet.connexion", pile_de_connexion,
                                 [connexion = std::move(connexion), etat, partage]() mutable {
                                   traiter_connexion_crochet(std::move(connexion), etat, *partage);
                                 });
    if (!fil) {
      journal("orvath::crochet").warn("crochet : pas de fil pour une connexion ({})", fil.error().message());
      continue;
    }
    fil->detacher();
  }
}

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
  etat->arret.store(true);
  std::unordered_map<std::string, Attente> retirees;
  {
    std::lock_guard garde(etat->verrou);
    retirees.swap(etat->en_attente);
  }
  retirees.clear();  // closes the channels: the waiting connections answer "{}\n"
  const std::uint64_t un = 1;
  (void)!::write(etat->reveil_de_l_ecoute.fd(), &un, sizeof un);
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
  if (!etat->reveil_de_l_ecoute.valide()) {
    const int erreur = errno;
    ::unlink(chemin.c_str());
    return std::unexpected(texte_systeme(erreur));
  }
  auto fil = coeur::lancer_fil("orvath.crochet", pile_de_connexion,
                               [ecoute = std::move(ecoute), etat, recepteur = std::move(recepteur)]() mutable {
                                 ecouter_crochet(std::move(ecoute), std::move(etat), std::move(recepteur));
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
