#include "coeur/app/mail/tests/banc_mail.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/ssl.h>

#include <algorithm>
#include <optional>

#include "coeur/relais/tests/serveur_node.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "donnees/requete/valeur_requete.hpp"
#include "tests/soutien/chemins.hpp"
#include "tests/soutien/dossier_temporaire.hpp"

namespace orvath::coeur::mail::essais {

namespace {

std::string pourquoi_absent;

struct Lancement {
  std::optional<relais::essais::ServeurNode> processus;
  std::optional<BancMail> banc;

  Lancement() {
    if (std::system("command -v dovecot > /dev/null 2>&1") != 0) {
      pourquoi_absent = "dovecot absent (scripts/installer-dependances)";
      return;
    }
    if (std::system("/usr/bin/python3 -c 'import aiosmtpd, cryptography' > /dev/null 2>&1") != 0) {
      pourquoi_absent = "python3-aiosmtpd ou python3-cryptography absent (scripts/installer-dependances)";
      return;
    }
    const auto script = std::filesystem::path(orvath::essais::racine()) / "tests" / "mail" / "banc_mail.py";
    processus.emplace(std::vector<std::string>{script.string()}, std::vector<std::string>{}, "/usr/bin/python3");
    const auto& p = *processus;
    if (p.nombre("imaps") == 0) {
      pourquoi_absent = "le banc de messagerie ne démarre pas : " + p.texte("erreur");
      return;
    }
    BancMail b;
    b.imap = static_cast<std::uint16_t>(p.nombre("imap"));
    b.imaps = static_cast<std::uint16_t>(p.nombre("imaps"));
    b.smtp_starttls = static_cast<std::uint16_t>(p.nombre("smtp_starttls"));
    b.smtps = static_cast<std::uint16_t>(p.nombre("smtps"));
    b.autorite = p.texte("autorite");
    b.dossier = p.texte("dossier");
    b.recus = p.texte("recus");
    b.jeton = p.texte("jeton");
    if (const auto* u = p.annonce().trouver("utilisateurs")) {
      if (const auto* a = u->trouver("alice"); a && a->comme_texte()) b.mot_de_passe_alice = *a->comme_texte();
      if (const auto* o = u->trouver("bob"); o && o->comme_texte()) b.mot_de_passe_bob = *o->comme_texte();
    }
    banc = std::move(b);
  }
};

Lancement& lancement() {
  static Lancement l;
  return l;
}

}  // namespace

const BancMail* banc_mail() {
  auto& l = lancement();
  return l.banc ? &*l.banc : nullptr;
}

const std::string& banc_mail_absent() {
  lancement();
  return pourquoi_absent;
}

std::vector<MailRecu> mails_recus() {
  std::vector<MailRecu> mails;
  const auto* banc = banc_mail();
  if (!banc) return mails;
  std::vector<std::filesystem::path> fichiers;
  for (const auto& entree : std::filesystem::directory_iterator(banc->recus)) {
    if (entree.path().extension() == ".json") fichiers.push_back(entree.path());
  }
  std::sort(fichiers.begin(), fichiers.end());
  for (const auto& fichier : fichiers) {
    auto lu = donnees::lire_json_general(orvath::essais::lire_fichier(fichier));
    if (!lu) continue;
    MailRecu mail;
    if (const auto* de = lu->trouver("de"); de && de->comme_texte()) mail.de = *de->comme_texte();
    if (const auto* pour = lu->trouver("pour"); pour && pour->est_tableau()) {
      for (const auto& p : pour->elements()) {
        if (p.comme_texte()) mail.pour.push_back(*p.comme_texte());
      }
    }
    if (const auto* c = lu->trouver("contenu"); c && c->comme_texte()) {
      if (auto octets = donnees::decoder_base64(*c->comme_texte(), donnees::BitsRestants::Toleres)) {
        mail.contenu.assign(octets->begin(), octets->end());
      }
    }
    mails.push_back(std::move(mail));
  }
  return mails;
}

ServeurScripte::ServeurScripte(std::vector<Pas> script) {
  ecoute_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t taille = sizeof adresse;
  if (::bind(ecoute_, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0 || ::listen(ecoute_, 4) != 0 ||
      ::getsockname(ecoute_, reinterpret_cast<sockaddr*>(&adresse), &taille) != 0) {
    return;
  }
  port_ = ntohs(adresse.sin_port);
  fil_ = std::thread([this, script = std::move(script)]() mutable { servir(std::move(script)); });
}

ServeurScripte::~ServeurScripte() {
  ::shutdown(ecoute_, SHUT_RDWR);
  if (fil_.joinable()) fil_.join();
  ::close(ecoute_);
}

std::vector<std::string> ServeurScripte::recues() const {
  std::lock_guard verrou(mutex_);
  return recues_;
}

void ServeurScripte::servir(std::vector<Pas> script) {
  // Bounded waits: a test that goes wrong never hangs the program.
  pollfd attente{ecoute_, POLLIN, 0};
  if (::poll(&attente, 1, 60'000) != 1) return;
  const int client = ::accept4(ecoute_, nullptr, nullptr, SOCK_CLOEXEC);
  if (client < 0) return;
  timeval limite{60, 0};
  ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limite, sizeof limite);
  SSL_CTX* contexte = nullptr;
  SSL* tls = nullptr;
  const auto lire_octet = [&](char& c) {
    return tls ? SSL_read(tls, &c, 1) == 1 : ::recv(client, &c, 1, 0) == 1;
  };
  const auto envoyer = [&](const std::string& octets) {
    std::size_t fait = 0;
    while (fait < octets.size()) {
      const long n = tls ? SSL_write(tls, octets.data() + fait, static_cast<int>(octets.size() - fait))
                         : ::send(client, octets.data() + fait, octets.size() - fait, MSG_NOSIGNAL);
      if (n <= 0) return;
      fait += static_cast<std::size_t>(n);
    }
  };
  for (const auto& pas : script) {
    if (!pas.attendre.empty()) {
      bool trouvee = false;
      while (!trouvee) {
        std::string ligne;
        char c;
        bool lu = false;
        while ((lu = lire_octet(c)) && c != '\n') ligne.push_back(c);
        if (!lu) break;
        if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
        {
          std::lock_guard verrou(mutex_);
          recues_.push_back(ligne);
        }
        trouvee = pas.attendre == "\n" ? ligne.empty() : ligne.starts_with(pas.attendre);
      }
      if (!trouvee) break;
    }
    envoyer(pas.envoyer);
    if (pas.tls) {
      const auto* banc = banc_mail();
      if (!banc) break;
      contexte = SSL_CTX_new(TLS_server_method());
      SSL_CTX_use_certificate_chain_file(contexte, (banc->dossier / "serveur.pem").c_str());
      SSL_CTX_use_PrivateKey_file(contexte, (banc->dossier / "serveur.key").c_str(), SSL_FILETYPE_PEM);
      tls = SSL_new(contexte);
      SSL_set_fd(tls, client);
      if (SSL_accept(tls) != 1) break;
    }
    if (pas.fermer) break;
  }
  if (tls) {
    SSL_shutdown(tls);
    SSL_free(tls);
  }
  if (contexte) SSL_CTX_free(contexte);
  ::close(client);
}

}  // namespace orvath::coeur::mail::essais
