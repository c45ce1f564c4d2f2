#include "bureau/instance.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <list>
#include <thread>
#include <vector>

#include "bureau/entrees_sorties.hpp"
#include "bureau/journal.hpp"
#include "coeur/dossier_prive.hpp"
#include "coeur/fil/fil_nomme.hpp"
#include "donnees/utf8.hpp"
#include "protocole/aleatoire.hpp"
#include "protocole/cle.hpp"

namespace orvath::bureau {

namespace {

using Horloge = std::chrono::steady_clock;

std::unexpected<std::string> erreur_systeme(int erreur = errno) { return std::unexpected(texte_systeme(erreur)); }

std::string_view trim(std::string_view texte) {
  const auto blanc = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (!texte.empty() && blanc(texte.front())) texte.remove_prefix(1);
  while (!texte.empty() && blanc(texte.back())) texte.remove_suffix(1);
  return texte;
}

// A line of the door file: up to its line feed (or the end), without a
// carriage return before it, trimmed.
std::optional<std::string_view> ligne_suivante(std::string_view& reste) {
  if (reste.empty()) return std::nullopt;
  const std::size_t saut = reste.find('\n');
  std::string_view ligne = reste.substr(0, saut);
  reste = saut == std::string_view::npos ? std::string_view{} : reste.substr(saut + 1);
  if (ligne.ends_with('\r')) ligne.remove_suffix(1);
  return trim(ligne);
}

std::optional<std::uint16_t> lire_port(std::string_view texte) {
  if (texte.starts_with('+')) texte.remove_prefix(1);
  if (texte.empty() || !std::ranges::all_of(texte, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  std::uint16_t port = 0;
  const auto [fin, erreur] = std::from_chars(texte.data(), texte.data() + texte.size(), port);
  if (erreur != std::errc{} || fin != texte.data() + texte.size()) return std::nullopt;
  return port;
}

std::string_view sans_fins_de_ligne(std::string_view ligne) {
  while (!ligne.empty() && (ligne.back() == '\r' || ligne.back() == '\n')) ligne.remove_suffix(1);
  return ligne;
}

constexpr std::string_view texte_fichier_pas_ordinaire = "n'est pas un fichier ordinaire";

// A file of ours: a plain file owned by this process's user.
std::expected<void, std::string_view> verifier_fichier_a_soi(int fd) {
  struct stat etat{};
  if (::fstat(fd, &etat) != 0 || !S_ISREG(etat.st_mode)) return std::unexpected(texte_fichier_pas_ordinaire);
  if (etat.st_uid != ::getuid()) return std::unexpected(std::string_view("appartient à un autre utilisateur"));
  return {};
}

// An IPv4 or IPv6 address of /proc/net/tcp{,6}: 32-bit words each written
// as 8 hexadecimal digits of the word as it lies in memory.
std::optional<std::vector<std::uint32_t>> mots_d_adresse(std::string_view hexa) {
  if (hexa.size() != 8 && hexa.size() != 32) return std::nullopt;
  std::vector<std::uint32_t> mots;
  for (std::size_t i = 0; i < hexa.size(); i += 8) {
    std::uint32_t mot = 0;
    const auto [fin, erreur] = std::from_chars(hexa.data() + i, hexa.data() + i + 8, mot, 16);
    if (erreur != std::errc{} || fin != hexa.data() + i + 8) return std::nullopt;
    mots.push_back(mot);
  }
  return mots;
}

// Whether a listener at this address takes connections made to 127.0.0.1:
// 127.0.0.1 or 0.0.0.0, :: or ::ffff:127.0.0.1.
bool recoit_la_boucle_locale(const std::vector<std::uint32_t>& mots) {
  const std::uint32_t boucle = htonl(INADDR_LOOPBACK);
  if (mots.size() == 1) return mots[0] == boucle || mots[0] == 0;
  const bool toutes = mots[0] == 0 && mots[1] == 0 && mots[2] == 0 && mots[3] == 0;
  const bool v4 = mots[0] == 0 && mots[1] == 0 && mots[2] == htonl(0xFFFF) && mots[3] == boucle;
  return toutes || v4;
}

std::expected<Descripteur, std::string> connecter(std::uint16_t port, std::chrono::milliseconds delai) {
  Descripteur socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket.valide()) return erreur_systeme();
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_port = htons(port);
  adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) != 0) {
    if (errno != EINPROGRESS) return erreur_systeme();
    pollfd attente{socket.fd(), POLLOUT, 0};
    int pret = 0;
    do {
      pret = ::poll(&attente, 1, static_cast<int>(delai.count()));
    } while (pret < 0 && errno == EINTR);
    if (pret < 0) return erreur_systeme();
    if (pret == 0) return erreur_systeme(ETIMEDOUT);
    int erreur = 0;
    socklen_t taille = sizeof erreur;
    if (::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &erreur, &taille) != 0) return erreur_systeme();
    if (erreur != 0) return erreur_systeme(erreur);
  }
  const int drapeaux = ::fcntl(socket.fd(), F_GETFL);
  if (drapeaux < 0 || ::fcntl(socket.fd(), F_SETFL, drapeaux & ~O_NONBLOCK) != 0) return erreur_systeme();
  return socket;
}

std::expected<void, std::string> un_essai(const std::filesystem::path& dossier, const std::optional<std::string>& lien,
                                          const DelaisDeLaPorte& delais) {
  // The door file is a few dozen bytes; more than a line's limit is not a
  // door file.
  std::string contenu;
  {
    Descripteur fichier(::open((dossier / nom_de_la_porte).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!fichier.valide()) {
      if (errno == ELOOP) return std::unexpected(std::string(texte_porte_lien));
      return std::unexpected(std::string(texte_porte_pas_ecrite));
    }
    // Only a plain file of this user announces the door: anything else
    // could send the link to whoever planted it.
    if (auto verifie = verifier_fichier_a_soi(fichier.fd()); !verifie) {
      return std::unexpected(verifie.error() == texte_fichier_pas_ordinaire ? std::string(texte_porte_pas_ecrite)
                                                                           : std::string(texte_porte_d_un_autre));
    }
    char tampon[512];
    for (;;) {
      const ssize_t n = ::read(fichier.fd(), tampon, sizeof tampon);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return std::unexpected(std::string(texte_porte_pas_ecrite));
      if (n == 0) break;
      contenu.append(tampon, static_cast<std::size_t>(n));
      if (contenu.size() > limite_de_ligne_de_porte) return std::unexpected(std::string(texte_porte_pas_ecrite));
    }
  }
  auto porte = lire_fichier_de_porte(contenu);
  if (!porte) return std::unexpected(porte.error());

  auto socket = connecter(porte->first, delais.connexion);
  if (!socket) return std::unexpected(socket.error());
  // Nothing leaves before the listener of that port is known to be ours:
  // a port named by an old door file may since belong to anyone.
  if (auto ecoute = verifier_ecoute_de_la_porte(porte->first, ::getuid()); !ecoute) {
    return std::unexpected(ecoute.error());
  }
  regler_delai(socket->fd(), SO_RCVTIMEO, delais.lecture);

  const std::string demande = porte->second + "\n" + (lien ? "lien " + *lien : std::string("montrer")) + "\n";
  errno = 0;
  if (!envoyer_tout(socket->fd(), demande)) {
    return std::unexpected(errno != 0 ? texte_systeme(errno) : std::string(texte_demande_pas_prise));
  }

  std::string reponse;
  char tampon[512];
  for (;;) {
    const ssize_t n = ::recv(socket->fd(), tampon, sizeof tampon, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return erreur_systeme();
    }
    if (n == 0) break;
    const std::string_view recu(tampon, static_cast<std::size_t>(n));
    const std::size_t saut = recu.find('\n');
    reponse.append(recu.substr(0, saut == std::string_view::npos ? recu.size() : saut + 1));
    if (saut != std::string_view::npos) break;
    if (reponse.size() > limite_de_ligne_de_porte) return std::unexpected(std::string(texte_demande_pas_prise));
  }
  if (!donnees::est_utf8_valide(reponse) || trim(reponse) != "ok") {
    return std::unexpected(std::string(texte_demande_pas_prise));
  }
  return {};
}

std::string en_hexadecimal(std::span<const std::uint8_t> octets) {
  static constexpr char chiffres[] = "0123456789abcdef";
  std::string texte;
  texte.reserve(octets.size() * 2);
  for (const std::uint8_t o : octets) {
    texte += chiffres[o >> 4];
    texte += chiffres[o & 0x0F];
  }
  return texte;
}

std::expected<void, std::string> ecrire_fichier_de_porte(const std::filesystem::path& dossier, std::uint16_t port,
                                                         std::string_view jeton) {
  const std::filesystem::path temporaire = dossier / fmt::format("{}.{}", nom_de_la_porte, ::getpid());
  const int drapeaux = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  Descripteur fichier(::open(temporaire.c_str(), drapeaux, 0600));
  if (!fichier.valide() && errno == EEXIST) {
    // Left by an earlier copy that had the same process id, or planted:
    // either way it is removed, never written through.
    if (::unlink(temporaire.c_str()) != 0 && errno != ENOENT) return erreur_systeme();
    fichier = Descripteur(::open(temporaire.c_str(), drapeaux, 0600));
  }
  if (!fichier.valide()) return erreur_systeme();
  const std::string contenu = fmt::format("{}\n{}\n", port, jeton);
  if (!ecrire_tout(fichier.fd(), contenu)) {
    const int erreur = errno;
    ::unlink(temporaire.c_str());
    return erreur_systeme(erreur);
  }
  fichier.fermer();
  if (::rename(temporaire.c_str(), (dossier / nom_de_la_porte).c_str()) != 0) {
    const int erreur = errno;
    ::unlink(temporaire.c_str());
    return erreur_systeme(erreur);
  }
  return {};
}

// The lock file of a folder: opened (created 0600 when missing) without
// following a link and without blocking on anything that is not a file,
// then checked to be a plain file of this user, closed to others.
std::expected<Descripteur, std::string> ouvrir_le_fichier_du_verrou(const std::filesystem::path& dossier) {
  const std::filesystem::path chemin = dossier / nom_du_verrou;
  Descripteur verrou(::open(chemin.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
  if (!verrou.valide()) {
    if (errno == ELOOP) return std::unexpected(fmt::format("{} est un lien : il n'est pas suivi", chemin.string()));
    return std::unexpected(fmt::format("{} : {}", chemin.string(), texte_systeme(errno)));
  }
  if (auto verifie = verifier_fichier_a_soi(verrou.fd()); !verifie) {
    return std::unexpected(fmt::format("{} {}", chemin.string(), verifie.error()));
  }
  // A lock file left readable by an earlier version: anyone who can open
  // it can also lock it.
  struct stat etat{};
  if (::fstat(verrou.fd(), &etat) == 0 && (etat.st_mode & 077) != 0 && ::fchmod(verrou.fd(), 0600) != 0) {
    return std::unexpected(fmt::format("{} : {}", chemin.string(), texte_systeme(errno)));
  }
  return verrou;
}

}  // namespace

std::vector<uid_t> uids_a_l_ecoute(std::string_view table, std::uint16_t port) {
  std::vector<uid_t> uids;
  std::size_t debut = table.find('\n');  // the heading
  while (debut != std::string_view::npos && debut < table.size()) {
    const std::size_t fin = table.find('\n', debut + 1);
    const std::string_view ligne =
        table.substr(debut + 1, (fin == std::string_view::npos ? table.size() : fin) - debut - 1);
    debut = fin;
    std::vector<std::string_view> champs;
    for (std::size_t i = 0; i < ligne.size();) {
      while (i < ligne.size() && ligne[i] == ' ') ++i;
      const std::size_t j = std::min(ligne.find(' ', i), ligne.size());
      if (j > i) champs.push_back(ligne.substr(i, j - i));
      i = j;
    }
    // sl, local address, remote address, state, queues, timer, retransmits, uid
    if (champs.size() < 8 || champs[3] != "0A") continue;
    const std::string_view locale = champs[1];
    const std::size_t deux_points = locale.find(':');
    if (deux_points == std::string_view::npos) continue;
    const auto mots = mots_d_adresse(locale.substr(0, deux_points));
    const std::string_view texte_port = locale.substr(deux_points + 1);
    unsigned port_lu = 0;
    const auto lu = std::from_chars(texte_port.data(), texte_port.data() + texte_port.size(), port_lu, 16);
    if (!mots || lu.ec != std::errc{} || port_lu != port || !recoit_la_boucle_locale(*mots)) continue;
    uid_t uid = 0;
    const auto lu_uid = std::from_chars(champs[7].data(), champs[7].data() + champs[7].size(), uid);
    if (lu_uid.ec != std::errc{} || lu_uid.ptr != champs[7].data() + champs[7].size()) {
      uids.push_back(static_cast<uid_t>(-1));  // unreadable: never ours
      continue;
    }
    uids.push_back(uid);
  }
  return uids;
}

std::expected<void, std::string> verifier_ecoute_de_la_porte(std::uint16_t port, uid_t uid,
                                                              const std::filesystem::path& proc) {
  std::vector<uid_t> uids;
  for (const char* table : {"net/tcp", "net/tcp6"}) {
    std::string contenu;
    Descripteur fichier(::open((proc / table).c_str(), O_RDONLY | O_CLOEXEC));
    if (!fichier.valide()) {
      if (errno == ENOENT && std::string_view(table) == "net/tcp6") continue;  // no IPv6 here
      return std::unexpected(std::string(texte_porte_inverifiable));
    }
    char tampon[8192];
    for (;;) {
      const ssize_t n = ::read(fichier.fd(), tampon, sizeof tampon);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return std::unexpected(std::string(texte_porte_inverifiable));
      if (n == 0) break;
      contenu.append(tampon, static_cast<std::size_t>(n));
    }
    const auto lus = uids_a_l_ecoute(contenu, port);
    uids.insert(uids.end(), lus.begin(), lus.end());
  }
  if (uids.empty()) return std::unexpected(std::string(texte_porte_inverifiable));
  if (std::ranges::any_of(uids, [&](uid_t u) { return u != uid; })) {
    return std::unexpected(std::string(texte_porte_d_un_autre));
  }
  return {};
}

EnvironnementDInstance environnement_d_instance() { return donnees::environnement_temporaire(); }

std::optional<DossierDInstance> dossier_d_instance(const OptionsDeDemarrage& options,
                                                   const std::optional<DossiersDeDonnees>& dossiers,
                                                   const EnvironnementDInstance& e) {
  if (options.exemple) {
    // Never a folder of shared, predictable name with default modes in
    // the shared temporary folder.
    return DossierDInstance{donnees::chemin_temporaire_prive("orvath-exemple-instance", e), true};
  }
  if (options.donnees) return DossierDInstance{std::filesystem::path(*options.donnees), false};
  if (dossiers) return DossierDInstance{dossiers->donnees, false};
  return std::nullopt;
}

IssueDuVerrou prendre_le_verrou(const DossierDInstance& dossier) {
  IssueDuVerrou issue;
  if (dossier.prive) {
    if (auto verifie = donnees::verifier_dossier_prive(dossier.chemin); !verifie) {
      issue.erreur = verifie.error();
      return issue;
    }
  } else if (auto cree = coeur::creer_dossier_prive(dossier.chemin); !cree) {
    issue.erreur = fmt::format("{} : {}", dossier.chemin.string(), cree.error().message());
    return issue;
  }
  auto verrou = ouvrir_le_fichier_du_verrou(dossier.chemin);
  if (!verrou) {
    issue.erreur = std::move(verrou.error());
    return issue;
  }
  int resultat = 0;
  do {
    resultat = ::flock(verrou->fd(), LOCK_EX | LOCK_NB);
  } while (resultat != 0 && errno == EINTR);
  if (resultat == 0) {
    issue.genre = IssueDuVerrou::Genre::pris;
    issue.verrou = std::move(*verrou);
  } else if (errno == EWOULDBLOCK) {
    issue.genre = IssueDuVerrou::Genre::occupe;
  } else {
    issue.erreur = texte_systeme(errno);
  }
  return issue;
}

std::expected<std::pair<std::uint16_t, std::string>, std::string> lire_fichier_de_porte(std::string_view contenu) {
  const auto pas_ecrite = std::unexpected(std::string(texte_porte_pas_ecrite));
  if (!donnees::est_utf8_valide(contenu)) return pas_ecrite;
  // Line 1 must end with a line feed; line 2 may end with the file.
  if (contenu.find('\n') == std::string_view::npos) return pas_ecrite;
  std::string_view reste = contenu;
  const auto premiere = ligne_suivante(reste);
  const auto seconde = ligne_suivante(reste);
  if (!premiere || !seconde) return pas_ecrite;
  const auto port = lire_port(*premiere);
  if (!port || seconde->size() != 64) return pas_ecrite;
  return std::pair{*port, std::string(*seconde)};
}

std::expected<void, std::string> passer_la_main(const std::filesystem::path& dossier,
                                                const std::optional<std::string>& lien,
                                                const DelaisDeLaPorte& delais) {
  const auto echeance = Horloge::now() + delais.total;
  for (;;) {
    auto essai = un_essai(dossier, lien, delais);
    if (essai) return {};
    if (Horloge::now() >= echeance) return essai;
    std::this_thread::sleep_for(delais.pause);
  }
}

std::expected<PorteOuverte, std::string> preparer_porte(const std::filesystem::path& dossier) {
  PorteOuverte porte;
  porte.ecoute = Descripteur(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!porte.ecoute.valide()) return erreur_systeme();
  const int oui = 1;
  if (::setsockopt(porte.ecoute.fd(), SOL_SOCKET, SO_REUSEADDR, &oui, sizeof oui) != 0) return erreur_systeme();
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_port = 0;
  adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(porte.ecoute.fd(), reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) != 0 ||
      ::listen(porte.ecoute.fd(), 128) != 0) {
    return erreur_systeme();
  }
  socklen_t taille = sizeof adresse;
  if (::getsockname(porte.ecoute.fd(), reinterpret_cast<sockaddr*>(&adresse), &taille) != 0) return erreur_systeme();
  porte.port = ntohs(adresse.sin_port);

  const protocole::Cle32 jeton = protocole::tirer_cle();
  porte.jeton = en_hexadecimal(jeton.vue());
  if (auto ecrit = ecrire_fichier_de_porte(dossier, porte.port, porte.jeton); !ecrit) {
    return std::unexpected(ecrit.error());
  }
  return porte;
}

std::expected<std::uint16_t, std::string> ouvrir_porte(const std::filesystem::path& dossier,
                                                       CanalDePorte::Envoyeur envoyeur) {
  auto porte = preparer_porte(dossier);
  if (!porte) return std::unexpected(porte.error());
  const std::uint16_t port = porte->port;
  auto fil = coeur::lancer_fil("orvath-porte", 8u * 1024u * 1024u,
                               [ecoute = std::move(porte->ecoute), jeton = std::move(porte->jeton),
                                envoyeur = std::move(envoyeur)]() mutable {
                                 servir_porte(std::move(ecoute), std::move(jeton), std::move(envoyeur));
                               });
  if (!fil) return std::unexpected(fil.error().message());
  fil->detacher();
  return port;
}

namespace {

// One request of the door being read.
struct Visite {
  Descripteur connexion;
  std::string recu;
  Horloge::time_point echeance;
};

enum class IssueDeVisite : std::uint8_t { incomplete, refusee, acceptee };

// Reads a request from what came so far: the token's line, then the
// command's; `fin`: the stream has ended. Each line is at most
// `limite_de_ligne_de_porte` bytes without its line feed; the last one may
// end with the stream. The token is compared in constant time.
IssueDeVisite lire_visite(std::string_view recu, bool fin, std::string_view jeton, MessageDePorte& message) {
  const std::size_t saut = recu.find('\n');
  if (saut == std::string_view::npos) {
    return recu.size() > limite_de_ligne_de_porte || fin ? IssueDeVisite::refusee : IssueDeVisite::incomplete;
  }
  if (saut > limite_de_ligne_de_porte) return IssueDeVisite::refusee;
  const std::string_view premiere = sans_fins_de_ligne(recu.substr(0, saut));
  // The length of the token is no secret; its bytes are compared without
  // an early exit.
  if (premiere.size() != jeton.size() ||
      !protocole::egal_en_temps_constant(
          {reinterpret_cast<const std::uint8_t*>(premiere.data()), premiere.size()},
          {reinterpret_cast<const std::uint8_t*>(jeton.data()), jeton.size()})) {
    return IssueDeVisite::refusee;
  }
  const std::string_view reste = recu.substr(saut + 1);
  const std::size_t second_saut = reste.find('\n');
  if (second_saut == std::string_view::npos) {
    if (reste.size() > limite_de_ligne_de_porte) return IssueDeVisite::refusee;
    if (!fin) return IssueDeVisite::incomplete;
    if (reste.empty()) return IssueDeVisite::refusee;
  } else if (second_saut > limite_de_ligne_de_porte) {
    return IssueDeVisite::refusee;
  }
  const std::string_view commande = sans_fins_de_ligne(reste.substr(0, second_saut));
  if (commande == "montrer") {
    message = MessageDePorte::montrer();
  } else if (commande.starts_with("lien ") && est_lien_profond(commande.substr(5))) {
    message = MessageDePorte::vers(std::string(commande.substr(5)));
  } else {
    return IssueDeVisite::refusee;
  }
  return IssueDeVisite::acceptee;
}

// Reads what the visit's socket holds now and decides. Done: the visit
// is over (answered or refused) and its socket closed.
bool avancer_visite(Visite& visite, std::string_view jeton, CanalDePorte::Envoyeur& envoyeur) {
  bool fin = false;
  for (;;) {
    char tampon[4096];
    const ssize_t n = ::recv(visite.connexion.fd(), tampon, sizeof tampon, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n <= 0) {
      fin = true;
      break;
    }
    visite.recu.append(tampon, static_cast<std::size_t>(n));
    // Two full lines and their line ends at most.
    if (visite.recu.size() > 2 * (limite_de_ligne_de_porte + 2)) break;
  }
  MessageDePorte message;
  switch (lire_visite(visite.recu, fin, jeton, message)) {
    case IssueDeVisite::incomplete:
      return false;
    case IssueDeVisite::refusee:
      visite.connexion.fermer();
      return true;
    case IssueDeVisite::acceptee:
      break;
  }
  // Three bytes into a socket nobody wrote to: they go at once or not at
  // all.
  const bool repondu = ::send(visite.connexion.fd(), "ok\n", 3, MSG_NOSIGNAL | MSG_DONTWAIT) == 3;
  visite.connexion.fermer();
  if (repondu) (void)envoyeur.envoyer(std::move(message));
  return true;
}

}  // namespace

void servir_porte(Descripteur ecoute, std::string jeton, CanalDePorte::Envoyeur envoyeur,
                  std::chrono::milliseconds delai) {
  // Every request is read as its bytes come, all at once: a slow or silent
  // visitor never holds up another.
  const int drapeaux = ::fcntl(ecoute.fd(), F_GETFL);
  if (drapeaux >= 0) (void)::fcntl(ecoute.fd(), F_SETFL, drapeaux | O_NONBLOCK);
  std::list<Visite> visites;  // in arrival order
  std::vector<pollfd> attentes;
  for (;;) {
    attentes.assign(1, pollfd{ecoute.fd(), POLLIN, 0});
    Horloge::time_point prochaine = Horloge::time_point::max();
    for (const Visite& v : visites) {
      attentes.push_back({v.connexion.fd(), POLLIN, 0});
      prochaine = std::min(prochaine, v.echeance);
    }
    int attente_ms = -1;
    if (prochaine != Horloge::time_point::max()) {
      const auto reste = std::chrono::ceil<std::chrono::milliseconds>(prochaine - Horloge::now());
      attente_ms = static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(reste.count(), 0, INT_MAX));
    }
    if (::poll(attentes.data(), attentes.size(), attente_ms) < 0) {
      if (errno != EINTR) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }

    // Visitors already there, newest last.
    std::size_t i = 1;
    for (auto v = visites.begin(); v != visites.end(); ++i) {
      if (attentes[i].revents != 0 && avancer_visite(*v, jeton, envoyeur)) {
        v = visites.erase(v);
      } else {
        ++v;
      }
    }
    const auto maintenant = Horloge::now();
    std::erase_if(visites, [&](const Visite& v) { return v.echeance <= maintenant; });

    if ((attentes[0].revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL)) == 0) continue;
    // A bounded batch, then back to reading what the newcomers sent.
    for (std::size_t lot = 0; lot < visites_de_porte_max / 2; ++lot) {
      Descripteur connexion(::accept4(ecoute.fd(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
      if (!connexion.valide()) {
        const int erreur = errno;
        if (erreur == EINTR || erreur == ECONNABORTED) continue;
        if (erreur == EAGAIN || erreur == EWOULDBLOCK) break;
        // These never clear: the listening socket is gone, and the door with it.
        if (erreur == EBADF || erreur == EINVAL || erreur == ENOTSOCK) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        break;
      }
      Visite visite{std::move(connexion), {}, Horloge::now() + delai};
      // A copy that knocks has its request written already, as a rule.
      if (avancer_visite(visite, jeton, envoyeur)) continue;
      visites.push_back(std::move(visite));
      // Beyond the limit, the visitor that has waited longest without a
      // byte goes (else the oldest): a newcomer whose request is still on
      // its way keeps its chance, and an idle visitor cannot keep its place
      // by knocking again.
      if (visites.size() > visites_de_porte_max) {
        auto muet = std::ranges::find_if(visites, [](const Visite& v) { return v.recu.empty(); });
        visites.erase(muet != visites.end() ? muet : visites.begin());
      }
    }
  }
}

void retirer_fichier_de_porte(const std::filesystem::path& dossier) {
  ::unlink((dossier / nom_de_la_porte).c_str());
}

}  // namespace orvath::bureau
