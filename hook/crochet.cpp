#include "hook/crochet.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <optional>
#include <string>

#include "hook/decision.hpp"
#include "hook/hote.hpp"
#include "hook/lecteur_json.hpp"
#include "hook/liaison.hpp"
#include "hook/requete.hpp"

namespace orvath::hook {

namespace {

using Horloge = std::chrono::steady_clock;

// Waits until `fd` has something to read (or its end, or an error), at
// most until `echeance`.
bool attendre_l_entree(int fd, Horloge::time_point echeance) {
  for (;;) {
    const auto reste = std::chrono::ceil<std::chrono::milliseconds>(echeance - Horloge::now()).count();
    if (reste <= 0) return false;
    pollfd attente{fd, POLLIN, 0};
    const int pret = ::poll(&attente, 1, static_cast<int>(std::min<decltype(reste)>(reste, INT_MAX)));
    if (pret > 0 || (pret < 0 && errno != EINTR)) return true;
  }
}

// The whole input, or nothing when it cannot be read by `echeance` or is
// too large (a too large input is read to its end and discarded, within
// the same time).
std::optional<std::string> lire_entree(int fd, Horloge::time_point echeance) {
  std::string octets;
  char morceau[65536];
  while (octets.size() <= limite_d_entree) {
    if (!attendre_l_entree(fd, echeance)) return std::nullopt;
    const std::size_t voulu = std::min(sizeof morceau, limite_d_entree + 1 - octets.size());
    const ssize_t n = ::read(fd, morceau, voulu);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return std::nullopt;
    }
    if (n == 0) return octets;
    octets.append(morceau, static_cast<std::size_t>(n));
  }
  while (attendre_l_entree(fd, echeance)) {
    const ssize_t n = ::read(fd, morceau, 8192);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) break;
  }
  return std::nullopt;
}

void ecrire_tout(int fd, std::string_view octets) {
  while (!octets.empty()) {
    const ssize_t n = ::write(fd, octets.data(), octets.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    octets.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

void executer_crochet(const ContexteDuCrochet& contexte) {
  // Checked before anything is opened: a closed standard output would
  // otherwise be taken by the socket, and the decision written into it.
  const bool sortie_ouverte = ::fcntl(contexte.sortie, F_GETFD) != -1;

  const auto entree = lire_entree(contexte.entree, Horloge::now() + contexte.delai_d_entree);
  if (!entree) return;
  auto lue = lire_json(*entree);
  if (!lue) return;
  Objet* evenement = lue->objet();
  if (evenement == nullptr) return;
  const Valeur* nom = chercher(*evenement, "hook_event_name");
  if (nom == nullptr || nom->texte() == nullptr) return;
  const std::string nom_evenement = *nom->texte();
  const bool permission = nom_evenement == "PermissionRequest";

  // The walk happens before any connection, whatever the event.
  const std::optional<Hote> hote = chercher_hote_depuis(contexte.pid_de_depart, contexte.racine_proc);

  filtrer_evenement(*evenement, nom_evenement);
  const auto ligne = ligne_de_requete(std::move(*evenement), hote);
  if (!ligne) return;

  const std::string chemin = chemin_du_socket(contexte.environnement);
  const DelaisDeLiaison delais{permission ? contexte.delai_de_decision : contexte.delai_ordinaire,
                               contexte.delai_d_envoi};
  // One deadline for the whole exchange: the socket's time-outs bound each
  // call, never the sum of a peer that drips.
  const Horloge::time_point echeance = Horloge::now() + contexte.delai_de_decision;
  auto socket = connecter_au_crochet(chemin, delais);
  if (!socket) return;
  if (!envoyer_tout(socket->fd(), *ligne, contexte.delai_d_envoi, echeance)) return;
  // Every other event is done once sent: whatever the desktop program
  // answers is never read.
  if (!permission) return;

  const auto reponse = lire_ligne_de_reponse(socket->fd(), echeance);
  if (!reponse) return;
  const auto decision = decision_depuis_reponse(*reponse);
  if (!decision || !sortie_ouverte) return;
  std::string texte = *decision;
  texte.push_back('\n');
  ecrire_tout(contexte.sortie, texte);
}

void executer_crochet() {
  ::signal(SIGPIPE, SIG_IGN);
  ContexteDuCrochet contexte;
  contexte.environnement = environnement_du_processus();
  contexte.pid_de_depart = static_cast<std::int32_t>(::getppid());
  executer_crochet(contexte);
}

}  // namespace orvath::hook
