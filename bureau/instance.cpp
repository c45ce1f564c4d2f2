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
#include <cstdlib>
#include <thread>

#include "bureau/entrees_sorties.hpp"
#include "bureau/journal.hpp"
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

// Reads lines from a socket through one buffer; a line longer than the
// limit is refused.
class LecteurDeLignes {
 public:
  explicit LecteurDeLignes(int fd) : fd_(fd) {}

  // The next line, its line feed excluded; the last line may end with the
  // stream. Nothing on a read error, a time-out, a line over `limite`, or
  // the end of the stream before any byte.
  std::optional<std::string> lire(std::size_t limite) {
    std::string ligne;
    for (;;) {
      if (debut_ == fin_) {
        const ssize_t n = ::recv(fd_, tampon_, sizeof tampon_, 0);
        if (n < 0) {
          if (errno == EINTR) continue;
          return std::nullopt;
        }
        if (n == 0) {
          if (ligne.empty()) return std::nullopt;
          return ligne;
        }
        debut_ = 0;
        fin_ = static_cast<std::size_t>(n);
      }
      const std::string_view disponible(tampon_ + debut_, fin_ - debut_);
      const std::size_t saut = disponible.find('\n');
      const std::string_view morceau = disponible.substr(0, saut);
      if (ligne.size() + morceau.size() > limite) return std::nullopt;
      ligne.append(morceau);
      if (saut != std::string_view::npos) {
        debut_ += saut + 1;
        return ligne;
      }
      debut_ = fin_;
    }
  }

 private:
  int fd_;
  char tampon_[8192];
  std::size_t debut_ = 0;
  std::size_t fin_ = 0;
};

std::string_view sans_fins_de_ligne(std::string_view ligne) {
  while (!ligne.empty() && (ligne.back() == '\r' || ligne.back() == '\n')) ligne.remove_suffix(1);
  return ligne;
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
    Descripteur fichier(::open((dossier / nom_de_la_porte).c_str(), O_RDONLY | O_CLOEXEC));
    if (!fichier.valide()) return std::unexpected(std::string(texte_porte_pas_ecrite));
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

}  // namespace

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
  } else {
    std::error_code erreur;
    std::filesystem::create_directories(dossier.chemin, erreur);
    if (erreur) {
      issue.erreur = erreur.message();
      return issue;
    }
  }
  Descripteur verrou(
      ::open((dossier.chemin / nom_du_verrou).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666));
  if (!verrou.valide()) {
    issue.erreur = texte_systeme(errno);
    return issue;
  }
  int resultat = 0;
  do {
    resultat = ::flock(verrou.fd(), LOCK_EX | LOCK_NB);
  } while (resultat != 0 && errno == EINTR);
  if (resultat == 0) {
    issue.genre = IssueDuVerrou::Genre::pris;
    issue.verrou = std::move(verrou);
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

void servir_porte(Descripteur ecoute, std::string jeton, CanalDePorte::Envoyeur envoyeur,
                  std::chrono::milliseconds delai) {
  for (;;) {
    Descripteur connexion(::accept4(ecoute.fd(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!connexion.valide()) {
      const int erreur = errno;
      if (erreur == EINTR) continue;
      // These never clear: the listening socket is gone, and the door with it.
      if (erreur == EBADF || erreur == EINVAL || erreur == ENOTSOCK) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    if (!regler_delai(connexion.fd(), SO_RCVTIMEO, delai) || !regler_delai(connexion.fd(), SO_SNDTIMEO, delai)) {
      continue;
    }
    LecteurDeLignes lecteur(connexion.fd());
    const auto premiere = lecteur.lire(limite_de_ligne_de_porte);
    if (!premiere) continue;
    const std::string_view recu = sans_fins_de_ligne(*premiere);
    // The length of the token is no secret; its bytes are compared without
    // an early exit.
    if (recu.size() != jeton.size() ||
        !protocole::egal_en_temps_constant(
            {reinterpret_cast<const std::uint8_t*>(recu.data()), recu.size()},
            {reinterpret_cast<const std::uint8_t*>(jeton.data()), jeton.size()})) {
      continue;
    }
    const auto seconde = lecteur.lire(limite_de_ligne_de_porte);
    if (!seconde) continue;
    const std::string_view commande = sans_fins_de_ligne(*seconde);
    MessageDePorte message;
    if (commande == "montrer") {
      message = MessageDePorte::montrer();
    } else if (commande.starts_with("lien ") && est_lien_profond(commande.substr(5))) {
      message = MessageDePorte::vers(std::string(commande.substr(5)));
    } else {
      continue;
    }
    if (!envoyer_tout(connexion.fd(), "ok\n")) continue;
    connexion.fermer();
    (void)envoyeur.envoyer(std::move(message));
  }
}

}  // namespace orvath::bureau
